// A system that gives the run no thread: every job the threads would have
// done is done on the run's own thread, and the run writes what it writes
// with its threads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kit/run_kit.h"
#include "kit/sample.h"
#include "output/console.h"
#include "output/xml_output.h"
#include "run/driver.h"

namespace morvane {
namespace {

// The bundled sample holds every section: the index passes run beside the
// object section, the airports' takes are planned on a thread of their
// own, and the subsections are formatted in pieces of one each.
TEST(NoThreads, TheSampleInPiecesIsWrittenAsWithThreads) {
  const std::vector<uint8_t> sample = kit::BuildSample();
  std::string document[2], out[2], err[2];
  int exitCode[2] = {-1, -1};
  for (int refused = 0; refused < 2; ++refused) {
    std::optional<kit::NoThreads> none;
    if (refused) none.emplace();
    CConsole console = CConsole::InMemory();
    CXmlOutput xml;
    DecompileOptions options;
    options.inputName = "kit.bgl";
    options.outputName = "kit.xml";
    options.timeStamp = "Tue Dec 22 10:00:00 2026";
    options.inMemory = true;
    options.noFiles = true;
    options.threads = 4;
    options.pieceBytes = 1;
    exitCode[refused] = DecompileBuffer(sample, options, xml, console);
    document[refused] = xml.Document();
    out[refused] = console.CapturedOut();
    err[refused] = console.CapturedErr();
  }
  EXPECT_EQ(exitCode[0], 0) << err[0];
  ASSERT_NE(out[0].find("Disassembling airport section ..."), std::string::npos) << out[0];
  ASSERT_NE(document[0].find("<Airport "), std::string::npos);
  EXPECT_EQ(exitCode[1], exitCode[0]);
  EXPECT_TRUE(document[1] == document[0]);
  EXPECT_EQ(out[1], out[0]);
  EXPECT_EQ(err[1], err[0]);
}

}  // namespace
}  // namespace morvane
