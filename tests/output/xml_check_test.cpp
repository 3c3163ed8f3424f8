// The test kit's own well-formedness check, which the builds without an XML
// parser library use in place of it; where the library is there, both must
// judge every case alike.
#include "kit/xml_check.h"

#include <gtest/gtest.h>

#include "kit/run_kit.h"
#include "kit/sample.h"

namespace morvane {
namespace {

// The cases that must fail each break one rule, so a failing row, named by its text, points at the
// rule that was missed.
TEST(XmlCheck, TellsWellFormedDocumentsFromBrokenOnes) {
  struct Case {
    const char* what;
    std::string document;
    bool wellFormed;
  } cases[] = {
      {"frame",
       "<?xml version=\"1.0\"?>\r\n\r\n<!-- a.bgl disassembled -->\r\n<FSData v=\"9\"/>\r\n", true},
      {"nested, both quotes",
       "<A x='1' y=\"2\">\n<B/>\n<C z=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;\"></C>\n</A>", true},
      {"text and CDATA", "<A>one &amp; two<![CDATA[<&>]]></A>", true},
      {"UTF-8 name", "<A name=\"Z\xC3\xBCrich\"/>", true},
      {"no root", "<?xml version=\"1.0\"?>\n", false},
      {"two roots", "<A/><B/>", false},
      {"end tag differs", "<A><B></A></B>", false},
      {"not closed", "<A><B/>", false},
      {"bare ampersand", "<A x=\"R&D\"/>", false},
      {"unknown entity", "<A>&nbsp;</A>", false},
      {"less-than in a value", "<A x=\"a<b\"/>", false},
      {"attribute twice", "<A x=\"1\" x=\"2\"/>", false},
      {"unquoted value", "<A x=1/>", false},
      {"no blank between attributes", "<A x=\"1\"y=\"2\"/>", false},
      {"double dash in a comment", "<!-- a -- b --><A/>", false},
      {"text after the root", "<A/>x", false},
      {"control byte", std::string("<A x=\"\x01\"/>"), false},
      {"not UTF-8", "<A x=\"\xE9t\xE9\"/>", false},
      {"overlong UTF-8", "<A x=\"\xC0\xAF\"/>", false},
      {"reference to a control character", "<A>&#1;</A>", false},
      {"declaration not at the start", "<A/>\n<?xml version=\"1.0\"?>", false},
      {"element name with a digit first", "<1A/>", false},
  };
  // Both checks answer with a description of the problem, and with an empty string for a
  // well-formed document. Comparing emptiness leaves the wording of the two free to differ.
  for (const Case& c : cases) {
    EXPECT_EQ(kit::XmlCheck(c.document).empty(), c.wellFormed) << c.what;
    EXPECT_EQ(kit::XmlProblem(c.document).empty(), c.wellFormed) << c.what;
  }
}

TEST(XmlCheck, TakesTheSampleDocument) {
  kit::KitRun r = kit::Decompile(kit::BuildSample(), kit::ScratchDir("xml-check") + "/sample.xml");
  EXPECT_EQ(kit::XmlCheck(r.document), "");
  // The root's end tag stands at the end of the document, so the first half leaves the root open
  // wherever the cut falls.
  EXPECT_EQ(kit::XmlCheck(r.document.substr(0, r.document.size() / 2)).empty(), false);
}

TEST(XmlCheck, NamesTheLineOfTheFault) {
  EXPECT_EQ(kit::XmlCheck("<A>\n<B>\n</C>\n</A>").substr(0, 7), "line 3:");
}

}  // namespace
}  // namespace morvane
