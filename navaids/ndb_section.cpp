#include "navaids/ndb_section.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "bytes/damage.h"
#include "container/handlers.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/ident.h"
#include "decode/text.h"
#include "decode/units.h"

namespace morvane {

HandlerPtr NewNdbSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CNdbSection>(run, entry);
}

namespace {

struct NdbRecord : Layout<40> {
  static constexpr uint16_t kRecordId = 0x17;
  static constexpr Field<uint16_t> kType{6};
  static constexpr Field<uint32_t> kFrequency{8};  // hertz
  static constexpr Field<uint32_t> kLon{12};       // raw
  static constexpr Field<uint32_t> kLat{16};       // raw
  static constexpr Field<int32_t> kAltitude{20};   // millimetres
  static constexpr Field<float> kRange{24};        // metres
  static constexpr Field<float> kMagvar{28};       // degrees
  static constexpr Field<uint32_t> kIdent{32};     // identifier field
  static constexpr Field<uint32_t> kRegion{36};    // region in bits 0-10, airport in 11-31
  static constexpr size_t kSubrecords = kLength;   // first sub-record
  static constexpr uint16_t kNameId = 0x19;
};

// The identifier of the airport that owns the NDB; 0 for a stand-alone one.
uint32_t OwningAirport(ByteView record) { return record.Get(NdbRecord::kRegion) >> 11; }

// Where an Ndb element stands: at top level, or inside its airport, one
// level deeper and with two decimals of the altitude instead of four.
enum class NdbPlace { kTopLevel, kAirport };

constexpr std::string_view kNdbTypeNames[] = {"COMPASS_POINT", "MH", "H", "HH"};

// The NDB's name: the last name sub-record counts. Other sub-records are
// reported and skipped; a damaged one ends the walk with what was found.
std::string_view NdbName(CConsole& console, ByteView record) {
  std::string_view name;
  WalkRecords(console, record.From(NdbRecord::kSubrecords), "NDB sub-record", "NDB record",
              RecordHeader::kLength, [&](uint16_t id, ByteView sub) {
                if (id == NdbRecord::kNameId) {
                  name = NameFromRecord(sub);
                } else {
                  console.Out("Error: unknown subrecord in NDB");
                }
                return true;
              });
  return name;
}

// The element's attributes are indented by `in`; an unknown type writes the
// same two-space line in both places.
void WriteNdb(CXmlOutput& xmlOut, ByteView record, std::string_view name, NdbPlace place) {
  uint16_t type = record.Get(NdbRecord::kType);
  uint32_t region = record.Get(NdbRecord::kRegion);
  double altitude = record.Get(NdbRecord::kAltitude) * kMetresPerMillimetre;
  const bool atAirport = place == NdbPlace::kAirport;
  const std::string_view in = atAirport ? "    " : "  ";

  xmlOut.Write(atAirport ? Literal("  <Ndb\r\n") : Literal("<Ndb\r\n"));
  xmlOut.Row(FMT_COMPILE("{}lat=\"{}\"\r\n"), in, LatAt(record.Get(NdbRecord::kLat)));
  xmlOut.Row(FMT_COMPILE("{}lon=\"{}\"\r\n"), in, LonAt(record.Get(NdbRecord::kLon)));
  if (atAirport) {
    xmlOut.Row(FMT_COMPILE("{}alt=\"{}M\"\r\n"), in, Fixed<2>(altitude));
  } else {
    xmlOut.Row(FMT_COMPILE("{}alt=\"{}M\"\r\n"), in, Fixed<4>(altitude));
  }
  if (type < std::size(kNdbTypeNames)) {
    xmlOut.Row(FMT_COMPILE("{}type=\"{}\"\r\n"), in, kNdbTypeNames[type]);
  } else {
    xmlOut.Write("  type=\"\"\r\n");
  }
  xmlOut.Row(FMT_COMPILE("{}frequency=\"{}\"\r\n"), in,
             Fixed<3>(record.Get(NdbRecord::kFrequency) * kKilohertzPerHertz));
  xmlOut.Row(FMT_COMPILE("{}range=\"{}N\"\r\n"), in,
             Fixed<1>(static_cast<double>(record.Get(NdbRecord::kRange)) * kNauticalMilesPerMetre));
  xmlOut.Row(FMT_COMPILE("{}magvar=\"{}\"\r\n"), in, Fixed<2>(record.Get(NdbRecord::kMagvar)));
  xmlOut.Row(FMT_COMPILE("{}region=\"{}\"\r\n"), in, RegionAt(region & kRegionMask));
  xmlOut.Row(FMT_COMPILE("{}ident=\"{}\"\r\n"), in, IdentAt(record.Get(NdbRecord::kIdent)));
  xmlOut.Row(FMT_COMPILE("{}name=\"{}\"/>\r\n\r\n"), in, Text{name});
}

}  // namespace

void CNdbSection::BeginIndexPass() {
  m_run.airportNdbList.ReserveFor(SectionBytes(), NdbRecord::kLength);
}

// Both passes walk the same records and report the same damage.
void CNdbSection::ProcessSubsection(uint32_t, uint32_t count, ByteView data) {
  uint32_t seen = 0;
  auto check = [&](uint16_t id, ByteView at) {
    if (++seen > count) console.Out("Warning: more records in NDB section than expected");
    if (id != NdbRecord::kRecordId) {
      console.Out(fmt::format(FMT_COMPILE("Error: ilegal record in NDB section at {:>16X}"),
                              at.FileOffset()));
      return HeaderCheck{false};
    }
    return HeaderCheck{true, NdbRecord::kLength};
  };
  WalkCheckedRecords(
      console, data, "NDB record", "subsection", check, [&](uint16_t, ByteView record) {
        uint32_t airport = OwningAirport(record);
        if (m_bIndexPass) {
          if (airport != 0) {
            m_run.airportNdbList.Add(CNdbListEntry{IdentToStringRaw(airport), record});
          }
        } else if (airport == 0) {
          WriteNdb(xmlOut, record, NdbName(console, record), NdbPlace::kTopLevel);
        } else {
          ++m_run.skipped.ndbs;
        }
        return true;
      });
}

void WriteAirportNdb(CRunContext& run, const CNdbListEntry& ndb) {
  WriteNdb(run.xmlOut, ndb.m_pRecord, NdbName(run.console, ndb.m_pRecord), NdbPlace::kAirport);
}

}  // namespace morvane
