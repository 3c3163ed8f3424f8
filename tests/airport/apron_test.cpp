// Aprons, the Aprons frame around consecutive aprons, apron edge lights and
// their runs of connected edges, and damaged apron records.
#include <fmt/compile.h>
#include <gtest/gtest.h>

#include "kit/airport_kit.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"
#include "kit/taxiway_kit.h"

namespace morvane {
namespace {

using kit::AirportChildren;
using kit::Apron;
using kit::ApronEdgeLights;
using kit::ApronOutline;
using kit::ApronVertexSpec;
using kit::Blob;
using kit::ErrorLines;
using kit::OffsetOf;
using kit::RunAirport;

// Four vertices whose text form is exact, and their vertex lines.
const ApronVertexSpec kA = {1u << 27, 1u << 27};  // N45 0.00000, W120 0.00000
const ApronVertexSpec kB = {5u << 25, 5u << 25};  // N33 45.00000, W105 0.00000
// A raw longitude of 3 * 2^27 is half of the full circle of 3 * 2^28, so it comes out as zero,
// which prints with E rather than W.
const ApronVertexSpec kC = {3u << 26, 3u << 27};  // N22 30.00000, E000 0.00000
// A raw latitude above 2^28 lies south of the equator: 3 * 2^27 gives 90 - 135 = -45.
const ApronVertexSpec kD = {3u << 27, 1u << 29};  // S45 0.00000, E060 0.00000
// The six spaces of indentation fit both places where vertices are written, inside Apron and
// inside EdgeLights, so the same four lines serve all tests here.
const std::string kVertexA = "      <Vertex lat=\"N45 0.00000\" lon=\"W120 0.00000\"/>\n";
const std::string kVertexB = "      <Vertex lat=\"N33 45.00000\" lon=\"W105 0.00000\"/>\n";
const std::string kVertexC = "      <Vertex lat=\"N22 30.00000\" lon=\"E000 0.00000\"/>\n";
const std::string kVertexD = "      <Vertex lat=\"S45 0.00000\" lon=\"E060 0.00000\"/>\n";

// The opening tag for surface code 0 with the two lowest flag bits clear. It stops where the
// vertices begin, so that each test adds its own vertices and the closing tag.
const std::string kConcreteApronStart =
    "    <Apron surface=\"CONCRETE\"\n"
    "      drawSurface=\"FALSE\"\n"
    "      drawDetail=\"FALSE\">\n";

// Because an outline follows the first apron, the frame stays open and takes the second apron too.
// It must be closed before ApronEdgeLights opens.
TEST(Aprons, ConsecutiveApronsShareOneFrameBeforeTheEdgeLights) {
  // Of the flag byte, bit 0 sets drawSurface and bit 1 drawDetail. 0xFC sets just the other six
  // bits and still gives FALSE twice, while 0xFF gives TRUE twice. The second outline has no
  // vertices but still counts as the second apron's own, so no overlap is reported.
  Blob subrecords = Blob()
                        .Append(ApronOutline({kA, kB, kC}))
                        .Append(Apron(0, 0xFC))
                        .Append(ApronOutline({}))
                        .Append(Apron(4, 0xFF))
                        .Append(ApronEdgeLights({kA, kB, kC}, {{0, 1}, {1, 2}, {2, 0}}));
  kit::KitRun run = RunAirport(subrecords);

  // The edges 0-1, 1-2 and 2-0 join into one run, which repeats kVertexA at its end to close the
  // triangle. A blank line follows the Aprons frame but not the ApronEdgeLights element.
  const std::string expected = "  <Aprons>\n" + kConcreteApronStart + kVertexA + kVertexB +
                               kVertexC +
                               "    </Apron>\n"
                               "    <Apron surface=\"ASPHALT\"\n"
                               "      drawSurface=\"TRUE\"\n"
                               "      drawDetail=\"TRUE\">\n"
                               "    </Apron>\n"
                               "  </Aprons>\n"
                               "\n"
                               "  <ApronEdgeLights>\n"
                               "    <EdgeLights>\n" +
                               kVertexA + kVertexB + kVertexC + kVertexA +
                               "    </EdgeLights>\n"
                               "  </ApronEdgeLights>\n";
  EXPECT_EQ(AirportChildren(run), expected);
  EXPECT_EQ(ErrorLines(run), "");
  EXPECT_EQ(kit::XmlProblem(run.document), "");
}

// After an apron the next sub-record decides: an outline keeps the frame open, anything else
// closes it. The cases go through what can stand before, between and after the two.
TEST(Aprons, TheFrameClosesUnlessAnotherOutlineFollows) {
  const std::string apronA = kConcreteApronStart + kVertexA + "    </Apron>\n";
  const std::string apronB = kConcreteApronStart + kVertexB + "    </Apron>\n";
  const std::string bare = kConcreteApronStart + "    </Apron>\n";
  // A sub-record that leaves no text of its own, so what it changes in the output is the place
  // where frames open and close.
  Blob passedOver = kit::Record(0x19, Blob().Zeros(2));

  struct Case {
    const char* what;
    Blob subrecords;
    std::string expected;
  };
  const Case cases[] = {
      {"an apron without an outline opens its own frame", Apron(0, 0),
       "  <Aprons>\n" + bare + "  </Aprons>\n\n"},
      {"other sub-records between outline and apron leave the frame open",
       Blob().Append(ApronOutline({kA})).Append(passedOver).Append(Apron(0, 0)),
       "  <Aprons>\n" + apronA + "  </Aprons>\n\n"},
      {"an apron after a closed frame reopens it",
       Blob().Append(ApronOutline({kA})).Append(Apron(0, 0)).Append(passedOver).Append(Apron(0, 0)),
       "  <Aprons>\n" + apronA + "  </Aprons>\n\n  <Aprons>\n" + bare + "  </Aprons>\n\n"},
      {"an outline without its apron is closed after the last sub-record",
       Blob().Append(ApronOutline({kA})).Append(Apron(0, 0)).Append(ApronOutline({kB})),
       "  <Aprons>\n" + apronA + "  </Aprons>\n\n"},
      {"two frames for aprons apart",
       Blob()
           .Append(ApronOutline({kA}))
           .Append(Apron(0, 0))
           .Append(passedOver)
           .Append(ApronOutline({kB}))
           .Append(Apron(0, 0)),
       "  <Aprons>\n" + apronA + "  </Aprons>\n\n  <Aprons>\n" + apronB + "  </Aprons>\n\n"},
  };
  // Messages are not compared here, although the third case has a second apron without an outline
  // of its own; AnOutlineGivesItsVerticesToOneApron checks those.
  for (const Case& c : cases) {
    kit::KitRun run = RunAirport(c.subrecords);
    EXPECT_EQ(AirportChildren(run), c.expected) << c.what;
    EXPECT_EQ(kit::XmlProblem(run.document), "") << c.what;
  }
}

// A runway is written as a sibling of Aprons, so the frame has to be closed before the Runway tag
// starts, or the runway would end up inside it.
TEST(Aprons, AnApronFollowedByARunwayClosesItsFrameFirst) {
  kit::KitRun run = RunAirport(Blob()
                                   .Append(ApronOutline({kA}))
                                   .Append(Apron(0, 0))
                                   .Append(kit::RunwayRecord(kit::RunwaySpec{})));
  std::string children = AirportChildren(run);
  const std::string aprons = "  <Aprons>\n" + kConcreteApronStart + kVertexA +
                             "    </Apron>\n"
                             "  </Aprons>\n"
                             "\n"
                             "  <Runway ";
  // Just the beginning is compared, up to the start of the Runway tag, so that this test does not
  // depend on how the rest of a runway is written.
  EXPECT_EQ(children.substr(0, aprons.size()), aprons);
  EXPECT_EQ(kit::XmlProblem(run.document), "");
}

// The first airport leaves an outline already used by its apron. If that state lasted into the
// second airport, its bare apron would get kA's vertex or be reported as an overlap; neither may
// happen.
TEST(Aprons, AnOutlineDoesNotCarryOverToTheNextAirport) {
  kit::AirportSpec first;
  first.subrecords = Blob().Append(ApronOutline({kA})).Append(Apron(0, 0));
  kit::AirportSpec second;
  second.ident = "KABC";
  second.subrecords = Apron(0, 0);
  kit::BglFile file;
  kit::AddAirports(file, {first, second});
  kit::KitRun run = kit::Decompile(file.Build());

  std::string body = run.Body();
  // The second airport is the last one, so the text from its tag to the end of the body is its
  // own. If the tag were missing, find would return npos and substr would throw, which also fails
  // the test.
  std::string secondAirport = body.substr(body.find("<Airport ident=\"KABC\""));
  EXPECT_NE(
      secondAirport.find("  <Aprons>\n" + kConcreteApronStart + "    </Apron>\n  </Aprons>\n\n"),
      std::string::npos)
      << secondAirport;
  EXPECT_EQ(secondAirport.find("<Vertex"), std::string::npos);
  EXPECT_EQ(ErrorLines(run), "");
  EXPECT_EQ(kit::XmlProblem(run.document), "");
}

// An outline's vertices go to the first apron after it. A later apron with
// no outline of its own before it is written without vertices and reported
// by its own offset; the next outline starts afresh. A cut outline is
// reported once, and the apron that takes it up again also gets its line.
TEST(Aprons, AnOutlineGivesItsVerticesToOneApron) {
  // The opening tag that Apron(4, 3) gives: surface code 4 and both flag bits set.
  const std::string asphaltBoth =
      "    <Apron surface=\"ASPHALT\"\n"
      "      drawSurface=\"TRUE\"\n"
      "      drawDetail=\"TRUE\">\n";
  // The opening tag that Apron(0, 1) gives: bit 0 alone turns on drawSurface and leaves drawDetail
  // at FALSE.
  const std::string concreteSurface =
      "    <Apron surface=\"CONCRETE\"\n"
      "      drawSurface=\"TRUE\"\n"
      "      drawDetail=\"FALSE\">\n";
  const std::string overlap = "Error: apron at 0x{:x} overlaps data already read in this section\n";
  Blob passedOver = kit::Record(0x19, Blob().Zeros(2));
  // OffsetOf gets nothing but the bytes of a record to look for, so the record a message names
  // must differ from the other aprons of its case. That is why surface and flags vary here.
  Blob again = Apron(4, 3);
  Blob shortOutline = ApronOutline({kA, kB});
  // Raises the vertex count at byte 7 from 2 to 3 while the record keeps its size for two. The
  // whole list is then dropped, so the two vertices that are present are not written either.
  shortOutline.Put16(7, 3);

  struct Case {
    const char* what;
    Blob subrecords;
    // The expected children of the airport. An apron without vertices is still written in full,
    // with its surface and flags, even when it is reported.
    std::string expected;
    // The messages, each with the offset of its sub-record.
    std::vector<std::pair<std::string, Blob>> errors;
  };
  // In the first case the frame closes after Apron(0, 0), since no outline follows. The repeated
  // apron opens a new frame, and the outline of kC after it keeps that frame open for Apron(0, 1),
  // so two aprons share it.
  const Case cases[] = {
      {"a second apron of one outline, then a new outline",
       Blob()
           .Append(ApronOutline({kA, kB}))
           .Append(Apron(0, 0))
           .Append(passedOver)
           .Append(again)
           .Append(ApronOutline({kC}))
           .Append(Apron(0, 1)),
       "  <Aprons>\n" + kConcreteApronStart + kVertexA + kVertexB +
           "    </Apron>\n  </Aprons>\n\n  <Aprons>\n" + asphaltBoth + "    </Apron>\n" +
           concreteSurface + kVertexC + "    </Apron>\n  </Aprons>\n\n",
       {{overlap, again}}},
      {"three aprons in a row after one outline",
       Blob().Append(ApronOutline({kD})).Append(Apron(0, 1)).Append(again).Append(Apron(0, 0)),
       "  <Aprons>\n" + concreteSurface + kVertexD + "    </Apron>\n  </Aprons>\n\n  <Aprons>\n" +
           asphaltBoth + "    </Apron>\n  </Aprons>\n\n  <Aprons>\n" + kConcreteApronStart +
           "    </Apron>\n  </Aprons>\n\n",
       {{overlap, again}, {overlap, Apron(0, 0)}}},
      {"a cut outline taken up again",
       Blob().Append(shortOutline).Append(Apron(0, 1)).Append(passedOver).Append(again),
       "  <Aprons>\n" + concreteSurface + "    </Apron>\n  </Aprons>\n\n  <Aprons>\n" +
           asphaltBoth + "    </Apron>\n  </Aprons>\n\n",
       {{"Error: apron outline vertex list at 0x{:x} runs past the end of its sub-record\n",
         shortOutline},
        {overlap, again}}},
  };
  for (const Case& c : cases) {
    kit::AirportSpec airport;
    airport.subrecords = c.subrecords;
    kit::BglFile file;
    kit::AddAirports(file, {airport});
    std::vector<uint8_t> bytes = file.Build();
    kit::KitRun run = kit::Decompile(bytes);
    std::string errors;
    // The messages are joined in the order of the list, so the comparison below also checks that
    // they come in file order. The format string is known only at run time, hence fmt::runtime.
    for (const auto& [message, record] : c.errors) {
      errors += fmt::format(fmt::runtime(message), OffsetOf(bytes, record));
    }
    EXPECT_EQ(AirportChildren(run), c.expected) << c.what;
    EXPECT_EQ(ErrorLines(run), errors) << c.what;
    EXPECT_EQ(run.exitCode, 2) << c.what;
    EXPECT_EQ(kit::XmlProblem(run.document), "") << c.what;
  }
}

// An edge continues the current run when its first index equals the second index of the edge
// before it. Otherwise the run is closed and a new EdgeLights element starts with both vertices of
// the edge.
TEST(ApronEdgeLights, RunsOfConnectedEdgesBecomePolylines) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint16_t>> edges;
    std::string expected;  // between the ApronEdgeLights tags
  };
  const std::string open = "    <EdgeLights>\n";
  const std::string close = "    </EdgeLights>\n";
  // In the third case 0-1 and 1-2 give A, B, C. The next edge starts at 3 and not at 2, so a new
  // run begins, and 3-0 and 0-1 give D, A, B. Edges keep their stored direction, so 3-2 gives D
  // before C.
  const Case cases[] = {
      {"two separate edges",
       {{0, 1}, {2, 3}},
       open + kVertexA + kVertexB + close + open + kVertexC + kVertexD + close},
      {"one edge", {{3, 2}}, open + kVertexD + kVertexC + close},
      {"a run, a break, a run",
       {{0, 1}, {1, 2}, {3, 0}, {0, 1}},
       open + kVertexA + kVertexB + kVertexC + close + open + kVertexD + kVertexA + kVertexB +
           close},
      {"an edge back to where the last one began",
       {{0, 1}, {1, 0}},
       open + kVertexA + kVertexB + kVertexA + close},
      {"no edges", {}, ""},
  };
  // With no edges the ApronEdgeLights tags are still written, with nothing between them.
  for (const Case& c : cases) {
    kit::KitRun run = RunAirport(ApronEdgeLights({kA, kB, kC, kD}, c.edges));
    EXPECT_EQ(AirportChildren(run), "  <ApronEdgeLights>\n" + c.expected + "  </ApronEdgeLights>\n")
        << c.what;
    EXPECT_EQ(kit::XmlProblem(run.document), "") << c.what;
  }
}

// Two kinds of damage are told apart. A list that does not fit its record suppresses the whole
// edge lights element, while a bad index ends the output at that edge and keeps the runs before
// it.
TEST(ApronDamage, CutListsAndIndexesPastTheVertexListAreReported) {
  // Index 5 is past the three vertices. The intact edge 2-0 after it must not appear in the output
  // either.
  Blob badSecondIndex = ApronEdgeLights({kA, kB, kC}, {{0, 1}, {1, 5}, {2, 0}});
  Blob badFirstIndex = ApronEdgeLights({kA, kB, kC}, {{7, 0}});
  Blob fewerEdges = ApronEdgeLights({kA, kB}, {{0, 1}, {1, 0}});
  fewerEdges.Put16(10, 3);  // a third edge is announced but not stored
  // One vertex is stored but five are announced in the count at byte 8, so the list would have to
  // reach from byte 24 to byte 64.
  Blob fewerVertices = ApronEdgeLights({kA}, {{0, 0}});
  fewerVertices.Put16(8, 5);
  Blob shortOutline = ApronOutline({kA, kB});
  shortOutline.Put16(7, 3);

  struct Case {
    const char* what;
    Blob subrecords;
    Blob damaged;  // the sub-record the message names
    size_t at;     // where the fault lies, from the damaged sub-record's start
    const char* message;
    std::string expected;
  };
  // The vertices start at byte 24 and take 8 bytes each, as do the edges. With three vertices the
  // edges start at 24 + 24 = 48, and the bad second edge lies at 48 + 8 = 56. For a list that is
  // cut, the message names the start of the list, and for an outline the start of its record.
  const Case cases[] = {
      {"an edge index past the vertex list", badSecondIndex, badSecondIndex, 24 + 3 * 8 + 8,
       "Error: vertex index of the apron edge at 0x{:x} runs past the end of its vertex list\n",
       "  <ApronEdgeLights>\n    <EdgeLights>\n" + kVertexA + kVertexB +
           "    </EdgeLights>\n  </ApronEdgeLights>\n"},
      {"the first edge's index past the vertex list", badFirstIndex, badFirstIndex, 24 + 3 * 8,
       "Error: vertex index of the apron edge at 0x{:x} runs past the end of its vertex list\n",
       "  <ApronEdgeLights>\n  </ApronEdgeLights>\n"},
      {"edges that run past the record", fewerEdges, fewerEdges, 24 + 2 * 8,
       "Error: apron edge list at 0x{:x} runs past the end of its sub-record\n", ""},
      {"vertices that run past the record", fewerVertices, fewerVertices, 24,
       "Error: apron edge lights vertex list at 0x{:x} runs past the end of its sub-record\n", ""},
      {"outline vertices that run past the record", Blob().Append(shortOutline).Append(Apron(0, 0)),
       shortOutline, 0,
       "Error: apron outline vertex list at 0x{:x} runs past the end of its sub-record\n",
       "  <Aprons>\n" + kConcreteApronStart + "    </Apron>\n  </Aprons>\n\n"},
      {"a cut outline that no apron follows", shortOutline, shortOutline, 0,
       "Error: apron outline vertex list at 0x{:x} runs past the end of its sub-record\n",
       "  <Aprons>\n  </Aprons>\n\n"},
  };
  for (const Case& c : cases) {
    kit::AirportSpec airport;
    airport.subrecords = c.subrecords;
    kit::BglFile file;
    kit::AddAirports(file, {airport});
    std::vector<uint8_t> bytes = file.Build();
    kit::KitRun run = kit::Decompile(bytes);
    // The messages count from the start of the file, so the place within the record is added to
    // where the record ended up in the built image.
    uint32_t at = OffsetOf(bytes, c.damaged) + static_cast<uint32_t>(c.at);
    EXPECT_EQ(ErrorLines(run), fmt::format(fmt::runtime(c.message), at)) << c.what;
    EXPECT_EQ(AirportChildren(run), c.expected) << c.what;
    EXPECT_EQ(kit::XmlProblem(run.document), "") << c.what;
    EXPECT_EQ(run.exitCode, 2) << c.what;
  }
}

TEST(ApronDamage, AnApronTooShortForItsFlagsEndsTheWalkInsideAClosedFrame) {
  // The header takes 6 bytes and the surface one more, so the record ends after 7 bytes, just
  // before its flags.
  Blob stub = kit::Record(0x30, Blob().U8(4));
  // The last apron is intact. It would show up in the output if the walk went on after the short
  // record.
  Blob subrecords = Blob().Append(ApronOutline({kA})).Append(stub).Append(Apron(0, 0));
  kit::AirportSpec airport;
  airport.subrecords = subrecords;
  kit::BglFile file;
  kit::AddAirports(file, {airport});
  std::vector<uint8_t> bytes = file.Build();
  kit::KitRun run = kit::Decompile(bytes);

  EXPECT_EQ(
      ErrorLines(run),
      fmt::format(FMT_COMPILE("Error: apron record at 0x{:x} has an invalid size of 7 bytes\n"),
                  OffsetOf(bytes, stub)));
  // The outline had already opened the frame, so the frame must be closed although no apron was
  // written into it.
  EXPECT_EQ(AirportChildren(run), "  <Aprons>\n  </Aprons>\n\n");
  EXPECT_EQ(kit::XmlProblem(run.document), "");
}

}  // namespace
}  // namespace morvane
