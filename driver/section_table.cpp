#include "driver/section_table.h"

#include <string_view>

namespace morvane {

namespace {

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

}  // namespace

CSectionHandlers CreateSectionHandlers(CRunContext& run) {
  CSectionHandlers handlers;
  ByteView file = run.fileData;
  uint32_t count = file.U32(BglHeader::kSectionCount);
  for (uint32_t i = 0; i < count; ++i) {
    std::optional<ByteView> e = file.Sub(
        BglHeader::kLength + static_cast<size_t>(i) * SectionEntry::kLength, SectionEntry::kLength);
    if (!e) break;  // the driver has checked the table; this is only a guard
    SectionEntry entry;
    entry.type = e->U32(SectionEntry::kType);
    entry.subsectionCount = e->U32(SectionEntry::kSubsectionCount);
    entry.subsectionOffset = e->U32(SectionEntry::kSubsectionOffset);
    entry.sectionSize = e->U32(SectionEntry::kSectionSize);
    for (const SectionType& t : kSectionTypeTable) {
      if (t.type != entry.type) continue;
      handlers.*t.slot = t.create(run, entry);
      if (!t.message.empty()) run.console.Out(t.message);
      break;
    }
  }
  return handlers;
}

void RunSectionHandlers(CRunContext& run, CSectionHandlers& h) {
  CConsole& console = run.console;
  if (h.object) {
    console.Out("Disassembling object section ...");
    h.object->ProcessSection();
  }
  if (h.airport) {
    console.Out("Disassembling airport section ...");
    if (h.nameList) {
      h.nameList->ProcessSection();
      if (h.airportSummary) h.airportSummary->ProcessSection();
      for (CBglSection* index : {h.navaid.get(), h.waypoint.get(), h.ndb.get()}) {
        if (!index) continue;
        index->m_bIndexPass = true;
        index->ProcessSection();
      }
      h.airport->ProcessSection();
    } else {
      console.Err("Error: airport record without namelist cannot be disassembled");
    }
  }
  if (h.navaid) {
    h.navaid->m_bIndexPass = false;
    console.Out("Disassembling VOR section ...");
    h.navaid->ProcessSection();
  }
  if (h.ndb) {
    h.ndb->m_bIndexPass = false;
    console.Out("Disassembling NDB section ...");
    h.ndb->ProcessSection();
  }
  if (h.marker) {
    console.Out("Disassembling marker section ...");
    h.marker->ProcessSection();
  }
  if (h.waypoint) {
    h.waypoint->m_bIndexPass = false;
    console.Out("Disassembling waypoint section ...");
    h.waypoint->ProcessSection();
  }
  if (h.boundary) {
    console.Out("Disassembling boundary section ...");
    h.boundary->ProcessSection();
  }
  if (h.geopol) {
    console.Out("Disassembling geopol section ...");
    h.geopol->ProcessSection();
  }
  if (h.model) {
    console.Out("Disassembling model section ...");
    h.model->ProcessSection();
  }
  if (h.exclusion) {
    console.Out("Disassembling exclude section ...");
    h.exclusion->ProcessSection();
  }
}

}  // namespace morvane
