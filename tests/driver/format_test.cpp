#include "driver/format.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "driver/xml_output.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

template <class T>
std::string Printf(const char* fmt, T v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// The conversions the document uses, against the C library's printf.
TEST(Format, MatchesPrintfForEveryConversionTheDocumentUses) {
  const double doubles[] = {0.0,
                            -0.0,
                            0.005,
                            0.015,
                            0.125,
                            2.5,
                            -1.5,
                            1e-7,
                            123.456,
                            984.251968,
                            -33.3333,
                            59.999999,
                            1e20,
                            3.3e-5,
                            47.99999,
                            0.0049999999,
                            1.0 / 3.0,
                            -122.5,
                            1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  for (const char* fmt : {"%.1f", "%.2f", "%.3f", "%.4f", "%02.5f", "%f", "%.0f", "%8.2f"}) {
    for (double d : doubles) {
      EXPECT_EQ(StrF(fmt, d), Printf(fmt, d)) << fmt << " " << d;
    }
  }
  const int ints[] = {0, 1, -1, 9, 10, 45, 255, 4096, -1500, 2147483647, -2147483647 - 1};
  for (const char* fmt : {"%d", "%02d", "%03d", "%x", "%#x", "%08x", "%.8x", "%16X", "%u"}) {
    for (int v : ints) {
      EXPECT_EQ(StrF(fmt, v), Printf(fmt, v)) << fmt << " " << v;
    }
  }
  // Unsigned and wide arguments are read as printf reads them.
  const unsigned unsigneds[] = {0u, 7u, 65535u, 2147483648u, 4294967295u};
  for (const char* fmt : {"%d", "%u", "%x"}) {
    for (unsigned v : unsigneds) {
      EXPECT_EQ(StrF(fmt, v), Printf(fmt, v)) << fmt << " " << v;
    }
  }
  const long long wides[] = {-1, 4294967296LL, -9223372036854775807LL - 1};
  for (const char* fmt : {"%lld", "%llu"}) {
    for (long long v : wides) {
      EXPECT_EQ(StrF(fmt, v), Printf(fmt, v)) << fmt << " " << v;
    }
  }
  EXPECT_EQ(StrF("%16X", 0x1a2bu), Printf("%16X", 0x1a2bu));
  EXPECT_EQ(StrF("%c|%s|%%", 'Z', "abc"), "Z|abc|%");
  EXPECT_EQ(StrF("%f", std::nan("")), Printf("%f", std::nan("")));
}

TEST(Format, FloatArgumentsAreWidenedToDouble) {
  float f = 0.1f;
  EXPECT_EQ(StrF("%.10f", f), Printf("%.10f", static_cast<double>(f)));
}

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
    EXPECT_EQ(StrF("name=\"%s\"", Text{c.in}), "name=\"" + c.out + "\"");
  }
}

// Every length up to past two wide copies, with line feeds at the start,
// the end, side by side and alone, into a room of exactly twice the length.
TEST(XmlOutput, CopiesEveryLengthWithItsLineFeedsAsCrLf) {
  for (size_t n = 0; n <= 40; ++n) {
    for (size_t every : {size_t{1}, size_t{2}, size_t{5}, size_t{9}, size_t{100}}) {
      for (size_t first : {size_t{0}, n / 2, n ? n - 1 : 0}) {
        std::string text;
        std::string expected;
        for (size_t k = 0; k < n; ++k) {
          bool lineFeed = k >= first && (k - first) % every == 0;
          text += lineFeed ? '\n' : static_cast<char>('a' + k % 26);
          expected += lineFeed ? "\r\n" : std::string(1, text.back());
        }
        std::vector<char> room(2 * n);
        char* end = CopyWithCrLf(room.data(), text.data(), n);
        EXPECT_EQ(std::string(room.data(), end), expected) << n << " " << every << " " << first;
      }
    }
  }
}

TEST(XmlOutput, WritesLineEndsAsCrLf) {
  CXmlOutput out;
  out.OpenInMemory();
  out.WriteString("a\n\nb");
  out.Format("<x n=\"%d\"/>\n", 3);
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(out.Document(), "a\r\n\r\nb<x n=\"3\"/>\r\n");
}

// The walk of the format itself: escapes, flags and length letters, and the
// forms this formatter gives where printf would read past its arguments.
TEST(Format, WalksTheFormatAsPrintfAndMarksMissingArguments) {
  struct Case {
    const char* format;
    std::string expected;
  } cases[] = {
      {"%d%%", "7%"},
      {"100%% of %d", "100% of 7"},
      {"%ld|%hd|%zs", "7|<?>|<?>"},  // the second argument is a string
      {"[%-4d][%4s][%-3s]", "[7   ][   x][<?>]"},
      {"%+d % d %03d", "+7 <?> <?>"},
      {"ends in %", "ends in "},
      {"ends in %-5", "ends in "},
      {"%q|%s", "<?>|x"},  // an unknown conversion takes its argument
      {"%d %s %d", "7 x <?>"},
      {"no conversion, 0123456789abcdefghij", "no conversion, 0123456789abcdefghij"},
  };
  for (const Case& c : cases) EXPECT_EQ(StrF(c.format, 7, "x"), c.expected) << c.format;
}

TEST(XmlOutput, WritesLineEndsOfLiteralsAndTextArgumentsAsCrLf) {
  CXmlOutput out;
  out.OpenInMemory();
  // Field widths count a line feed as one character.
  out.Format("%s|%-4s|%3c\n", "a\nb", "\n", '\n');
  // Literal runs shorter than, as long as and longer than a word copy.
  out.Format("0123456789abcdef%d0123456789abcdef0\n\n%s\n", 1, "z");
  out.Format("[%8s][%-6s]\n", Text{"a&b"}, Text{"<"});
  out.Format("%s", std::string(3000, 'y'));
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(out.Document(),
            "a\r\nb|\r\n   |  \r\n\r\n"
            "0123456789abcdef10123456789abcdef0\r\n\r\nz\r\n"
            "[ a&amp;b][&lt;  ]\r\n" +
                std::string(3000, 'y'));
}

// Formats and literals are found again by address: a text changed in
// place, and many more texts than the first table holds, are still written
// as they read.
TEST(XmlOutput, FormatTextsChangedInPlaceOrManyAreWrittenAsTheyRead) {
  CXmlOutput out;
  out.OpenInMemory();
  char changing[] = "a=%d\n";
  out.Format(changing, 1);
  changing[0] = 'b';
  out.Format(changing, 2);
  std::string literal = "x%d\n";
  out.WriteString(literal);
  literal[0] = 'y';
  out.WriteString(literal);
  std::string expected = "a=1\r\nb=2\r\nx%d\r\ny%d\r\n";
  // Longer texts, changed at each place in turn.
  for (size_t length : {9, 14, 17, 31, 44}) {
    std::string text;
    for (size_t k = 0; k + 3 < length; ++k) text += static_cast<char>('a' + k % 26);
    text += "%d\n";
    for (size_t k = 0; k + 3 < length; ++k) {
      text[k] = '_';
      out.Format(text, static_cast<int>(k));
      expected += text.substr(0, length - 3) + std::to_string(k) + "\r\n";
    }
  }
  std::vector<std::string> formats;
  // Built with fmt::format: GCC 12 at -O3 takes "<" + std::to_string(k) for
  // an overlapping copy (a false -Wrestrict).
  for (int k = 0; k < 70000; ++k) formats.push_back(fmt::format("<{}>%d\n", k));
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < formats.size(); k += pass + 1) {
      out.Format(formats[k], static_cast<int>(2 * k));
      expected += fmt::format("<{}>{}\r\n", k, 2 * k);
    }
  }
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(out.Document(), expected);
}

// A file is written in blocks: lines across a block's end, a formatted line
// and a literal longer than a block come out whole and in order.
TEST(XmlOutput, LinesAcrossAndLongerThanAnOutputBlockReachTheFile) {
  std::string path = kit::ScratchDir("xml-output-blocks") + "/out.xml";
  COutputFiles files(false);
  std::string reason;
  COutputFile* file = files.Create(path, OutputKind::kDocument, reason);
  ASSERT_NE(file, nullptr) << reason;
  CXmlOutput out;
  out.Open(*file);
  std::string expected;
  std::string row(500, 'r');
  for (int k = 0; k < 3000; ++k) {
    out.Format("<r k=\"%d\">%s</r>\n", k, row);
    expected += "<r k=\"" + std::to_string(k) + "\">" + row + "</r>\r\n";
  }
  std::string longLine;
  for (int k = 0; k < 60000; ++k) longLine += "line " + std::to_string(k) + "\n";
  std::string longLineCrLf;
  for (char c : longLine) longLineCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  out.Format("%s", longLine);
  out.WriteString(longLine);
  out.Format("%d\n", 3);
  expected += longLineCrLf + longLineCrLf + "3\r\n";
  ASSERT_TRUE(out.Close());
  std::string failed;
  ASSERT_TRUE(files.Commit(failed)) << failed;
  EXPECT_EQ(kit::ReadFile(path), expected);
}

std::string WithCrLf(std::string_view s) {
  std::string r;
  for (char c : s) r += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return r;
}

// A long text gets the room it takes rather than six bytes for each of its
// bytes; every kind of byte must still fit, in the file, in memory and in
// a console line. (Under AddressSanitizer a room too small is a fault.)
TEST(XmlOutput, LongTextsOfEveryWidthComeOutWhole) {
  const std::string piece = "a\"&<>\x01\n\x80\x81\xe9";
  const std::string written = "a&quot;&amp;&lt;&gt;??\xe2\x82\xac\xc2\x81\xc3\xa9";
  std::string text, expected;
  for (int k = 0; k < 2000; ++k) {
    text += piece;
    expected += written;
  }
  for (std::string_view tail : {"", "\"", "\x80\x80\x80"}) {
    SCOPED_TRACE(tail.size());
    std::string t = text + std::string(tail);
    std::string e = expected;
    for (char c : tail) e += c == '"' ? std::string("&quot;") : std::string("\xe2\x82\xac");

    std::string path = kit::ScratchDir("xml-output-long-text") + "/out.xml";
    COutputFiles files(false);
    std::string reason;
    COutputFile* document = files.Create(path, OutputKind::kDocument, reason);
    ASSERT_NE(document, nullptr) << reason;
    CXmlOutput file;
    file.Open(*document);
    file.Format("<n a=\"%s\"/>\n", Text{t});
    ASSERT_TRUE(file.Close());
    std::string failed;
    ASSERT_TRUE(files.Commit(failed)) << failed;
    EXPECT_EQ(kit::ReadFile(path), "<n a=\"" + e + "\"/>\r\n");

    CXmlOutput memory;
    memory.OpenInMemory();
    memory.Format("<n a=\"%s\"/>\n", Text{t});
    memory.WriteString(t);
    EXPECT_EQ(memory.Document(), "<n a=\"" + e + "\"/>\r\n" + WithCrLf(t));
    EXPECT_EQ(StrF("%s|%s", Text{t}, t), e + "|" + t);
  }
}

}  // namespace
}  // namespace morvane
