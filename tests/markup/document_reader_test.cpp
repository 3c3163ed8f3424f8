// The document reader: events of start and end tags with their depth,
// entities in attribute values, the prolog and comments passed over, the
// attributes read only of the elements asked for, and the same events
// whatever pieces the document comes in.
#include "markup/document_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/run_kit.h"
#include "kit/sample.h"

namespace morvane {
namespace {

// Every event as one line of text: "+name@depth a=v ..." for a start
// ("/" after it when self-closing), "-name@depth" for an end.
struct EventLog {
  std::vector<std::string> lines;
  CDocumentReader reader{[this](const XmlElement& e) {
                           std::string line = "+" + e.name + "@" + std::to_string(e.depth);
                           if (e.selfClosing) line += "/";
                           for (const XmlAttribute& a : e.attributes) {
                             line += " " + a.name + "=" + a.value;
                           }
                           lines.push_back(line);
                         },
                         [this](std::string_view name, int depth) {
                           // Built with fmt::format: GCC 12 at -O3 takes "-" + a
                           // string for an overlapping copy (a false -Wrestrict).
                           lines.push_back(fmt::format("-{}@{}", name, depth));
                         }};
};

std::vector<std::string> ReadWhole(std::string_view text, bool* finished = nullptr) {
  EventLog log;
  log.reader.Feed(text);
  bool ok = log.reader.Finish();
  if (finished) *finished = ok;
  return log.lines;
}

// A small document in the form this program writes, CR LF line ends, with
// a comment holding markup characters and values with entities and '>'.
const std::string kSmall =
    "<?xml version=\"1.0\"?>\r\n\r\n"
    "<!-- a<b> -- \"c\" disassembled by Morvane now -->\r\n\r\n"
    "<FSData version=\"9.0\"\r\n"
    "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'\r\n"
    "xsi:noNamespaceSchemaLocation=\"bglcomp.xsd\">\r\n\r\n"
    "<Airport ident=\"KMVN\"\r\n"
    "  name=\"A &amp; B &lt;C&gt; &quot;D&quot; &apos;E&apos; &#233;&#x41;\"\r\n"
    "  city=\"x>y\">\r\n\r\n"
    "  <Runway number=\"16\" designator=\"NONE\"\r\n"
    "    length=\"1000.00M\">\r\n"
    "    <Markings\r\n"
    "      edges=\"TRUE\"\r\n"
    "      />\r\n"
    "  </Runway>\r\n\r\n"
    "  <TaxiName index=\"0\" name=\"A\"/>\r\n\r\n"
    "</Airport>\r\n\r\n"
    "\r\n</FSData>\r\n";

const std::vector<std::string> kSmallEvents = {
    "+FSData@0 version=9.0 xmlns:xsi=http://www.w3.org/2001/XMLSchema-instance "
    "xsi:noNamespaceSchemaLocation=bglcomp.xsd",
    "+Airport@1 ident=KMVN name=A & B <C> \"D\" 'E' \xC3\xA9"
    "A city=x>y",
    "+Runway@2 number=16 designator=NONE length=1000.00M",
    "+Markings@3/ edges=TRUE",
    "-Markings@3",
    "-Runway@2",
    "+TaxiName@2/ index=0 name=A",
    "-TaxiName@2",
    "-Airport@1",
    "-FSData@0",
};

TEST(DocumentReader, ReadsElementsAttributesAndDepths) {
  bool finished = false;
  EXPECT_EQ(ReadWhole(kSmall, &finished), kSmallEvents);
  EXPECT_TRUE(finished);
}

TEST(DocumentReader, GivesTheSameEventsWhereverThePiecesAreCut) {
  for (size_t cut = 0; cut <= kSmall.size(); ++cut) {
    EventLog log;
    log.reader.Feed(std::string_view(kSmall).substr(0, cut));
    log.reader.Feed(std::string_view(kSmall).substr(cut));
    EXPECT_TRUE(log.reader.Finish()) << "cut at " << cut;
    EXPECT_EQ(log.lines, kSmallEvents) << "cut at " << cut;
    EXPECT_EQ(log.reader.OpenElements(), 0);
  }
  // And fed one byte at a time, with empty pieces between.
  EventLog log;
  for (char c : kSmall) {
    log.reader.Feed(std::string_view(&c, 1));
    log.reader.Feed("");
  }
  EXPECT_TRUE(log.reader.Finish());
  EXPECT_EQ(log.lines, kSmallEvents);
}

TEST(DocumentReader, DecodesTheEntitiesOfValues) {
  struct Case {
    const char* value;
    const char* decoded;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&amp;amp;", "&amp;"},
      {"&#65;&#x42;&#X43;", "AB&#X43;"},
      {"&#xe9;&#8364;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      // Not references: kept as written.
      {"a & b", "a & b"},
      {"&unknown;", "&unknown;"},
      {"&#;&#x;&#0;&#xD800;&#x110000;", "&#;&#x;&#0;&#xD800;&#x110000;"},
      {"tail &amp", "tail &amp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeEntities(c.value), c.decoded) << c.value;
  }
}

// The events without the attributes: what a reader that reads none gives.
std::vector<std::string> WithoutAttributes(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    if (line[0] == '+') line = line.substr(0, line.find(' '));
  }
  return lines;
}

// Each case read whole, cut into two pieces at every byte, and fed a byte
// at a time; and the same with no element's attributes read, which must
// find the same tags.
TEST(DocumentReader, ReadsEachCaseWhereverItIsCut) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> events;
    bool finished;
  };
  const Case cases[] = {
      {"nested and self-closing elements",
       "<A><B/><C><D/></C></A>",
       {"+A@0", "+B@1/", "-B@1", "+C@1", "+D@2/", "-D@2", "-C@1", "-A@0"},
       true},
      {"a self-closing tag over lines", "<A\r\n  v=\"1\"\r\n  />", {"+A@0/ v=1", "-A@0"}, true},
      {"escaped characters in values",
       "<A v=\"&lt;b&gt; &amp; &quot;c&quot;\" w=\"&#233;&#x41;\"/>",
       {"+A@0/ v=<b> & \"c\" w=\xC3\xA9"
        "A",
        "-A@0"},
       true},
      {"an apostrophe inside a double-quoted value",
       "<A name=\"O'Hare\" city=\"x\"/><B/>",
       {"+A@0/ name=O'Hare city=x", "-A@0", "+B@0/", "-B@0"},
       true},
      {"'>' inside double-quoted values",
       "<A v=\"a>b\" w=\"c\"><B x=\">\"/></A>",
       {"+A@0 v=a>b w=c", "+B@1/ x=>", "-B@1", "-A@0"},
       true},
      {"'>' and '\"' inside a single-quoted value",
       "<A v='c>\"d' w=\"e\"/><B/>",
       {"+A@0/ v=c>\"d w=e", "-A@0", "+B@0/", "-B@0"},
       true},
      {"single-quoted value holding a double quote",
       "<A v='say \"hi\"' w = \"2\" />",
       {"+A@0/ v=say \"hi\" w=2", "-A@0"},
       true},
      {"comment holding markup and dashes", "<!-- <A> -- x --->\n<A/>", {"+A@0/", "-A@0"}, true},
      {"comment with dashes before its end", "<!-- x --->\n<A/>", {"+A@0/", "-A@0"}, true},
      {"comment that opens with its end", "<!--> <A/> --><B/>", {"+B@0/", "-B@0"}, true},
      {"declaration", "<!DOCTYPE x>\n<A/>", {"+A@0/", "-A@0"}, true},
      {"short declarations", "<!><!-><!-x><A/>", {"+A@0/", "-A@0"}, true},
      {"instruction holding '>'", "<?pi a>b ?><?> <X/> ?><A/>", {"+A@0/", "-A@0"}, true},
      {"text between tags is ignored", "<A>some text</A>", {"+A@0", "-A@0"}, true},
      {"markup that is no element", "<>< X/><A/>", {"+A@0/", "-A@0"}, true},
      {"an end tag with a blank", "<A></A ><B/>", {"+A@0", "-A@0", "+B@0/", "-B@0"}, true},
      {"an end tag without a start keeps the depth at 0",
       "</X><A/>",
       {"-X@0", "+A@0/", "-A@0"},
       true},
      {"ended inside a tag", "<A><B v=\"1", {"+A@0"}, false},
      {"ended inside a value holding '>'", "<A><B v=\"1>2", {"+A@0"}, false},
      {"ended right after '<'", "<A/><", {"+A@0/", "-A@0"}, false},
      {"ended inside an end tag", "<A></A", {"+A@0"}, false},
      {"ended inside a comment", "<A/><!-- x -", {"+A@0/", "-A@0"}, false},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.text;
    for (bool attributes : {true, false}) {
      const std::vector<std::string> expected = attributes ? c.events : WithoutAttributes(c.events);
      auto check = [&](EventLog& log, const std::string& how) {
        EXPECT_EQ(log.reader.Finish(), c.finished) << c.what << ", " << how;
        EXPECT_EQ(log.lines, expected) << c.what << ", " << how;
      };
      auto makeLog = [&](EventLog& log) {
        if (!attributes) log.reader.ReadAttributesOf([](std::string_view, int) { return false; });
      };
      for (size_t cut = 0; cut <= text.size(); ++cut) {
        EventLog log;
        makeLog(log);
        log.reader.Feed(text.substr(0, cut));
        log.reader.Feed(text.substr(cut));
        check(log, "cut at " + std::to_string(cut));
      }
      EventLog log;
      makeLog(log);
      for (char ch : text) log.reader.Feed(std::string_view(&ch, 1));
      check(log, "a byte at a time");
    }
  }
}

// Only the elements the user asks for, by name and depth, carry their
// attributes; the others are still seen, with their depths.
TEST(DocumentReader, ReadsTheAttributesOfTheElementsAskedFor) {
  EventLog log;
  std::vector<std::string> asked;
  log.reader.ReadAttributesOf([&](std::string_view name, int depth) {
    asked.push_back(fmt::format("{}@{}", name, depth));
    return name == "B" && depth == 1;
  });
  log.reader.Feed(
      "<A x=\"1\">\r\n  <B y=\"2\"/>\r\n  <B z=\"3\">\r\n    <B w=\"4\"/>\r\n  </B>\r\n"
      "  <C v=\"5\"/>\r\n</A>\r\n");
  EXPECT_TRUE(log.reader.Finish());
  const std::vector<std::string> events = {"+A@0", "+B@1/ y=2", "-B@1",  "+B@1 z=3", "+B@2/",
                                           "-B@2", "-B@1",      "+C@1/", "-C@1",     "-A@0"};
  EXPECT_EQ(log.lines, events);
  const std::vector<std::string> names = {"A@0", "B@1", "B@1", "B@2", "C@1"};
  EXPECT_EQ(asked, names);
}

// The bundled sample's document, read in pieces of a few bytes, gives the
// events of reading it whole, ends every element it starts, and meets
// each top-level element at depth 1.
TEST(DocumentReader, FollowsTheSampleDocumentInSmallPieces) {
  kit::KitRun run = kit::Decompile(kit::BuildSample());
  ASSERT_EQ(kit::XmlProblem(run.document), "");
  std::vector<std::string> whole = ReadWhole(run.document);
  EventLog log;
  std::string_view doc = run.document;
  for (size_t at = 0, step = 1; at < doc.size(); at += step, step = step % 7 + 1) {
    log.reader.Feed(doc.substr(at, step));
  }
  EXPECT_TRUE(log.reader.Finish());
  EXPECT_EQ(log.lines, whole);
  EXPECT_EQ(log.reader.OpenElements(), 0);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole.front().substr(0, 9), "+FSData@0");
  EXPECT_EQ(whole.back(), "-FSData@0");
  size_t airports = 0;
  for (const std::string& line : whole) {
    if (line.rfind("+Airport@1 ident=", 0) == 0) ++airports;
  }
  EXPECT_EQ(airports, 2u);
}

}  // namespace
}  // namespace morvane
