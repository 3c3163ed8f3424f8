/*
 * Turns the file's section table into handlers and runs them in a fixed order, whatever order the
 * file lists them in. CreateSectionHandlers must come first: it fills one slot for each section
 * type it knows, and RunSectionHandlers skips the slots left empty. The handlers share the run
 * context, whose lists carry records from the early passes to the airport section. What is still
 * in those lists at the end is reported as warnings.
 */
#include "driver/section_table.h"

#include <fmt/format.h>

#include <string_view>

#include "driver/run_context.h"

namespace morvane {

namespace {

// One row ties a type number to the member that holds its handler and the function that makes it.
// A new type needs a row here and also a step in RunSectionHandlers, or its handler is created but
// not run.
struct SectionType {
  uint32_t type;
  HandlerPtr CSectionHandlers::*slot;
  HandlerPtr (*create)(CRunContext&, const SectionEntry&);
  std::string_view message;  // empty: none
};

constexpr SectionType kSectionTypeTable[] = {
    {3, &CSectionHandlers::airport, NewAirportSection, "File contains airport data"},
    {19, &CSectionHandlers::navaid, NewNavaidSection, "File contains VOR/ILS data"},
    {23, &CSectionHandlers::ndb, NewNdbSection, "File contains NDB data"},
    {24, &CSectionHandlers::marker, NewMarkerSection, "File contains marker data"},
    {32, &CSectionHandlers::boundary, NewBoundarySection, "File contains boundary data"},
    {34, &CSectionHandlers::waypoint, NewWaypointSection, "File contains waypoint data"},
    {35, &CSectionHandlers::geopol, NewGeopolSection, "File contains geopol data"},
    {37, &CSectionHandlers::object, NewObjectSection, "File contains scenery object data"},
    {39, &CSectionHandlers::nameList, NewNameListSection, ""},
    {43, &CSectionHandlers::model, NewModelSection, "File contains model data"},
    {44, &CSectionHandlers::airportSummary, NewAirportSummarySection, ""},
    {46, &CSectionHandlers::exclusion, NewExclusionSection, "File contains exclusion data"},
};

// What no airport took stays unwritten, as its place is inside an airport
// that this file does not hold, but it is counted, one line per kind. When
// no index pass ran, the output passes skipped the records that belong to
// airports without listing them, and those are counted instead.
void ReportUnwritten(CRunContext& run, bool indexPassRan) {
  const CRunContext::SkippedRecords& skipped = run.skipped;
  // Sign groups and summaries have no skipped count to add. With no index pass, an empty ilsList
  // and skipped.ils at 2, the first row reports 2 stations; a row with count 0 prints nothing.
  struct Kind {
    size_t count;
    std::string_view text;
  } kinds[] = {
      {run.ilsList.size() + (indexPassRan ? 0 : skipped.ils),
       "ILS stations not written: no runway of this file names them"},
      {run.airportNdbList.size() + (indexPassRan ? 0 : skipped.ndbs),
       "NDBs not written: they belong to an airport that this file does not hold"},
      {run.airportWaypointList.size() + (indexPassRan ? 0 : skipped.waypoints),
       "waypoints not written: they belong to an airport that this file does not hold"},
      {run.objectList.size(),
       "taxiway sign groups not written: no airport's taxiway points surround them"},
      {run.airportSummaryList.size(),
       "airport summaries not written: they belong to an airport that this file does not hold"},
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
  uint32_t count = file.U32(BglHeader::kSectionCount);
  for (uint32_t i = 0; i < count; ++i) {
    // The index is widened before the multiplication, so a large count cannot wrap in 32 bits
    // where size_t is wider. With a 56-byte header and 20-byte entries, entry 2 starts at 56 + 2 *
    // 20 = 96.
    std::optional<ByteView> e = file.Sub(
        BglHeader::kLength + static_cast<size_t>(i) * SectionEntry::kLength, SectionEntry::kLength);
    if (!e) break;  // the driver has checked the table; this is only a guard
    SectionEntry entry;
    entry.type = e->U32(SectionEntry::kType);
    entry.subsectionCount = e->U32(SectionEntry::kSubsectionCount);
    entry.subsectionOffset = e->U32(SectionEntry::kSubsectionOffset);
    entry.sectionSize = e->U32(SectionEntry::kSectionSize);
    // A type without a row is passed over silently. If a type occurs twice, the later entry's
    // handler takes the slot.
    for (const SectionType& t : kSectionTypeTable) {
      if (t.type != entry.type) continue;
      handlers.*t.slot = t.create(run, entry);
      if (!t.message.empty()) run.console.Progress(t.message);
      // Also set for types without a message, so a file holding just a name list does not get the
      // warning below.
      known = true;
      break;
    }
  }
  if (!known)
    run.console.Out("Warning: no section of this file can be disassembled by this program");
  return handlers;
}

void RunSectionHandlers(CRunContext& run, CSectionHandlers& h) {
  CConsole& console = run.console;
  bool indexPassRan = false;
  // Objects go before airports, because the sign groups left in objectList are matched against the
  // airports' taxiway points.
  if (h.object) {
    console.Progress("Disassembling object section ...");
    h.object->ProcessSection();
  }
  if (h.airport) {
    console.Progress("Disassembling airport section ...");
    if (h.nameList) {
      h.nameList->ProcessSection();
      if (h.airportSummary) h.airportSummary->ProcessSection();
      // These sections run twice: first as an index pass, so that their records are listed when
      // the airport section looks for its own, and later to write the rest.
      for (CBglSection* index : {h.navaid.get(), h.waypoint.get(), h.ndb.get()}) {
        if (!index) continue;
        index->m_bIndexPass = true;
        index->ProcessSection();
      }
      h.airport->ProcessSection();
      // Set even if none of the three sections exists; nothing can have been skipped then.
      indexPassRan = true;
    } else {
      // Only the airport section is given up; the sections below are still written.
      console.Err("Error: airport record without namelist cannot be disassembled");
    }
  }
  if (h.navaid) {
    // The same handler may have just run as an index, so the flag must be cleared or this pass
    // would index again instead of writing.
    h.navaid->m_bIndexPass = false;
    console.Progress("Disassembling VOR section ...");
    h.navaid->ProcessSection();
  }
  if (h.ndb) {
    h.ndb->m_bIndexPass = false;
    console.Progress("Disassembling NDB section ...");
    h.ndb->ProcessSection();
  }
  if (h.marker) {
    console.Progress("Disassembling marker section ...");
    h.marker->ProcessSection();
  }
  if (h.waypoint) {
    h.waypoint->m_bIndexPass = false;
    console.Progress("Disassembling waypoint section ...");
    h.waypoint->ProcessSection();
  }
  if (h.boundary) {
    console.Progress("Disassembling boundary section ...");
    h.boundary->ProcessSection();
  }
  if (h.geopol) {
    console.Progress("Disassembling geopol section ...");
    h.geopol->ProcessSection();
  }
  if (h.model) {
    console.Progress("Disassembling model section ...");
    h.model->ProcessSection();
  }
  if (h.exclusion) {
    console.Progress("Disassembling exclude section ...");
    h.exclusion->ProcessSection();
  }
  // Comes last, since the output passes above still add to the skipped counts when no index pass
  // ran.
  ReportUnwritten(run, indexPassRan);
}

}  // namespace morvane
