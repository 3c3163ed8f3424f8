#include "navaids/ndb_section.h"

#include <optional>
#include <string_view>

#include "decode/coords.h"
#include "decode/ident.h"
#include "decode/units.h"
#include "driver/damage.h"
#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewNdbSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CNdbSection>(run, entry);
}

namespace {

struct NdbRecord {
  static constexpr uint16_t kRecordId = 0x17;
  static constexpr size_t kType = 6;         // u16
  static constexpr size_t kFrequency = 8;    // u32, hertz
  static constexpr size_t kLon = 12;         // u32, raw
  static constexpr size_t kLat = 16;         // u32, raw
  static constexpr size_t kAltitude = 20;    // i32, millimetres
  static constexpr size_t kRange = 24;       // f32, metres
  static constexpr size_t kMagvar = 28;      // f32, degrees
  static constexpr size_t kIdent = 32;       // u32, identifier field
  static constexpr size_t kRegion = 36;      // u32: region in bits 0-10, airport in 11-31
  static constexpr size_t kSubrecords = 40;  // first sub-record
  static constexpr size_t kLength = 40;
  static constexpr uint16_t kNameId = 0x19;
};

// The identifier of the airport that owns the NDB; 0 for a stand-alone one.
uint32_t OwningAirport(ByteView record) { return record.U32(NdbRecord::kRegion) >> 11; }

// The lines of one Ndb element. The two forms differ in indentation and in
// the precision of the altitude; an unknown type writes the same two-space
// line in both.
struct NdbForm {
  std::string_view open;
  std::string_view lat;
  std::string_view lon;
  std::string_view alt;
  std::string_view type;
  std::string_view unknownType;
  std::string_view frequency;
  std::string_view range;
  std::string_view magvar;
  std::string_view region;
  std::string_view ident;
  std::string_view name;
};

constexpr NdbForm kTopLevelNdb = {
    "<Ndb\n",
    "  lat=\"%s\"\n",
    "  lon=\"%s\"\n",
    "  alt=\"%.4fM\"\n",
    "  type=\"%s\"\n",
    "  type=\"\"\n",
    "  frequency=\"%.3f\"\n",
    "  range=\"%.1fN\"\n",
    "  magvar=\"%.2f\"\n",
    "  region=\"%s\"\n",
    "  ident=\"%s\"\n",
    "  name=\"%s\"/>\n\n",
};

constexpr NdbForm kAirportNdb = {
    "  <Ndb\n",
    "    lat=\"%s\"\n",
    "    lon=\"%s\"\n",
    "    alt=\"%.2fM\"\n",
    "    type=\"%s\"\n",
    "  type=\"\"\n",
    "    frequency=\"%.3f\"\n",
    "    range=\"%.1fN\"\n",
    "    magvar=\"%.2f\"\n",
    "    region=\"%s\"\n",
    "    ident=\"%s\"\n",
    "    name=\"%s\"/>\n\n",
};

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

void WriteNdb(CXmlOutput& xmlOut, ByteView record, std::string_view name, const NdbForm& form) {
  uint16_t type = record.U16(NdbRecord::kType);
  uint32_t region = record.U32(NdbRecord::kRegion);

  xmlOut.WriteString(form.open);
  xmlOut.Format(form.lat, LatToString(record.U32(NdbRecord::kLat)));
  xmlOut.Format(form.lon, LonToString(record.U32(NdbRecord::kLon)));
  xmlOut.Format(form.alt, record.I32(NdbRecord::kAltitude) * kMetresPerMillimetre);
  if (type < std::size(kNdbTypeNames)) {
    xmlOut.Format(form.type, kNdbTypeNames[type]);
  } else {
    xmlOut.WriteString(form.unknownType);
  }
  xmlOut.Format(form.frequency, record.U32(NdbRecord::kFrequency) * kKilohertzPerHertz);
  xmlOut.Format(form.range,
                static_cast<double>(record.F32(NdbRecord::kRange)) * kNauticalMilesPerMetre);
  xmlOut.Format(form.magvar, static_cast<double>(record.F32(NdbRecord::kMagvar)));
  xmlOut.Format(form.region, RegionToString(region & 0x7FF));
  xmlOut.Format(form.ident, IdentToString(record.U32(NdbRecord::kIdent)));
  xmlOut.Format(form.name, Text{name});
}

}  // namespace

// Both passes walk the same records and report the same damage.
void CNdbSection::ProcessSubsection(uint32_t, uint32_t count, ByteView data) {
  uint32_t seen = 0;
  auto check = [&](uint16_t id, ByteView at) {
    if (++seen > count) console.Out("Warning: more records in NDB section than expected");
    if (id != NdbRecord::kRecordId) {
      console.OutF("Error: ilegal record in NDB section at %16X", at.FileOffset());
      return HeaderCheck{false};
    }
    return HeaderCheck{true, NdbRecord::kLength};
  };
  WalkCheckedRecords(console, data, "NDB record", "subsection", check,
                     [&](uint16_t, ByteView record) {
                       uint32_t airport = OwningAirport(record);
                       if (m_bIndexPass) {
                         if (airport != 0) {
                           auto entry = std::make_unique<CNdbListEntry>();
                           entry->m_strAirport = IdentToStringRaw(airport);
                           entry->m_pRecord = record;
                           m_run.airportNdbList.push_back(std::move(entry));
                         }
                       } else if (airport == 0) {
                         WriteNdb(xmlOut, record, NdbName(console, record), kTopLevelNdb);
                       } else {
                         ++m_run.skipped.ndbs;
                       }
                       return true;
                     });
}

void CNdbListEntry::WriteAirportNdb(CRunContext& run) {
  m_strName = NdbName(run.console, m_pRecord);
  WriteNdb(run.xmlOut, m_pRecord, m_strName, kAirportNdb);
}

}  // namespace morvane
