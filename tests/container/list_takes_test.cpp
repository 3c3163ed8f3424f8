// A plan of takes recorded against the run's lists and answered to a piece
// that reads the entries only.
#include "container/list_takes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "container/run_context.h"
#include "output/console.h"
#include "output/xml_output.h"

namespace morvane {
namespace {

// A view whose file offset stands for an entry's place in the order of Add.
ByteView Order(uint32_t order) { return ByteView(nullptr, 0, order); }

// A run with two NDBs of KAAA and one of KBBB, an ILS of KAAA and three sign
// groups, two of them at (10..20, 10..20).
struct Lists {
  Lists() : run(ByteView(nullptr, 0), out, console, "kit.xml") {
    run.airportNdbList.Add(CNdbListEntry{"KAAA", Order(0)});
    run.airportNdbList.Add(CNdbListEntry{"KBBB", Order(1)});
    run.airportNdbList.Add(CNdbListEntry{"KAAA", Order(2)});
    run.ilsList.Add(CIlsListEntry("IAAA", "KAAA", Order(3)));
    run.objectList.Add(CObjectListEntry{15, 15, Order(4)});
    run.objectList.Add(CObjectListEntry{50, 50, Order(5)});
    run.objectList.Add(CObjectListEntry{10, 20, Order(6)});
  }
  CXmlOutput out;
  CConsole console = CConsole::Recording();
  CRunContext run;
};

// The questions of one airport: what each take found, by order.
std::vector<uint32_t> AskAsAnAirport(CRunContext& run) {
  std::vector<uint32_t> found;
  auto note = [&](const auto& entry) { found.push_back(entry.m_pRecord.FileOffset()); };
  EXPECT_EQ(TakeNames(run, "KAAA"), nullptr);
  TakeNdbs(run, "KAAA", note);
  EXPECT_FALSE(IlsListEmpty(run));
  const CIlsListEntry* ils = TakeIls(run, "KAAA", "IAAA");
  if (ils) note(*ils);
  EXPECT_EQ(TakeIls(run, "KAAA", "IAAA"), nullptr);  // taken already
  TakeSignGroups(run, 10, 20, 10, 20, note);
  return found;
}

TEST(PlannedTakes, APieceGetsThePlansAnswersAndAPieceNotWrittenGivesItsTakesBack) {
  Lists lists;
  CTakeRecord record;
  CPlannedTakes recording = CPlannedTakes::Recording(lists.run, record);
  CRunContext plan(ByteView(nullptr, 0), lists.out, lists.console, "kit.xml");
  plan.plannedTakes = &recording;
  const std::vector<uint32_t> expected{0, 2, 3, 4, 6};
  EXPECT_EQ(AskAsAnAirport(plan), expected);
  EXPECT_EQ(lists.run.airportNdbList.size(), 1u);
  EXPECT_TRUE(lists.run.ilsList.empty());
  EXPECT_EQ(lists.run.objectList.size(), 1u);

  // The piece finds the same, though the lists no longer hold it.
  CPlannedTakes answering = CPlannedTakes::Answering(lists.run, record);
  CRunContext piece(ByteView(nullptr, 0), lists.out, lists.console, "kit.xml");
  piece.plannedTakes = &answering;
  EXPECT_EQ(AskAsAnAirport(piece), expected);
  EXPECT_TRUE(answering.UsedUp());

  // Given back, the entries are found again, in their order.
  record.GiveBackTo(lists.run);
  EXPECT_EQ(lists.run.airportNdbList.size(), 3u);
  EXPECT_EQ(lists.run.objectList.size(), 3u);
  EXPECT_EQ(AskAsAnAirport(lists.run), expected);
  EXPECT_EQ(lists.run.airportNdbList.TakeFirst("KBBB")->m_pRecord.FileOffset(), 1u);
}

TEST(PlannedTakes, APieceThatAsksOtherwiseThanItsPlanIsFoundOut) {
  Lists plan, pieces;
  CTakeRecord record;
  CPlannedTakes recording = CPlannedTakes::Recording(plan.run, record);
  CRunContext planned(ByteView(nullptr, 0), plan.out, plan.console, "kit.xml");
  planned.plannedTakes = &recording;
  TakeNdbs(planned, "KAAA", [](const CNdbListEntry&) {});

  // Asking less leaves answers unused.
  CPlannedTakes fewer = CPlannedTakes::Answering(pieces.run, record);
  EXPECT_FALSE(fewer.UsedUp());
  EXPECT_THROW(fewer.CheckUsedUp(), std::logic_error);

  // Asking more, or another kind of question, finds no answer.
  CPlannedTakes more = CPlannedTakes::Answering(pieces.run, record);
  CRunContext piece(ByteView(nullptr, 0), pieces.out, pieces.console, "kit.xml");
  piece.plannedTakes = &more;
  TakeNdbs(piece, "KAAA", [](const CNdbListEntry&) {});
  EXPECT_NO_THROW(more.CheckUsedUp());
  EXPECT_THROW(TakeNdbs(piece, "KAAA", [](const CNdbListEntry&) {}), std::logic_error);
  EXPECT_THROW(TakeSummary(piece, "KAAA"), std::logic_error);
}

}  // namespace
}  // namespace morvane
