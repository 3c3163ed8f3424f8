// Linked into every test program: checks that the kit's in-process runs
// write the same in pieces on several threads as in order, and removes the
// process's scratch directories when every test passed (a failed test's
// files stay for a look).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "kit/run_kit.h"

namespace {

void PiecesDiffer(const std::string& what) {
  ADD_FAILURE() << "written in pieces on several threads, the run differs: " << what;
}

class ScratchCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!::testing::UnitTest::GetInstance()->Passed()) return;
    std::error_code error;
    std::filesystem::remove_all(morvane::kit::ScratchRoot(), error);
  }
};

const bool kInstalled = [] {
  morvane::kit::g_piecesDiffer = PiecesDiffer;
  ::testing::AddGlobalTestEnvironment(new ScratchCleanup);
  return true;
}();

}  // namespace
