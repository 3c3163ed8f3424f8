/*
 * Checks that Windows-1252 text reaches the document as escaped UTF-8, both appended to a string
 * and through the fmt formatter.
 */
#include "decode/text.h"

#include <fmt/compile.h>
#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

TEST(DocumentText, EscapesMarkupAndTranscodesWindows1252) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Plain 'name'", "Plain 'name'"},
      {"A&B <x> \"q\"", "A&amp;B &lt;x&gt; &quot;q&quot;"},
      {"tab\there\x01", "tab?here?"},
      {"Z\xfcrich", "Z\xc3\xbcrich"},
      {"\x80", "\xe2\x82\xac"},
      {"\x81\x8d\x8f\x90\x9d", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},
      {"\x9f\xa0\xff", "\xc5\xb8\xc2\xa0\xc3\xbf"},
  };
  for (const Case& c : cases) {
    std::string s;
    AppendDocumentText(s, c.in);
    EXPECT_EQ(s, c.out) << c.in;
    EXPECT_EQ(fmt::format(FMT_COMPILE("name=\"{}\""), Text{c.in}), "name=\"" + c.out + "\"");
    // MostBytes is an upper bound, so the escaped text may be shorter but must not exceed it.
    EXPECT_LE(c.out.size(), Text{c.in}.MostBytes()) << c.in;
  }
}

// A text longer than the formatter's own buffer, written through a string.
TEST(DocumentText, LongTextsAreWrittenWholeThroughAString) {
  // Each round adds 3 bytes of input and 7 of output, so 900 bytes must grow to 2100 without being
  // cut.
  std::string in;
  std::string out;
  for (int k = 0; k < 300; ++k) {
    in += "a<\xe9";
    out += "a&lt;\xc3\xa9";
  }
  EXPECT_EQ(fmt::format(FMT_COMPILE("{}"), Text{in}), out);
}

}  // namespace
}  // namespace morvane
