// What a run writes when asked for only part of the file: some kinds of
// top-level elements (--only) and, of the airports, only those of some
// identifiers (--airport). Everything is still walked as in a full run, so
// that what an element takes from the other sections is the same; what is
// not written is not formatted.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "output/console.h"
#include "output/xml_output.h"

namespace morvane {

// The kinds of top-level elements, one bit each.
enum ElementKind : unsigned {
  kAirportElements = 1u << 0,
  kNavaidElements = 1u << 1,  // what the VOR/DME, NDB and marker sections write themselves
  kWaypointElements = 1u << 2,
  kObjectElements = 1u << 3,
  kModelElements = 1u << 4,
  kBoundaryElements = 1u << 5,  // airspace boundaries and geopol lines
  kExclusionElements = 1u << 6,
};
inline constexpr unsigned kAllElements = (1u << 7) - 1;

// Adds the kinds of a comma-separated list ("airports,navaids") to
// `kinds`. False, with the word that is not a kind in `bad`, when one is
// not.
bool ParseElementKinds(std::string_view list, unsigned& kinds, std::string& bad);

// Adds the identifiers of a comma-separated list to `idents`, in order;
// empty items are passed over.
void AddAirportIdents(std::string_view list, std::vector<std::string>& idents);

class CWriteFilter {
 public:
  // `kinds` 0: every kind; airport identifiers imply the airports.
  CWriteFilter(unsigned kinds, std::vector<std::string> airports);

  // True when the run writes everything: the filter changes nothing.
  bool All() const { return kinds_ == kAllElements && airports_.empty(); }
  bool Writes(unsigned kind) const { return (kinds_ & kind) != 0; }
  // The section of this type writes elements of a kind that is written.
  bool WritesSection(uint32_t type) const;
  bool ChoosesAirports() const { return !airports_.empty(); }
  // Whether the airport of this decoded identifier is written (compared
  // without regard to case).
  bool WritesAirport(std::string_view ident) const;
  // An airport of this identifier has been written. Called from the
  // threads that format pieces of the airport section.
  void NoteWritten(std::string_view ident);
  // The identifiers asked for, as typed, that no airport written had.
  std::vector<std::string> Missing() const;
  bool AnyWritten() const;

 private:
  // The index of the identifier asked for, or npos.
  size_t Find(std::string_view ident) const;

  unsigned kinds_;
  std::vector<std::string> airports_;
  mutable std::mutex mutex_;
  std::vector<bool> written_;
};

// While it lives, and when `on`, the document and the console drop what
// they are given: the rows are not formatted, the lines neither printed nor
// counted.
class CMutedScope {
 public:
  CMutedScope(CXmlOutput& out, CConsole& console, bool on)
      : out_(out), console_(console), outWas_(out.Muted()), consoleWas_(console.Muted()) {
    if (!on) return;
    out.SetMuted(true);
    console.SetMuted(true);
  }
  ~CMutedScope() {
    out_.SetMuted(outWas_);
    console_.SetMuted(consoleWas_);
  }
  CMutedScope(const CMutedScope&) = delete;
  CMutedScope& operator=(const CMutedScope&) = delete;

 private:
  CXmlOutput& out_;
  CConsole& console_;
  bool outWas_;
  bool consoleWas_;
};

}  // namespace morvane
