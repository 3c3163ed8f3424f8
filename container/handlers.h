// Constructors of the section handlers, one per known section type. Each is
// defined beside its handler class in the handler's subsystem folder.
#pragma once

#include <memory>

#include "container/bgl_section.h"

namespace morvane {

using HandlerPtr = std::unique_ptr<CBglSection>;

// Each function here has the signature of CBglSection::NewHandler, so it can be kept in m_create;
// NewLike then calls it again with another run context and the same section entry, possibly to
// work on another thread, and the caller owns the handler it gets.
HandlerPtr NewAirportSection(CRunContext& run, const SectionEntry& entry);         // 3
HandlerPtr NewNavaidSection(CRunContext& run, const SectionEntry& entry);          // 19
HandlerPtr NewNdbSection(CRunContext& run, const SectionEntry& entry);             // 23
HandlerPtr NewMarkerSection(CRunContext& run, const SectionEntry& entry);          // 24
// Types 32 and 35 have groups of blocks in place of the plain subsection table, so
// ProcessSubsection gets 0 for both id and count.
HandlerPtr NewBoundarySection(CRunContext& run, const SectionEntry& entry);        // 32
HandlerPtr NewWaypointSection(CRunContext& run, const SectionEntry& entry);        // 34
HandlerPtr NewGeopolSection(CRunContext& run, const SectionEntry& entry);          // 35
HandlerPtr NewObjectSection(CRunContext& run, const SectionEntry& entry);          // 37
HandlerPtr NewNameListSection(CRunContext& run, const SectionEntry& entry);        // 39
HandlerPtr NewModelSection(CRunContext& run, const SectionEntry& entry);           // 43
HandlerPtr NewAirportSummarySection(CRunContext& run, const SectionEntry& entry);  // 44
HandlerPtr NewExclusionSection(CRunContext& run, const SectionEntry& entry);       // 46

}  // namespace morvane
