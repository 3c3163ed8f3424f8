// Pictures drawn on their own thread come back on the caller's thread, in
// the document's order, with the names and texts of pictures drawn where
// the document is read.
#include "pictures/picture_thread.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "kit/run_kit.h"
#include "kit/sample.h"
#include "kit/tree_kit.h"
#include "pictures/picture_kit.h"

namespace morvane {
namespace {

using picture_test::FileOf;
using picture_test::PicturesOf;
using picture_test::TestAirport;

// Airports of a few identifiers, some repeated, so that names get numbers.
std::vector<kit::AirportSpec> ManyAirports(int count) {
  std::vector<kit::AirportSpec> airports;
  for (int i = 0; i < count; ++i) {
    kit::AirportSpec a = TestAirport();
    a.ident = fmt::format("K{}", i % 7);
    airports.push_back(a);
  }
  return airports;
}

void ExpectSamePictures(const std::vector<AirportPicture>& got,
                        const std::vector<AirportPicture>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].fileName, want[i].fileName) << what << " #" << i;
    EXPECT_EQ(got[i].ident, want[i].ident) << what << " #" << i;
    EXPECT_EQ(got[i].svg, want[i].svg) << what << " #" << i;
  }
}

TEST(PictureThread, HandsBackOnTheCallersThreadWhatTheReaderDraws) {
  kit::KitRun run = kit::Decompile(FileOf(ManyAirports(20)));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string& document = run.document;
  const std::vector<AirportPicture> want = PicturesOf(document);
  ASSERT_EQ(want.size(), 20u);
  EXPECT_EQ(want[7].fileName, "kit_K0_2.svg");

  // Pieces of every size, down to one character, cut tags apart.
  for (size_t size : {size_t{1}, size_t{13}, size_t{4096}, document.size()}) {
    std::vector<AirportPicture> got;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    {
      CPictureThread pictures("kit", [&](const AirportPicture& p) {
        if (std::this_thread::get_id() != caller) elsewhere = true;
        got.push_back(p);
      });
      for (size_t at = 0; at < document.size(); at += size) {
        pictures.Feed(std::string_view(document).substr(at, size));
      }
      pictures.Finish();
    }
    EXPECT_FALSE(elsewhere) << size;
    ExpectSamePictures(got, want, fmt::format("pieces of {}", size));
  }
}

// The sample's document holds other elements before and after its
// airports: the pictures are those of the whole document followed.
TEST(PictureThread, DrawsTheSampleAsTheWholeDocumentIsFollowed) {
  kit::KitRun run = kit::Decompile(kit::BuildSample());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<AirportPicture> want = PicturesOf(run.document);
  ASSERT_EQ(want.size(), 2u);
  for (size_t size : {size_t{1}, size_t{7}, size_t{4096}}) {
    std::vector<AirportPicture> got;
    {
      CPictureThread pictures("kit", [&](const AirportPicture& p) { got.push_back(p); });
      for (size_t at = 0; at < run.document.size(); at += size) {
        pictures.Feed(std::string_view(run.document).substr(at, size));
      }
      pictures.Finish();
    }
    ExpectSamePictures(got, want, fmt::format("sample in pieces of {}", size));
  }
}

// A document kept in memory comes in one piece of several blocks.
TEST(PictureThread, DrawsADocumentOfSeveralBlocksInOnePiece) {
  kit::KitRun run = kit::Decompile(FileOf(ManyAirports(400)));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_GT(run.document.size(), size_t{1} << 20);
  std::vector<AirportPicture> got;
  CPictureThread pictures("kit", [&](const AirportPicture& p) { got.push_back(p); });
  pictures.Feed(run.document);
  pictures.Finish();
  ExpectSamePictures(got, PicturesOf(run.document), "one piece");
}

TEST(PictureThread, StopsWithoutHandingBackWhenNotFinished) {
  kit::KitRun run = kit::Decompile(FileOf(ManyAirports(5)));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int handed = 0;
  {
    CPictureThread pictures("kit", [&](const AirportPicture&) { ++handed; });
    pictures.Feed(run.document);
  }
  // Whatever was drawn when it stopped is dropped with the thread; only a
  // later Feed could have handed some back.
  EXPECT_EQ(handed, 0);
}

// Pictures written where they are drawn: each once, under its name, with
// the text that is drawn on the caller's thread, and none of them on the
// caller's thread; a failure to write comes back once, there, whichever
// picture it was and whether or not it has a line.
TEST(PictureThread, WritesWhereDrawnAndHandsBackTheFirstFailure) {
  kit::KitRun run = kit::Decompile(FileOf(ManyAirports(200)));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<AirportPicture> want = PicturesOf(run.document);
  ASSERT_EQ(want.size(), 200u);
  const std::thread::id caller = std::this_thread::get_id();

  std::mutex mutex;
  std::map<std::string, std::string> written;
  bool onCaller = false, twice = false;
  std::vector<std::string> failures;
  {
    CPictureThread pictures(
        "kit",
        [&](const AirportPicture& p) -> std::optional<std::string> {
          std::lock_guard<std::mutex> lock(mutex);
          if (std::this_thread::get_id() == caller) onCaller = true;
          if (!written.emplace(p.fileName, p.svg).second) twice = true;
          return std::nullopt;
        },
        [&](const std::string& line) { failures.push_back(line); });
    for (size_t at = 0; at < run.document.size(); at += 4096) {
      pictures.Feed(std::string_view(run.document).substr(at, 4096));
    }
    pictures.Finish();
  }
  EXPECT_FALSE(onCaller);
  EXPECT_FALSE(twice);
  EXPECT_EQ(failures, std::vector<std::string>{});
  ASSERT_EQ(written.size(), want.size());
  for (const AirportPicture& p : want) EXPECT_EQ(written[p.fileName], p.svg) << p.fileName;

  struct Case {
    const char* failing;  // the picture whose write fails
    const char* line;     // what its write says
  };
  for (const Case& c : {Case{"kit_K3_5.svg", "Error: unable to write output file kit_K3_5.svg"},
                        Case{"kit_K0.svg", ""}, Case{"kit_K6_28.svg", "the last"}}) {
    std::vector<std::string> lines;
    bool elsewhere = false;
    {
      CPictureThread pictures(
          "kit",
          [&](const AirportPicture& p) -> std::optional<std::string> {
            if (p.fileName == c.failing) return std::string(c.line);
            return std::nullopt;
          },
          [&](const std::string& line) {
            if (std::this_thread::get_id() != caller) elsewhere = true;
            lines.push_back(line);
          });
      pictures.Feed(run.document);
      pictures.Finish();
    }
    EXPECT_FALSE(elsewhere) << c.failing;
    EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.failing;
  }
}

// A failure that comes while an earlier picture is still being written:
// the pictures after that one, which are no longer drawn, do not hold back
// the failure's line. The first picture's write waits until a later one,
// drawn on another thread, has failed.
TEST(PictureThread, HandsBackAFailureThatComesBeforeEarlierPicturesAreDrawn) {
  if (UsableProcessors() < 4) GTEST_SKIP() << "needs two drawing threads";
  kit::KitRun run = kit::Decompile(FileOf(ManyAirports(200)));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<AirportPicture> want = PicturesOf(run.document);
  ASSERT_EQ(want.size(), 200u);
  const std::string first = want[0].fileName, failing = want[100].fileName;
  std::mutex mutex;
  std::condition_variable failed;
  bool hasFailed = false;
  std::vector<std::string> lines;
  {
    CPictureThread pictures(
        "kit",
        [&](const AirportPicture& p) -> std::optional<std::string> {
          std::unique_lock<std::mutex> lock(mutex);
          if (p.fileName == failing) {
            hasFailed = true;
            failed.notify_all();
            return std::string("the failing one");
          }
          if (p.fileName == first) {
            failed.wait_for(lock, std::chrono::seconds(10), [&] { return hasFailed; });
            lock.unlock();
            // The failing write has returned and been seen.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
          return std::nullopt;
        },
        [&](const std::string& line) { lines.push_back(line); });
    pictures.Feed(run.document);
    pictures.Finish();
  }
  EXPECT_TRUE(hasFailed);
  EXPECT_EQ(lines, std::vector<std::string>{"the failing one"});
}

// A run of a file whose document takes several of the output's blocks,
// formatted on one thread and on four: the same pictures under the same
// names.
TEST(PictureThread, OneAndFourThreadsDrawTheSamePictures) {
  const std::string dir = kit::ScratchDir("picture-thread-jobs");
  const int count = 600;
  kit::WriteFile(dir + "/ap.bgl", FileOf(ManyAirports(count)));
  std::vector<std::string> names;
  std::vector<std::string> texts[2];
  const char* jobs[2] = {"1", "4"};
  for (int k = 0; k < 2; ++k) {
    const std::string out = dir + "/j" + jobs[k];
    std::filesystem::create_directories(out);
    kit::KitRun r = kit::RunProgram({"--svg", "-j", jobs[k], dir + "/ap.bgl", out + "/ap.xml"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> here;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      here.push_back(entry.path().filename().string());
    }
    std::sort(here.begin(), here.end());
    if (k == 0) {
      ASSERT_GT(std::filesystem::file_size(out + "/ap.xml"), 2u << 20) << "one block only";
      names = here;
    }
    EXPECT_EQ(here, names) << jobs[k];
    for (const std::string& name : here) texts[k].push_back(kit::ReadFile(out + "/" + name));
  }
  // 600 airports of seven identifiers: K0 has 86 pictures, the last K0_86.
  EXPECT_EQ(names.size(), static_cast<size_t>(count) + 1);
  EXPECT_NE(std::find(names.begin(), names.end(), "ap_K0_86.svg"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "ap_K0_87.svg"), names.end());
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "ap.xml") continue;
    EXPECT_EQ(texts[0][i], texts[1][i]) << names[i];
  }
}

// A system that gives no thread: the document is written by the run's
// thread, its pieces formatted there, and the pictures read and drawn there
// too; the files and lines are those of a run with threads.
TEST(PictureThread, WithoutThreadsTheRunWritesTheSameFiles) {
  const std::string dir = kit::ScratchDir("picture-thread-none");
  kit::WriteFile(dir + "/ap.bgl", FileOf(ManyAirports(600)));
  kit::KitRun runs[2];
  kit::Tree files[2];
  for (int refused = 0; refused < 2; ++refused) {
    const std::string out = dir + "/out";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    std::optional<kit::NoThreads> none;
    if (refused) none.emplace();
    runs[refused] = kit::RunInProcess({"--svg", "-j", "4", dir + "/ap.bgl", out + "/ap.xml"});
    files[refused] = kit::Snapshot(out);
  }
  ASSERT_EQ(runs[0].exitCode, 0) << runs[0].err;
  ASSERT_EQ(files[0].size(), 601u);
  ASSERT_GT(files[0]["ap.xml"].size(), 2u << 20) << "one block only";
  EXPECT_EQ(runs[1].exitCode, runs[0].exitCode);
  EXPECT_EQ(runs[1].out, runs[0].out);
  EXPECT_EQ(runs[1].err, runs[0].err);
  EXPECT_TRUE(files[1] == files[0]);
}

}  // namespace
}  // namespace morvane
