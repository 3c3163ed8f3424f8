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
struct VorIlsRecord {
  static constexpr uint16_t kId = 0x13;
  static constexpr size_t kType = 6;        // u8, 4: ILS, else the VOR class
  static constexpr size_t kFlags = 7;       // u8
  static constexpr size_t kLon = 8;         // u32, raw
  static constexpr size_t kLat = 12;        // u32, raw
  static constexpr size_t kAltitude = 16;   // i32, millimetres
  static constexpr size_t kFrequency = 20;  // u32, hertz
  static constexpr size_t kRange = 24;      // float, metres (ILS only)
  static constexpr size_t kMagvar = 28;     // float, degrees
  static constexpr size_t kIdent = 32;      // u32, identifier field
  static constexpr size_t kRegion = 36;     // u32, region bits 0-10, airport bits 11-31
  static constexpr size_t kHeading = 48;    // float (ILS only)
  static constexpr size_t kWidth = 52;      // float (ILS only)
  static constexpr size_t kVorLength = 40;  // sub-records follow
  static constexpr size_t kIlsLength = 56;

  static constexpr uint8_t kIlsType = 4;
  static constexpr uint8_t kHasVorSignal = 0x01;
  static constexpr uint8_t kBackCourse = 0x04;
  static constexpr int kAirportShift = 11;
};

// The DME and glide-slope sub-records of a station share their first 24
// bytes; the glide slope adds its pitch.
struct StationPartRecord {
  static constexpr uint16_t kGlideSlopeId = 0x15;
  static constexpr uint16_t kDmeId = 0x16;
  static constexpr uint16_t kNameId = 0x19;
  static constexpr size_t kLon = 8;        // u32, raw
  static constexpr size_t kLat = 12;       // u32, raw
  static constexpr size_t kAltitude = 16;  // i32, millimetres
  static constexpr size_t kRange = 20;     // float, metres
  static constexpr size_t kPitch = 24;     // float, degrees (glide slope only)
  static constexpr size_t kDmeLength = 24;
  static constexpr size_t kGlideSlopeLength = 28;
};

double Metres(ByteView r, size_t at) {
  return static_cast<double>(r.I32(at)) * kMetresPerMillimetre;
}
double NauticalMiles(ByteView r, size_t at) {
  return static_cast<double>(r.F32(at)) * kNauticalMilesPerMetre;
}
double Megahertz(ByteView r, size_t at) {
  return static_cast<double>(r.U32(at)) * kMegahertzPerHertz;
}

// What a station's sub-records hold; when an id occurs more than once the
// last one counts.
struct StationParts {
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

void CNavaidSection::ProcessSubsection(uint32_t, uint32_t count, ByteView data) {
  using R = VorIlsRecord;
  uint32_t seen = 0;
  auto check = [&](uint16_t id, ByteView at) {
    if (++seen > count) console.Out("Warning: more records in Navaid section than expected");
    if (id != R::kId) {
      console.Out(fmt::format(FMT_COMPILE("Error: ilegal record in navaid section at {:>16X}"),
                              at.FileOffset()));
      return HeaderCheck{false};
    }
    bool ils = at.U8(R::kType) == R::kIlsType;
    return ils ? HeaderCheck{true, R::kIlsLength, "ILS record"}
               : HeaderCheck{true, R::kVorLength, "VOR record"};
  };
  WalkCheckedRecords(
      console, data, "VOR/ILS record", "subsection", check, [&](uint16_t, ByteView record) {
        bool ils = record.U8(R::kType) == R::kIlsType;
        if (m_bIndexPass) {
          if (ils) {
            m_run.ilsList.Add(CIlsListEntry(
                IdentToString(record.U32(R::kIdent)),
                IdentToStringRaw(record.U32(R::kRegion) >> R::kAirportShift), record));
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
  StationParts parts = ReadStationParts(console, r.From(R::kVorLength), false);
  bool signal = (r.U8(R::kFlags) & R::kHasVorSignal) != 0;

  xmlOut.Write("<Vor\r\n");
  xmlOut.Row(FMT_COMPILE("  lat=\"{}\"\r\n"), LatAt(r.U32(R::kLat)));
  xmlOut.Row(FMT_COMPILE("  lon=\"{}\"\r\n"), LonAt(r.U32(R::kLon)));
  xmlOut.Row(FMT_COMPILE("  alt=\"{}M\"\r\n"), Fixed<2>(Metres(r, R::kAltitude)));
  std::optional<std::string_view> type = VorTypeName(r.U8(R::kType));
  if (!type) {
    // One line on standard error, and the run goes on at once: a run that
    // stopped here for a key, without a prompt, would look hung.
    console.Err("Error: unknown VOR Type");
  }
  xmlOut.Row(FMT_COMPILE("  type=\"{}\"\r\n"), type.value_or(""));
  xmlOut.Row(FMT_COMPILE("  frequency=\"{}\"\r\n"), Fixed<3>(Megahertz(r, R::kFrequency)));
  xmlOut.Row(FMT_COMPILE("  magvar=\"{}\"\r\n"), Fixed<2>(r.F32(R::kMagvar)));
  xmlOut.Row(FMT_COMPILE("  region=\"{}\"\r\n"), RegionAt(r.U32(R::kRegion) & kRegionMask));
  xmlOut.Row(FMT_COMPILE("  ident=\"{}\"\r\n"), IdentAt(r.U32(R::kIdent)));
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
  xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n"), LatAt(dme.U32(P::kLat)));
  xmlOut.Row(FMT_COMPILE("    lon=\"{}\"\r\n"), LonAt(dme.U32(P::kLon)));
  xmlOut.Row(FMT_COMPILE("    alt=\"{}\"\r\n"), Fixed<3>(Metres(dme, P::kAltitude)));
  xmlOut.Row(FMT_COMPILE("    range=\"{}N\" />\r\n"), Fixed<2>(NauticalMiles(dme, P::kRange)));
  xmlOut.Write("</Vor>\r\n\r\n");
}

void WriteIls(CRunContext& run, const CIlsListEntry& ils, int end) {
  using R = VorIlsRecord;
  using P = StationPartRecord;
  CXmlOutput& xmlOut = run.xmlOut;
  ByteView r = ils.m_pRecord;
  StationParts parts = ReadStationParts(run.console, r.From(R::kIlsLength), true);
  bool backCourse = (r.U8(R::kFlags) & R::kBackCourse) != 0;

  std::string_view endName = end ? "PRIMARY" : "SECONDARY";
  xmlOut.Row(FMT_COMPILE("    <Ils end=\"{}\" ident=\"{}\"\r\n"), endName, ils.m_strIdent);
  xmlOut.Row(FMT_COMPILE("      lat=\"{}\"\r\n      lon=\"{}\"\r\n"), LatAt(r.U32(R::kLat)),
             LonAt(r.U32(R::kLon)));
  xmlOut.Row(FMT_COMPILE("      alt=\"{}M\"\r\n"), Fixed<2>(Metres(r, R::kAltitude)));
  xmlOut.Row(FMT_COMPILE("      frequency=\"{}\"\r\n"), Fixed<3>(Megahertz(r, R::kFrequency)));
  xmlOut.Row(FMT_COMPILE("      range=\"{}N\"\r\n"), Fixed<1>(NauticalMiles(r, R::kRange)));
  xmlOut.Row(FMT_COMPILE("      magvar=\"{}\"\r\n"), Fixed<2>(r.F32(R::kMagvar)));
  xmlOut.Row(FMT_COMPILE("      backCourse=\"{}\"\r\n"), TrueFalse(backCourse));
  xmlOut.Row(FMT_COMPILE("      heading=\"{}\"\r\n"), Fixed<2>(r.F32(R::kHeading)));
  xmlOut.Row(FMT_COMPILE("      width=\"{}\"\r\n"), Fixed<2>(r.F32(R::kWidth)));
  xmlOut.Row(FMT_COMPILE("      name=\"{}\">\r\n"), Text{parts.name});
  if (parts.glideSlope) {
    ByteView gs = *parts.glideSlope;
    xmlOut.Write("      <GlideSlope\r\n");
    xmlOut.Row(FMT_COMPILE("        lat=\"{}\"\r\n"), LatAt(gs.U32(P::kLat)));
    xmlOut.Row(FMT_COMPILE("        lon=\"{}\"\r\n"), LonAt(gs.U32(P::kLon)));
    xmlOut.Row(FMT_COMPILE("        alt=\"{}M\"\r\n"), Fixed<2>(Metres(gs, P::kAltitude)));
    xmlOut.Row(FMT_COMPILE("        pitch=\"{}\"\r\n"), Fixed<2>(gs.F32(P::kPitch)));
    xmlOut.Row(FMT_COMPILE("        range=\"{}N\"/>\r\n"), Fixed<1>(NauticalMiles(gs, P::kRange)));
  }
  if (parts.dme) {
    ByteView dme = *parts.dme;
    xmlOut.Write("      <Dme\r\n");
    xmlOut.Row(FMT_COMPILE("        lat=\"{}\"\r\n"), LatAt(dme.U32(P::kLat)));
    xmlOut.Row(FMT_COMPILE("        lon=\"{}\"\r\n"), LonAt(dme.U32(P::kLon)));
    xmlOut.Row(FMT_COMPILE("        alt=\"{}M\"\r\n"), Fixed<2>(Metres(dme, P::kAltitude)));
    xmlOut.Row(FMT_COMPILE("        range=\"{}N\"/>\r\n"), Fixed<1>(NauticalMiles(dme, P::kRange)));
  }
  xmlOut.Write("    </Ils>\r\n\r\n");
}

}  // namespace morvane
