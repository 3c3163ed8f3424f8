#include "navaids/vor_section.h"

#include <optional>
#include <string_view>

#include "decode/coords.h"
#include "decode/ident.h"
#include "decode/units.h"
#include "decode/value_names.h"
#include "driver/damage.h"
#include "driver/handlers.h"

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
  static constexpr uint32_t kRegionMask = 0x7FF;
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
      console.OutF("Error: ilegal record in navaid section at %16X", at.FileOffset());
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
            m_run.ilsList.push_back(std::make_unique<CIlsListEntry>(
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

  xmlOut.WriteString("<Vor\n");
  xmlOut.Format("  lat=\"%s\"\n", LatToString(r.U32(R::kLat)));
  xmlOut.Format("  lon=\"%s\"\n", LonToString(r.U32(R::kLon)));
  xmlOut.Format("  alt=\"%.2fM\"\n", Metres(r, R::kAltitude));
  xmlOut.Format("  type=\"%s\"\n", VorTypeName(r.U8(R::kType), console));
  xmlOut.Format("  frequency=\"%.3f\"\n", Megahertz(r, R::kFrequency));
  xmlOut.Format("  magvar=\"%.2f\"\n", r.F32(R::kMagvar));
  xmlOut.Format("  region=\"%s\"\n", RegionToString(r.U32(R::kRegion) & R::kRegionMask));
  xmlOut.Format("  ident=\"%s\"\n", IdentToString(r.U32(R::kIdent)));
  xmlOut.Format("  name=\"%s\"\n", Text{parts.name});
  xmlOut.WriteString(signal ? "  nav=\"TRUE\"\n" : "  nav=\"FALSE\"\n");
  xmlOut.WriteString(signal ? "  dmeOnly=\"FALSE\"\n" : "  dmeOnly=\"TRUE\"\n");
  if (!parts.dme) {
    xmlOut.WriteString("  dme=\"FALSE\">\n");
    xmlOut.WriteString("</Vor>\n");
    return;
  }
  ByteView dme = *parts.dme;
  xmlOut.WriteString("  dme=\"TRUE\">\n");
  xmlOut.WriteString("  <Dme\n");
  xmlOut.Format("    lat=\"%s\"\n", LatToString(dme.U32(P::kLat)));
  xmlOut.Format("    lon=\"%s\"\n", LonToString(dme.U32(P::kLon)));
  xmlOut.Format("    alt=\"%.3f\"\n", Metres(dme, P::kAltitude));
  xmlOut.Format("    range=\"%.2fN\" />\n", NauticalMiles(dme, P::kRange));
  xmlOut.WriteString("</Vor>\n\n");
}

void CIlsListEntry::WriteIls(CRunContext& run, int end) {
  using R = VorIlsRecord;
  using P = StationPartRecord;
  CXmlOutput& xmlOut = run.xmlOut;
  ByteView r = m_pRecord;
  StationParts parts = ReadStationParts(run.console, r.From(R::kIlsLength), true);
  bool backCourse = (r.U8(R::kFlags) & R::kBackCourse) != 0;

  xmlOut.Format(
      end ? "    <Ils end=\"PRIMARY\" ident=\"%s\"\n" : "    <Ils end=\"SECONDARY\" ident=\"%s\"\n",
      m_strIdent);
  xmlOut.Format("      lat=\"%s\"\n      lon=\"%s\"\n", LatToString(r.U32(R::kLat)),
                LonToString(r.U32(R::kLon)));
  xmlOut.Format("      alt=\"%.2fM\"\n", Metres(r, R::kAltitude));
  xmlOut.Format("      frequency=\"%.3f\"\n", Megahertz(r, R::kFrequency));
  xmlOut.Format("      range=\"%.1fN\"\n", NauticalMiles(r, R::kRange));
  xmlOut.Format("      magvar=\"%.2f\"\n", r.F32(R::kMagvar));
  xmlOut.WriteString(backCourse ? "      backCourse=\"TRUE\"\n" : "      backCourse=\"FALSE\"\n");
  xmlOut.Format("      heading=\"%.2f\"\n", r.F32(R::kHeading));
  xmlOut.Format("      width=\"%.2f\"\n", r.F32(R::kWidth));
  xmlOut.Format("      name=\"%s\">\n", Text{parts.name});
  if (parts.glideSlope) {
    ByteView gs = *parts.glideSlope;
    xmlOut.WriteString("      <GlideSlope\n");
    xmlOut.Format("        lat=\"%s\"\n", LatToString(gs.U32(P::kLat)));
    xmlOut.Format("        lon=\"%s\"\n", LonToString(gs.U32(P::kLon)));
    xmlOut.Format("        alt=\"%.2fM\"\n", Metres(gs, P::kAltitude));
    xmlOut.Format("        pitch=\"%.2f\"\n", gs.F32(P::kPitch));
    xmlOut.Format("        range=\"%.1fN\"/>\n", NauticalMiles(gs, P::kRange));
  }
  if (parts.dme) {
    ByteView dme = *parts.dme;
    xmlOut.WriteString("      <Dme\n");
    xmlOut.Format("        lat=\"%s\"\n", LatToString(dme.U32(P::kLat)));
    xmlOut.Format("        lon=\"%s\"\n", LonToString(dme.U32(P::kLon)));
    xmlOut.Format("        alt=\"%.2fM\"\n", Metres(dme, P::kAltitude));
    xmlOut.Format("        range=\"%.1fN\"/>\n", NauticalMiles(dme, P::kRange));
  }
  xmlOut.WriteString("    </Ils>\n\n");
}

}  // namespace morvane
