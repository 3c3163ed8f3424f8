#include "driver/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "driver/xml_output.h"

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

TEST(XmlOutput, WritesLineEndsAsCrLf) {
  CXmlOutput out;
  out.OpenInMemory();
  out.WriteString("a\n\nb");
  out.Format("<x n=\"%d\"/>\n", 3);
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(out.Document(), "a\r\n\r\nb<x n=\"3\"/>\r\n");
}

}  // namespace
}  // namespace morvane
