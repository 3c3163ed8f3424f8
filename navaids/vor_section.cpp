/*
 * Handles VOR, DME and ILS stations in two passes over the same records. When `m_bIndexPass` is
 * set, ProcessSubsection adds ILS records to `m_run.ilsList` and passes over the others; otherwise
 * it writes VORs at once through WriteVor and only counts the ILS ones. WriteIls writes one entry
 * of that list as a nested element, so the index pass has to come first. Both writers gather the
 * sub-records with ReadStationParts before they write anything.
 */
#include "navaids/vor_section.h"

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
#include "decode/value_names.h"

namespace morvane {

HandlerPtr NewNavaidSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CNavaidSection>(run, entry);
}

namespace {

// A VOR, DME or ILS station (record id 0x13).
struct VorIlsRecord : Layout<56> {
  static constexpr uint16_t kId = 0x13;
  static constexpr Field<uint8_t> kType{6};  // 4: ILS, else the VOR class
  static constexpr Field<uint8_t> kFlags{7};
  static constexpr Field<uint32_t> kLon{8};         // raw
  static constexpr Field<uint32_t> kLat{12};        // raw
  static constexpr Field<int32_t> kAltitude{16};    // millimetres
  static constexpr Field<uint32_t> kFrequency{20};  // hertz
  static constexpr Field<float> kRange{24};         // metres (ILS only)
  static constexpr Field<float> kMagvar{28};        // degrees
  static constexpr Field<uint32_t> kIdent{32};      // identifier field
  // One word holds both: 0x1805 is region 5 (the low 11 bits) and airport 3 (the value shifted
  // right by 11).
  static constexpr Field<uint32_t> kRegion{36};     // region bits 0-10, airport bits 11-31
  static constexpr Field<float> kHeading{48};       // ILS only
  static constexpr Field<float> kWidth{52};         // ILS only
  // A VOR's sub-records begin at byte 40, where an ILS still has fixed fields. kHeading at 48 and
  // kWidth at 52 may therefore be read only once the type is known to be ILS.
  static constexpr size_t kVorLength = 40;          // sub-records follow
  static constexpr size_t kIlsLength = kLength;

  static constexpr uint8_t kIlsType = 4;
  static constexpr uint8_t kHasVorSignal = 0x01;
  static constexpr uint8_t kBackCourse = 0x04;
  static constexpr int kAirportShift = 11;
};

// The DME and glide-slope sub-records of a station share their first 24
// bytes; the glide slope adds its pitch.
struct StationPartRecord : Layout<28> {
  static constexpr uint16_t kGlideSlopeId = 0x15;
  static constexpr uint16_t kDmeId = 0x16;
  static constexpr uint16_t kNameId = 0x19;
  static constexpr Field<uint32_t> kLon{8};       // raw
  static constexpr Field<uint32_t> kLat{12};      // raw
  static constexpr Field<int32_t> kAltitude{16};  // millimetres
  static constexpr Field<float> kRange{20};       // metres
  static constexpr Field<float> kPitch{24};       // degrees (glide slope only)
  // kRange ends at byte 24, so a DME of the least length holds all the shared fields, but kPitch
  // starts right behind it and must not be read from a DME.
  static constexpr size_t kDmeLength = 24;
  static constexpr size_t kGlideSlopeLength = kLength;
};

// The field is signed, so a station below sea level keeps its negative altitude: -1500 millimetres
// become -1.5 metres.
double Metres(ByteView r, Field<int32_t> millimetres) {
  return static_cast<double>(r.Get(millimetres)) * kMetresPerMillimetre;
}
double NauticalMiles(ByteView r, Field<float> metres) {
  return static_cast<double>(r.Get(metres)) * kNauticalMilesPerMetre;
}
double Megahertz(ByteView r, Field<uint32_t> hertz) {
  return static_cast<double>(r.Get(hertz)) * kMegahertzPerHertz;
}

// What a station's sub-records hold; when an id occurs more than once the
// last one counts.
struct StationParts {
  // Stays empty when the station has no name sub-record; the writers then write the name attribute
  // from an empty text.
  std::string_view name;
  std::optional<ByteView> dme;
  std::optional<ByteView> glideSlope;
};

// Walks the sub-records of a station. A VOR knows names and DMEs and
// reports anything else; an ILS also knows its glide slope and passes over
// anything else in silence. A part too short for its layout ends the walk.
StationParts ReadStationParts(CConsole& console, ByteView subrecords, bool ils) {
  StationParts parts;
  auto keep = [&](std::optional<ByteView>& slot, ByteView sub, size_t length,
                  std::string_view what) {
    // Checked before the part is stored, so the writers can read its fixed offsets without a test
    // of their own. A short part is reported and leaves the slot as it was, empty or holding an
    // earlier part.
    if (sub.size() < length) {
      ReportBadSize(console, what, sub.FileOffset(), static_cast<uint32_t>(sub.size()));
      return false;
    }
    slot = sub;
    return true;
  };
  WalkRecords(console, subrecords, ils ? "ILS sub-record" : "VOR sub-record",
              ils ? "ILS record" : "VOR record", RecordHeader::kLength,
              [&](uint16_t id, ByteView sub) {
                switch (id) {
                  case StationPartRecord::kNameId:
                    parts.name = NameFromRecord(sub);
                    return true;
                  case StationPartRecord::kDmeId:
                    return keep(parts.dme, sub, StationPartRecord::kDmeLength, "DME sub-record");
                  case StationPartRecord::kGlideSlopeId:
                    // In a VOR a glide slope leaves the switch like an unknown id and is reported
                    // below; the walk still goes on.
                    if (ils) {
                      return keep(parts.glideSlope, sub, StationPartRecord::kGlideSlopeLength,
                                  "glide slope sub-record");
                    }
                    break;
                  default:
                    break;
                }
                if (!ils) console.Out("Internal Error: unknown subrecord in VOR");
                return true;
              });
  return parts;
}

}  // namespace

void CNavaidSection::BeginIndexPass() {
  // Sized with the ILS length because only ILS records enter the list, although the section's
  // bytes may also hold VORs.
  m_run.ilsList.ReserveFor(SectionBytes(), VorIlsRecord::kIlsLength);
}

void CNavaidSection::ProcessSubsection(uint32_t, uint32_t count, ByteView data) {
  using R = VorIlsRecord;
  uint32_t seen = 0;
  auto check = [&](uint16_t id, ByteView at) {
    // Counts illegal records too, and warns for a record past `count` without refusing it. Both
    // passes run this check, so the same warning can appear twice.
    if (++seen > count) console.Out("Warning: more records in Navaid section than expected");
    if (id != R::kId) {
      console.Out(fmt::format(FMT_COMPILE("Error: ilegal record in navaid section at {:>16X}"),
                              at.FileOffset()));
      return HeaderCheck{false};
    }
    // The type decides how much of the record has to be there: a type 4 record needs 56 bytes, one
    // of another type just 40.
    bool ils = at.Get(R::kType) == R::kIlsType;
    return ils ? HeaderCheck{true, R::kIlsLength, "ILS record"}
               : HeaderCheck{true, R::kVorLength, "VOR record"};
  };
  WalkCheckedRecords(
      console, data, "VOR/ILS record", "subsection", check, [&](uint16_t, ByteView record) {
        bool ils = record.Get(R::kType) == R::kIlsType;
        if (m_bIndexPass) {
          // An ILS is listed even when the shift leaves airport 0. The record goes along with the
          // two identifiers, because WriteIls reads the other fields from it.
          if (ils) {
            m_run.ilsList.Add(CIlsListEntry(
                IdentToString(record.Get(R::kIdent)),
                IdentToStringRaw(record.Get(R::kRegion) >> R::kAirportShift), record));
          }
        } else if (!ils) {
          WriteVor(record);
        } else {
          ++m_run.skipped.ils;
        }
        return true;
      });
}

void CNavaidSection::WriteVor(ByteView r) {
  using R = VorIlsRecord;
  using P = StationPartRecord;
  // Read before anything is written: the name and the dme attribute stand in the start tag, ahead
  // of the nested Dme element. The `false` makes a glide slope count as unknown.
  StationParts parts = ReadStationParts(console, r.From(R::kVorLength), false);
  // One flag bit feeds two opposite attributes below: with 0x01 set, nav is TRUE and dmeOnly is
  // FALSE. Whether a DME sub-record exists plays no part in either.
  bool signal = (r.Get(R::kFlags) & R::kHasVorSignal) != 0;

  xmlOut.Write("<Vor\r\n");
  xmlOut.Row(FMT_COMPILE("  lat=\"{}\"\r\n"), LatAt(r.Get(R::kLat)));
  xmlOut.Row(FMT_COMPILE("  lon=\"{}\"\r\n"), LonAt(r.Get(R::kLon)));
  xmlOut.Row(FMT_COMPILE("  alt=\"{}M\"\r\n"), Fixed<2>(Metres(r, R::kAltitude)));
  std::optional<std::string_view> type = VorTypeName(r.Get(R::kType));
  if (!type) {
    // One line on standard error, and the run goes on at once: a run that
    // stopped here for a key, without a prompt, would look hung.
    console.Err("Error: unknown VOR Type");
  }
  // With an unknown type the attribute is written empty and the rest of the element follows as
  // usual.
  xmlOut.Row(FMT_COMPILE("  type=\"{}\"\r\n"), type.value_or(""));
  xmlOut.Row(FMT_COMPILE("  frequency=\"{}\"\r\n"), Fixed<3>(Megahertz(r, R::kFrequency)));
  xmlOut.Row(FMT_COMPILE("  magvar=\"{}\"\r\n"), Fixed<2>(r.Get(R::kMagvar)));
  xmlOut.Row(FMT_COMPILE("  region=\"{}\"\r\n"), RegionAt(r.Get(R::kRegion) & kRegionMask));
  xmlOut.Row(FMT_COMPILE("  ident=\"{}\"\r\n"), IdentAt(r.Get(R::kIdent)));
  xmlOut.Row(FMT_COMPILE("  name=\"{}\"\r\n"), Text{parts.name});
  xmlOut.Row(FMT_COMPILE("  nav=\"{}\"\r\n"), TrueFalse(signal));
  xmlOut.Row(FMT_COMPILE("  dmeOnly=\"{}\"\r\n"), TrueFalse(!signal));
  if (!parts.dme) {
    xmlOut.Write("  dme=\"FALSE\">\r\n");
    xmlOut.Write("</Vor>\r\n");
    return;
  }
  ByteView dme = *parts.dme;
  xmlOut.Write("  dme=\"TRUE\">\r\n");
  xmlOut.Write("  <Dme\r\n");
  xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n"), LatAt(dme.Get(P::kLat)));
  xmlOut.Row(FMT_COMPILE("    lon=\"{}\"\r\n"), LonAt(dme.Get(P::kLon)));
  xmlOut.Row(FMT_COMPILE("    alt=\"{}\"\r\n"), Fixed<3>(Metres(dme, P::kAltitude)));
  xmlOut.Row(FMT_COMPILE("    range=\"{}N\" />\r\n"), Fixed<2>(NauticalMiles(dme, P::kRange)));
  xmlOut.Write("</Vor>\r\n\r\n");
}

void WriteIls(CRunContext& run, const CIlsListEntry& ils, int end) {
  using R = VorIlsRecord;
  using P = StationPartRecord;
  CXmlOutput& xmlOut = run.xmlOut;
  ByteView r = ils.m_pRecord;
  // An ILS has its sub-records after 56 bytes, not 40; starting at 40 would take the heading and
  // width bytes for sub-records.
  StationParts parts = ReadStationParts(run.console, r.From(R::kIlsLength), true);
  bool backCourse = (r.Get(R::kFlags) & R::kBackCourse) != 0;

  std::string_view endName = end ? "PRIMARY" : "SECONDARY";
  xmlOut.Row(FMT_COMPILE("    <Ils end=\"{}\" ident=\"{}\"\r\n"), endName, ils.m_strIdent);
  xmlOut.Row(FMT_COMPILE("      lat=\"{}\"\r\n      lon=\"{}\"\r\n"), LatAt(r.Get(R::kLat)),
             LonAt(r.Get(R::kLon)));
  xmlOut.Row(FMT_COMPILE("      alt=\"{}M\"\r\n"), Fixed<2>(Metres(r, R::kAltitude)));
  xmlOut.Row(FMT_COMPILE("      frequency=\"{}\"\r\n"), Fixed<3>(Megahertz(r, R::kFrequency)));
  xmlOut.Row(FMT_COMPILE("      range=\"{}N\"\r\n"), Fixed<1>(NauticalMiles(r, R::kRange)));
  xmlOut.Row(FMT_COMPILE("      magvar=\"{}\"\r\n"), Fixed<2>(r.Get(R::kMagvar)));
  xmlOut.Row(FMT_COMPILE("      backCourse=\"{}\"\r\n"), TrueFalse(backCourse));
  xmlOut.Row(FMT_COMPILE("      heading=\"{}\"\r\n"), Fixed<2>(r.Get(R::kHeading)));
  xmlOut.Row(FMT_COMPILE("      width=\"{}\"\r\n"), Fixed<2>(r.Get(R::kWidth)));
  // This row ends the start tag with '>', so attributes have to be written above it and nested
  // elements below.
  xmlOut.Row(FMT_COMPILE("      name=\"{}\">\r\n"), Text{parts.name});
  // Both parts are optional, and the glide slope is written first whatever their order in the
  // record.
  if (parts.glideSlope) {
    ByteView gs = *parts.glideSlope;
    xmlOut.Write("      <GlideSlope\r\n");
    xmlOut.Row(FMT_COMPILE("        lat=\"{}\"\r\n"), LatAt(gs.Get(P::kLat)));
    xmlOut.Row(FMT_COMPILE("        lon=\"{}\"\r\n"), LonAt(gs.Get(P::kLon)));
    xmlOut.Row(FMT_COMPILE("        alt=\"{}M\"\r\n"), Fixed<2>(Metres(gs, P::kAltitude)));
    // Within the part's bytes, because ReadStationParts accepts a glide slope only from 28 bytes
    // on.
    xmlOut.Row(FMT_COMPILE("        pitch=\"{}\"\r\n"), Fixed<2>(gs.Get(P::kPitch)));
    xmlOut.Row(FMT_COMPILE("        range=\"{}N\"/>\r\n"), Fixed<1>(NauticalMiles(gs, P::kRange)));
  }
  if (parts.dme) {
    ByteView dme = *parts.dme;
    xmlOut.Write("      <Dme\r\n");
    xmlOut.Row(FMT_COMPILE("        lat=\"{}\"\r\n"), LatAt(dme.Get(P::kLat)));
    xmlOut.Row(FMT_COMPILE("        lon=\"{}\"\r\n"), LonAt(dme.Get(P::kLon)));
    xmlOut.Row(FMT_COMPILE("        alt=\"{}M\"\r\n"), Fixed<2>(Metres(dme, P::kAltitude)));
    xmlOut.Row(FMT_COMPILE("        range=\"{}N\"/>\r\n"), Fixed<1>(NauticalMiles(dme, P::kRange)));
  }
  xmlOut.Write("    </Ils>\r\n\r\n");
}

}  // namespace morvane
