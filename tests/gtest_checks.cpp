// Linked into every test program: checks that the kit's in-process runs
// write the same in pieces on several threads as in order.
#include <gtest/gtest.h>

#include <string>

#include "kit/run_kit.h"

namespace {

void PiecesDiffer(const std::string& what) {
  ADD_FAILURE() << "written in pieces on several threads, the run differs: " << what;
}

const bool kInstalled = [] {
  morvane::kit::g_piecesDiffer = PiecesDiffer;
  return true;
}();

}  // namespace
