#include "output/xml_output.h"

#include <fmt/compile.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "decode/fixed.h"
#include "decode/text.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

template <class T>
std::string Printf(const char* fmt, T v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// The rows of the document and the console lines are written with these
// {fmt} conversions where printf conversions stood; each gives printf's
// bytes for the values its rows pass.
TEST(RowConversions, MatchPrintfForEveryConversionTheRowsUse) {
  const int ints[] = {0, 1, -1, 9, 10, 45, 255, 4096, -1500, 2147483647, -2147483647 - 1};
  for (int v : ints) {
    EXPECT_EQ(fmt::format(FMT_COMPILE("{}"), v), Printf("%d", v)) << v;
    EXPECT_EQ(fmt::format(FMT_COMPILE("{:02}"), v), Printf("%02d", v)) << v;
    EXPECT_EQ(fmt::format(FMT_COMPILE("{:03}"), v), Printf("%03d", v)) << v;
  }
  const unsigned unsigneds[] = {0u, 7u, 45u, 0xABu, 65535u, 0x1a2bu, 2147483648u, 4294967295u};
  for (unsigned v : unsigneds) {
    EXPECT_EQ(fmt::format(FMT_COMPILE("{}"), v), Printf("%u", v)) << v;
    EXPECT_EQ(fmt::format(FMT_COMPILE("{:02}"), v), Printf("%02u", v)) << v;
    EXPECT_EQ(fmt::format(FMT_COMPILE("{:x}"), v), Printf("%x", v)) << v;
    EXPECT_EQ(fmt::format(FMT_COMPILE("{:08x}"), v), Printf("%08x", v)) << v;
    EXPECT_EQ(fmt::format(FMT_COMPILE("{:08x}"), v), Printf("%.8x", v)) << v;
    EXPECT_EQ(fmt::format(FMT_COMPILE("{:>16X}"), v), Printf("%16X", v)) << v;
    // printf writes 0 as "0" with '#', {fmt} as "0x0": the rows that use
    // it pass codes that are never 0.
    if (v != 0) {
      EXPECT_EQ(fmt::format(FMT_COMPILE("{:#x}"), v), Printf("%#x", v)) << v;
    }
  }
  EXPECT_EQ(fmt::format(FMT_COMPILE("{}|{}|%"), 'Z', "abc"), "Z|abc|%");
  // Bytes of the input are numbers, not characters.
  EXPECT_EQ(fmt::format(FMT_COMPILE("{}"), static_cast<uint8_t>(65)), "65");
}

TEST(XmlOutput, WritesRowsAndLiteralsWithTheirOwnLineEnds) {
  CXmlOutput out;
  out.OpenInMemory();
  out.Write("a\r\n\r\nb");
  out.Row(FMT_COMPILE("<x n=\"{}\"/>\r\n"), 3);
  out.Row(FMT_COMPILE("[{}][{}]\r\n"), Text{"a&b\n"}, Fixed<2>(0.125));
  out.WriteText("made\r\n");
  out.Row(FMT_COMPILE("{}"), std::string(3000, 'y'));
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(out.Document(),
            "a\r\n\r\nb<x n=\"3\"/>\r\n[a&amp;b?][0.12]\r\nmade\r\n" + std::string(3000, 'y'));
}

// The room of a row is reckoned from its parts: texts that grow six times
// when escaped, long numbers and field widths all land in the block whole.
TEST(XmlOutput, RowsThatGrowWhenFormattedKeepTheirRoom) {
  CXmlOutput out;
  out.OpenInMemory();
  std::string expected;
  std::string quotes(700, '"');
  std::string entities;
  for (size_t k = 0; k < quotes.size(); ++k) entities += "&quot;";
  for (int k = 0; k < 400; ++k) {
    out.Row(FMT_COMPILE("{:>16X}|{}|{}\r\n"), static_cast<unsigned>(k), Text{quotes},
            Fixed<9>(-1e300));
    expected += Printf("%16X", static_cast<unsigned>(k)) + "|" + entities + "|" +
                Printf("%.9f", -1e300) + "\r\n";
  }
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(out.Document(), expected);
}

// A file is written in blocks: rows across a block's end, a row and a text
// longer than a block come out whole and in order, and the tap sees every
// byte in the same order, whether the blocks are written by a thread of
// their own, by the formatting thread, or (the system giving no thread)
// by the writer's jobs on the formatting thread.
TEST(XmlOutput, LinesAcrossAndLongerThanAnOutputBlockReachTheFile) {
  struct Way {
    bool writerThread, refused;
    const char* name;
  };
  for (const Way& way :
       {Way{true, false, "writer"}, Way{false, false, "here"}, Way{true, true, "refused"}}) {
    SCOPED_TRACE(way.name);
    std::optional<kit::NoThreads> none;
    if (way.refused) none.emplace();
    std::string path = kit::ScratchDir(std::string("xml-output-blocks-") + way.name) + "/out.xml";
    COutputFiles files(false);
    std::string reason;
    COutputFile* file = files.Create(path, OutputKind::kDocument, reason);
    ASSERT_NE(file, nullptr) << reason;
    CXmlOutput out;
    std::string tapped;
    out.SetTap([&](std::string_view piece) { tapped.append(piece); });
    out.Open(*file, way.writerThread);
    std::string expected;
    std::string row(500, 'r');
    for (int k = 0; k < 3000; ++k) {
      out.Row(FMT_COMPILE("<r k=\"{}\">{}</r>\r\n"), k, row);
      expected += "<r k=\"" + std::to_string(k) + "\">" + row + "</r>\r\n";
    }
    std::string longLine;
    for (int k = 0; k < 300000; ++k) longLine += "line " + std::to_string(k) + "\r\n";
    out.Row(FMT_COMPILE("{}"), longLine);
    out.WriteText(longLine);
    out.Row(FMT_COMPILE("{}\r\n"), 3);
    expected += longLine + longLine + "3\r\n";
    ASSERT_TRUE(out.Close());
    std::string failed;
    ASSERT_TRUE(files.Commit(failed)) << failed;
    EXPECT_TRUE(kit::ReadFile(path) == expected);
    EXPECT_TRUE(tapped == expected);
  }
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
    EXPECT_EQ(Text{t}.MostBytes(), e.size());

    std::string path = kit::ScratchDir("xml-output-long-text") + "/out.xml";
    COutputFiles files(false);
    std::string reason;
    COutputFile* document = files.Create(path, OutputKind::kDocument, reason);
    ASSERT_NE(document, nullptr) << reason;
    CXmlOutput file;
    file.Open(*document);
    file.Row(FMT_COMPILE("<n a=\"{}\"/>\r\n"), Text{t});
    ASSERT_TRUE(file.Close());
    std::string failed;
    ASSERT_TRUE(files.Commit(failed)) << failed;
    EXPECT_EQ(kit::ReadFile(path), "<n a=\"" + e + "\"/>\r\n");

    CXmlOutput memory;
    memory.OpenInMemory();
    memory.Row(FMT_COMPILE("<n a=\"{}\"/>\r\n"), Text{t});
    memory.WriteText(t);
    EXPECT_EQ(memory.Document(), "<n a=\"" + e + "\"/>\r\n" + t);
    EXPECT_EQ(fmt::format(FMT_COMPILE("{}|{}"), Text{t}, t), e + "|" + t);
  }
}

// On the writer's thread, what the tap throws comes out of the formatting
// thread's writing, and the tap is shown nothing after it, nor after the
// document is abandoned.
TEST(XmlOutput, WhatATapThrowsOnTheWritersThreadComesOutOfTheWriting) {
  std::string path = kit::ScratchDir("xml-output-tap-throws") + "/out.xml";
  COutputFiles files(false);
  std::string reason;
  COutputFile* file = files.Create(path, OutputKind::kDocument, reason);
  ASSERT_NE(file, nullptr) << reason;
  CXmlOutput out;
  int shown = 0;
  out.SetTap([&](std::string_view) {
    if (++shown == 3) throw std::runtime_error("enough");
  });
  out.Open(*file, true);
  const std::string row(1000, 'r');
  bool thrown = false;
  try {
    for (int k = 0; k < 20000; ++k) out.Row(FMT_COMPILE("<r>{}</r>\r\n"), row);
    out.Close();
  } catch (const std::runtime_error& e) {
    thrown = true;
    EXPECT_STREQ(e.what(), "enough");
  }
  EXPECT_TRUE(thrown);
  out.Abandon();
  EXPECT_EQ(shown, 3);
}

TEST(XmlOutput, ATapInMemorySeesTheWholeDocumentAtClose) {
  CXmlOutput out;
  std::string tapped;
  int pieces = 0;
  out.SetTap([&](std::string_view piece) {
    tapped.append(piece);
    ++pieces;
  });
  out.OpenInMemory();
  std::string expected;
  for (int k = 0; k < 20000; ++k) {
    out.Row(FMT_COMPILE("  <Vertex index=\"{}\"/>\r\n"), k);
    expected += "  <Vertex index=\"" + std::to_string(k) + "\"/>\r\n";
  }
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(out.Document(), expected);
  EXPECT_EQ(tapped, expected);
  EXPECT_EQ(pieces, 1);
}

}  // namespace
}  // namespace morvane
