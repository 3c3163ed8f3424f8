#include "container/section_table.h"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "container/run_context.h"
#include "container/write_filter.h"
#include "threads/thread_pool.h"

namespace morvane {

namespace {

struct SectionType {
  uint32_t type;
  HandlerPtr CSectionHandlers::*slot;
  HandlerPtr (*create)(CRunContext&, const SectionEntry&);
  std::string_view message;  // empty: none
  // The subsections of its output pass can be written apart, in pieces on
  // several threads: no state passes from one to the next, and the run's
  // lists are only added to, or taken from through container/list_takes.h.
  bool inPieces;
  // Its writers take from the run's lists: its takes are planned in file
  // order before its pieces are formatted.
  bool takesFromLists = false;
};

constexpr SectionType kSectionTypeTable[] = {
    {3, &CSectionHandlers::airport, NewAirportSection, "File contains airport data", true, true},
    {19, &CSectionHandlers::navaid, NewNavaidSection, "File contains VOR/ILS data", true},
    {23, &CSectionHandlers::ndb, NewNdbSection, "File contains NDB data", true},
    {24, &CSectionHandlers::marker, NewMarkerSection, "File contains marker data", true},
    {32, &CSectionHandlers::boundary, NewBoundarySection, "File contains boundary data", true},
    {34, &CSectionHandlers::waypoint, NewWaypointSection, "File contains waypoint data", true},
    {35, &CSectionHandlers::geopol, NewGeopolSection, "File contains geopol data", true},
    {37, &CSectionHandlers::object, NewObjectSection, "File contains scenery object data", true},
    {39, &CSectionHandlers::nameList, NewNameListSection, "", false},
    {43, &CSectionHandlers::model, NewModelSection, "File contains model data", false},
    {44, &CSectionHandlers::airportSummary, NewAirportSummarySection, "", false},
    {46, &CSectionHandlers::exclusion, NewExclusionSection, "File contains exclusion data", true},
};

// What no airport took stays unwritten, as its place is inside an airport
// that this file does not hold, but it is counted, one line per kind. When
// no index pass ran, the output passes skipped the records that belong to
// airports without listing them, and those are counted instead.
void ReportUnwritten(CRunContext& run, bool indexPassRan) {
  const CRunContext::SkippedRecords& skipped = run.skipped;
  struct Kind {
    size_t count;
    std::string_view text;
  } kinds[] = {
      {run.ilsList.size() + (indexPassRan ? 0 : skipped.ils),
       "ILS stations not written: no decompiled runway names them"},
      {run.airportNdbList.size() + (indexPassRan ? 0 : skipped.ndbs),
       "NDBs not written: they belong to no decompiled airport"},
      {run.airportWaypointList.size() + (indexPassRan ? 0 : skipped.waypoints),
       "waypoints not written: they belong to no decompiled airport"},
      {run.objectList.size(),
       "taxiway sign groups not written: no decompiled airport's taxiway points surround them"},
      {run.airportSummaryList.size(),
       "airport summaries not written: they belong to no decompiled airport"},
  };
  for (const Kind& kind : kinds) {
    if (kind.count != 0) run.console.Out(fmt::format("Warning: {} {}", kind.count, kind.text));
  }
}

}  // namespace

CSectionHandlers CreateSectionHandlers(CRunContext& run) {
  CSectionHandlers handlers;
  bool known = false;
  ByteView file = run.fileData;
  uint32_t count = file.Get(BglHeader::kSectionCount);
  for (uint32_t i = 0; i < count; ++i) {
    std::optional<ByteView> e = file.Sub(
        BglHeader::kLength + static_cast<size_t>(i) * SectionEntry::kLength, SectionEntry::kLength);
    if (!e) break;  // the driver has checked the table; this is only a guard
    SectionEntry entry;
    entry.type = e->Get(SectionEntry::kType);
    entry.subsectionCount = e->Get(SectionEntry::kSubsectionCount);
    entry.subsectionOffset = e->Get(SectionEntry::kSubsectionOffset);
    entry.sectionSize = e->Get(SectionEntry::kSectionSize);
    for (const SectionType& t : kSectionTypeTable) {
      if (t.type != entry.type) continue;
      HandlerPtr& handler = handlers.*t.slot;
      handler = t.create(run, entry);
      handler->m_create = t.create;
      handler->m_inPieces = t.inPieces;
      handler->m_takesFromLists = t.takesFromLists;
      // The sections of what the run does not write are not announced.
      if (!t.message.empty() && (!run.filter || run.filter->WritesSection(t.type))) {
        run.console.Progress(t.message);
      }
      known = true;
      break;
    }
  }
  if (!known)
    run.console.Out("Warning: no section of this file can be disassembled by this program");
  return handlers;
}

namespace {

// The index passes that the airport section needs: the name list, the
// airport summaries, and the index passes of the VOR, waypoint and NDB
// sections, which collect what belongs to airports.
std::vector<CBglSection*> IndexPasses(const CSectionHandlers& h) {
  std::vector<CBglSection*> passes;
  for (CBglSection* pass :
       {h.nameList.get(), h.airportSummary.get(), h.navaid.get(), h.waypoint.get(), h.ndb.get()}) {
    if (pass) passes.push_back(pass);
  }
  return passes;
}

// The index passes run beside one another, and beside the object section
// when the file has one, each on a thread of its own, with a handler of
// its own that fills lists of its own; the lists join the run's, and the
// lines are printed, in their place after the object section.
class CIndexPassesAhead {
 public:
  CIndexPassesAhead(CRunContext& run, const std::vector<CBglSection*>& passes) {
    for (CBglSection* pass : passes) {
      auto job = std::make_unique<Job>(run);
      job->handler = pass->NewLike(job->run);
      job->handler->m_bIndexPass = true;
      jobs_.push_back(std::move(job));
    }
    // Without threads each pass runs here and now: its lines are kept for
    // their place all the same.
    threads_.emplace(static_cast<unsigned>(jobs_.size()));
    for (auto& job : jobs_) {
      Job* j = job.get();
      threads_->Post([j] {
        try {
          j->handler->ProcessSection();
        } catch (...) {
          j->error = std::current_exception();
        }
      });
    }
  }
  ~CIndexPassesAhead() { Join(); }
  CIndexPassesAhead(const CIndexPassesAhead&) = delete;
  CIndexPassesAhead& operator=(const CIndexPassesAhead&) = delete;

  // Waits for the passes, prints their lines and adds their lists to the
  // run's.
  void Finish(CRunContext& run) {
    Join();
    for (auto& job : jobs_) {
      if (job->error) std::rethrow_exception(job->error);
      job->lines.PlayInto(run.console);
      MoveInto(job->run.nameList, run.nameList);
      MoveInto(job->run.airportSummaryList, run.airportSummaryList);
      MoveInto(job->run.ilsList, run.ilsList);
      MoveInto(job->run.airportWaypointList, run.airportWaypointList);
      MoveInto(job->run.airportNdbList, run.airportNdbList);
    }
  }

 private:
  struct Job {
    explicit Job(CRunContext& shared)
        : lines(CConsole::Recording()), run(shared.fileData, out, lines, shared.outputName) {}
    CConsole lines;
    CXmlOutput out;
    CRunContext run;
    std::unique_ptr<CBglSection> handler;
    std::exception_ptr error;
  };

  // Each list is filled by one pass alone, and nothing fills the run's
  // before the index passes: the filled one is moved in whole.
  template <class T>
  static void MoveInto(CEntryBuckets<T>& from, CEntryBuckets<T>& to) {
    if (from.EntryCount() != 0) to = std::move(from);
  }
  void Join() {
    if (threads_) threads_->Wait();
  }

  std::vector<std::unique_ptr<Job>> jobs_;
  // One thread for each pass; made once the jobs are, and gone before them.
  std::optional<CThreadPool> threads_;
};

}  // namespace

void RunSectionHandlers(CRunContext& run, CSectionHandlers& h) {
  CConsole& console = run.console;
  const CWriteFilter* filter = run.filter;
  auto writes = [filter](unsigned kind) { return !filter || filter->Writes(kind); };
  // The airports take the sign groups that the object section leaves, and
  // what the index passes collect: both run whenever airports are written.
  const bool airports = h.airport && writes(kAirportElements);
  const bool objects = h.object && writes(kObjectElements);
  bool indexPassRan = false;
  std::optional<CIndexPassesAhead> ahead;
  if (airports && h.nameList && run.threads > 1) ahead.emplace(run, IndexPasses(h));
  if (objects) {
    console.Progress("Disassembling object section ...");
    h.object->ProcessSection();
  } else if (h.object && airports) {
    // Walked for the sign groups alone: its rows are dropped unformatted,
    // on this thread, and its lines are not printed.
    CMutedScope muted(run.xmlOut, console, true);
    h.object->m_inPieces = false;
    h.object->ProcessSection();
  }
  if (airports) {
    console.Progress("Disassembling airport section ...");
    if (h.nameList) {
      if (ahead) {
        ahead->Finish(run);
      } else {
        for (CBglSection* index : IndexPasses(h)) {
          index->m_bIndexPass = true;
          index->ProcessSection();
        }
      }
      // When only some airports are written, the others are walked for
      // their takes alone: in file order on this thread, that walk costs
      // less than planning the takes and handing out pieces that hold
      // next to nothing to write.
      if (filter && filter->ChoosesAirports()) h.airport->m_inPieces = false;
      h.airport->ProcessSection();
      indexPassRan = true;
    } else {
      console.Err("Error: airport record without namelist cannot be disassembled");
    }
  }
  const bool navaids = writes(kNavaidElements);
  if (h.navaid && navaids) {
    h.navaid->m_bIndexPass = false;
    console.Progress("Disassembling VOR section ...");
    h.navaid->ProcessSection();
  }
  if (h.ndb && navaids) {
    h.ndb->m_bIndexPass = false;
    console.Progress("Disassembling NDB section ...");
    h.ndb->ProcessSection();
  }
  if (h.marker && navaids) {
    console.Progress("Disassembling marker section ...");
    h.marker->ProcessSection();
  }
  if (h.waypoint && writes(kWaypointElements)) {
    h.waypoint->m_bIndexPass = false;
    console.Progress("Disassembling waypoint section ...");
    h.waypoint->ProcessSection();
  }
  const bool boundaries = writes(kBoundaryElements);
  if (h.boundary && boundaries) {
    console.Progress("Disassembling boundary section ...");
    h.boundary->ProcessSection();
  }
  if (h.geopol && boundaries) {
    console.Progress("Disassembling geopol section ...");
    h.geopol->ProcessSection();
  }
  if (h.model && writes(kModelElements)) {
    console.Progress("Disassembling model section ...");
    h.model->ProcessSection();
  }
  if (h.exclusion && writes(kExclusionElements)) {
    console.Progress("Disassembling exclude section ...");
    h.exclusion->ProcessSection();
  }
  // What is left in the lists concerns the airports: it is counted when
  // they are written.
  if (writes(kAirportElements)) ReportUnwritten(run, indexPassRan);
}

}  // namespace morvane
