// Names on the console: a name cannot end a line or send the terminal a
// control sequence.
#include "output/console.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

TEST(Console, NamesAreShownWithTheirControlCharactersEscaped) {
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain/a.bgl", "plain/a.bgl"},
      {"two\nlines.bgl", "two\\x0alines.bgl"},
      {"cr\r.bgl", "cr\\x0d.bgl"},
      {"\x1b]0;title\x07\x1b[2J.bgl", "\\x1b]0;title\\x07\\x1b[2J.bgl"},
      {"del\x7f", "del\\x7f"},
      // U+009B, which some terminals take for the start of a sequence;
      // other characters of UTF-8 stay as they are.
      {"csi\xc2\x9b"
       "2J caf\xc3\xa9",
       "csi\\xc2\\x9b"
       "2J caf\xc3\xa9"},
      {"tab\there", "tab\\x09here"},
#ifdef _WIN32
      // The path separator stays as it is.
      {"C:\\scn\\a.bgl", "C:\\scn\\a.bgl"},
#else
      {"back\\slash", "back\\\\slash"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace morvane
