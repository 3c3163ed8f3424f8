// Reading scenery.cfg: its encodings, its sections and keys, what it gets
// wrong, and the names of its folders found in another case.
#include "library/scenery_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/run_kit.h"
#include "output/platform.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

// The text as UTF-16 with a byte-order mark, in either byte order.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    // Each code unit is split on its own, so a character above U+FFFF, already a surrogate pair in
    // the text, keeps its high half first in both orders. U+20AC goes out as AC 20 in
    // little-endian and 20 AC in big-endian.
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}

TEST(SceneryConfig, EveryEncodingReadsAsTheSameText) {
  // The expected text has no byte-order mark but keeps its CRLFs, so a conversion must drop the
  // first and leave the second. Its three special characters take two, three and four bytes in
  // UTF-8.
  const std::string expected =
      "[Area.001]\r\nTitle=R\xC3\xA9gion \xE2\x82\xAC \xF0\x9F\x9B\xA9\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8", expected},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + expected},
      {"UTF-16 LE", Utf16(u"[Area.001]\r\nTitle=R\u00E9gion \u20AC \U0001F6E9\r\n", false)},
      {"UTF-16 BE", Utf16(u"[Area.001]\r\nTitle=R\u00E9gion \u20AC \U0001F6E9\r\n", true)},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigTextAsUtf8(c.bytes), expected) << c.what;
  // Windows-1252: its own characters for 0x80 to 0x9F.
  EXPECT_EQ(ConfigTextAsUtf8("Title=R\xE9gion \x80 \x93x\x94"),
            "Title=R\xC3\xA9gion \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D");
}

TEST(SceneryConfig, AreasKeysAndProblems) {
  const std::string text =
      "; the list\r\n"
      "[General]\r\n"
      "title=FS Scenery\r\n"
      "\r\n"
      "[AREA.010]\r\n"
      "TITLE = Default Terrain \r\n"
      "local=Scenery\\World\r\n"
      "LAYER=1\r\n"
      "active=true\r\n"
      "Exclude=0\r\n"
      "Flatten.1=x\r\n"
      "[Area.011]\n"
      "Title=From the Network\n"
      "Remote=\\\\server\\share\n"
      "Layer=x2\n"
      "Active=maybe\n"
      "[Area.012]\n"
      "Title=Off\n"
      "Local=Addon Scenery\\Off\n"
      "Layer=1\n"
      "Active=FALSE\n"
      "[Area.013]\n"
      "Title=Same Layer\n"
      "Local=Addon Scenery\\Same\n"
      "Layer=1\n"
      "Active=TRUE\n"
      "[Area.x]\n"
      "garbage\n";
  SceneryConfig config = ParseSceneryConfig(text, "scenery.cfg");
  // Neither [General] nor [Area.x] makes an area, while 011 stays despite its bad values. The
  // assertion stops the test here because the indexing below needs all four.
  ASSERT_EQ(config.areas.size(), 4u);
  const SceneryArea& world = config.areas[0];
  EXPECT_EQ(world.number, "010");
  EXPECT_EQ(world.line, 5u);
  EXPECT_EQ(world.title, "Default Terrain");
  EXPECT_EQ(world.local, "Scenery\\World");
  EXPECT_EQ(world.layer, 1);
  EXPECT_TRUE(world.active);
  EXPECT_EQ(config.areas[1].remote, "\\\\server\\share");
  // A Layer that doesn't parse leaves the optional empty.
  EXPECT_FALSE(config.areas[1].layer);
  EXPECT_FALSE(config.areas[2].active);
  std::vector<std::string> problems = {
      "scenery.cfg line 15: area 011 \"From the Network\" has a Layer that is not a number: x2",
      "scenery.cfg line 16: area 011 \"From the Network\" has an Active that is not TRUE or "
      "FALSE: maybe",
      "scenery.cfg: area 011 \"From the Network\" line 12: no Layer",
      "scenery.cfg line 27: unable to parse: [Area.x]",
      "scenery.cfg line 28: unable to parse: garbage",
      // The inactive area 012 takes no layer.
      "scenery.cfg: area 013 \"Same Layer\" line 22: layer 1 is also area 010 \"Default "
      "Terrain\"'s",
  };
  EXPECT_EQ(config.problems, problems);
}

TEST(SceneryConfig, FoldersInAnyCase) {
  std::string root = kit::ScratchDir("scenery-cfg-case");
  fs::create_directories(root + "/Addon Scenery/KSEA/SCENERY");
  // Starts as true so that the check below proves the call cleared it for a relative path.
  bool absolute = true;
  const std::string sep(1, kHostSeparator);
  // The result takes its case from the disk and its separators from the host.
  EXPECT_EQ(ResolveAreaPath(root, "addon scenery\\ksea", absolute),
            root + sep + "Addon Scenery" + sep + "KSEA");
  EXPECT_FALSE(absolute);
  EXPECT_EQ(ResolveAreaPath(root, "Addon Scenery\\KSEB", absolute), std::nullopt);
  EXPECT_EQ(FindCaseless(root + "/Addon Scenery/KSEA", "scenery"), "SCENERY");
  EXPECT_TRUE(IsSceneryConfigName("x/SCENERY.CFG"));
  EXPECT_FALSE(IsSceneryConfigName("scenery.cfg.bak"));
}

}  // namespace
}  // namespace morvane
