// The pictures of a run, made by whoever the options name: the run hands
// them the whole document and writes what they hand back beside it, as one
// of its outputs, within its budget.
#include "run/document_pictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "output/console.h"
#include "output/output_budget.h"
#include "run/driver.h"

namespace morvane {
namespace {

// Hands back one picture after the first piece and one when finished.
struct Seen {
  int made = 0;
  // The maker sets this from the name the run passes in; the names of both pictures start from it.
  std::string stem;
  std::string fed;
  // Left empty, the maker fills in the stem plus _late.svg. A test that sets it beforehand decides
  // where the last picture goes.
  std::string finishedName;
  std::string finishedText = "<svg/>";
};

// Both pictures go through Write, which turns an error line handed back by the run into a call of
// the failure callback. The object keeps only a reference to Seen, so the test's Seen must outlive
// the run.
class CFakePictures final : public CDocumentPictures {
 public:
  CFakePictures(Seen& seen, WriteFn write, FailureFn onFailure)
      : seen_(seen), write_(std::move(write)), onFailure_(std::move(onFailure)) {}
  void Feed(std::string_view piece) override {
    // An empty fed text stands for the first piece, so this must come before the append below.
    if (seen_.fed.empty()) Write(seen_.stem + "_early.svg", "early");
    seen_.fed.append(piece);
  }
  void Finish() override { Write(seen_.finishedName, seen_.finishedText); }

 private:
  void Write(const std::string& name, std::string_view text) {
    // After a failure nothing more is written, and the callback hears of the first error only.
    if (failed_) return;
    // No value means that the picture was written; a value is the error line to pass on.
    if (std::optional<std::string> line = write_(name, text)) {
      failed_ = true;
      onFailure_(*line);
    }
  }
  Seen& seen_;
  WriteFn write_;
  FailureFn onFailure_;
  bool failed_ = false;
};

// The maker captures seen by reference and fills it when the run calls it, so a test can check the
// count and the stem afterwards.
MakePicturesFn FakePictures(Seen& seen) {
  return [&seen](std::string stem, CDocumentPictures::WriteFn write,
                 CDocumentPictures::FailureFn onFailure) {
    ++seen.made;
    seen.stem = std::move(stem);
    if (seen.finishedName.empty()) seen.finishedName = seen.stem + "_late.svg";
    return std::unique_ptr<CDocumentPictures>(
        std::make_unique<CFakePictures>(seen, std::move(write), std::move(onFailure)));
  };
}

struct Files {
  std::string dir;
  DecompileOptions options;
};

// Writes an input without sections, so that the document is the frame alone and the run ends with
// code 2 when the pictures succeed.
Files FrameOnlyRun(const char* name) {
  Files f{kit::ScratchDir(name), {}};
  kit::WriteFile(f.dir + "/in.bgl", kit::BglFile().Build());
  f.options.inputName = f.dir + "/in.bgl";
  f.options.outputName = f.dir + "/in.xml";
  f.options.quiet = true;
  return f;
}

TEST(DocumentPictures, SeeTheWholeDocumentAndTheirPicturesAreWrittenBesideIt) {
  Files f = FrameOnlyRun("pictures-written");
  Seen seen;
  f.options.pictures = FakePictures(seen);
  CConsole console = CConsole::InMemory();
  EXPECT_EQ(DecompileFile(f.options, console), 2);  // a file without sections
  EXPECT_EQ(seen.made, 1);
  EXPECT_EQ(seen.stem, f.dir + "/in");
  // Equality with the file on disk shows that no piece was left out, repeated or fed out of order.
  EXPECT_EQ(seen.fed, kit::ReadFile(f.dir + "/in.xml"));
  EXPECT_TRUE(seen.fed.ends_with("</FSData>\r\n"));
  EXPECT_EQ(kit::ReadFile(f.dir + "/in_early.svg"), "early");
  EXPECT_EQ(kit::ReadFile(f.dir + "/in_late.svg"), "<svg/>");
}

TEST(DocumentPictures, APictureThatCannotBeWrittenLeavesNoFileInPlace) {
  struct Case {
    const char* what;
    std::string finishedName;  // relative to the folder; empty: the usual
    size_t pictureBytes;
    std::string err;  // empty: any "unable to open" line
  } cases[] = {
      {"into a folder that is not there", "/no/such/in_late.svg", 6, ""},
      {"past the budget", "", 8192,
       "Error: the output would exceed 256 times the size of the input: the file repeats its "
       "data\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files f = FrameOnlyRun("pictures-failed");
    Seen seen;
    if (!c.finishedName.empty()) seen.finishedName = f.dir + c.finishedName;
    seen.finishedText = std::string(c.pictureBytes, 'p');
    f.options.pictures = FakePictures(seen);
    // Room for the document (a few hundred bytes) but not for 8 KB more.
    COutputBudget::SetLimitForTests(0, 4096);
    CConsole console = CConsole::InMemory();
    const int code = DecompileFile(f.options, console);
    // The limit is shared by the whole process. It is reset straight after the run, ahead of the
    // checks, so that 4096 does not stay in force for later tests.
    COutputBudget::SetLimitForTests(0, 0);
    EXPECT_EQ(code, 1);
    if (c.err.empty()) {
      EXPECT_TRUE(console.CapturedErr().starts_with("Error: unable to open output file " +
                                                    seen.finishedName + ": "))
          << console.CapturedErr();
    } else {
      EXPECT_EQ(console.CapturedErr(), c.err);
    }
    EXPECT_FALSE(kit::FileExists(f.dir + "/in.xml"));
    // The early picture had been written by the time the last one failed, so the run must take
    // back finished files too.
    EXPECT_FALSE(kit::FileExists(f.dir + "/in_early.svg"));
    EXPECT_FALSE(kit::FileExists(f.dir + "/in_late.svg"));
  }
}

TEST(DocumentPictures, AreNotMadeWhenTheRunWritesNoFile) {
  Files f = FrameOnlyRun("pictures-no-files");
  Seen seen;
  f.options.pictures = FakePictures(seen);
  f.options.noFiles = true;
  CConsole console = CConsole::InMemory();
  EXPECT_EQ(DecompileFile(f.options, console), 2);
  // The maker itself is not called, so no picture object exists that could be fed.
  EXPECT_EQ(seen.made, 0);
  EXPECT_FALSE(kit::FileExists(f.dir + "/in.xml"));
}

}  // namespace
}  // namespace morvane
