// The taxiway network: points, parkings, names and paths.
//
// Each of the four sub-records is a counted list behind the same 8-byte
// frame. A list is written only when all of its entries lie inside their
// sub-record; a list that would run past it is reported by the sub-record's
// offset and none of its entries is written.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "airport/airport_records.h"
#include "airport/airport_section.h"
#include "bytes/damage.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/text.h"
#include "decode/value_names.h"

namespace morvane {

namespace {

struct TaxiwayPointEntry : Layout<12> {
  static constexpr Field<uint8_t> kType{0};
  static constexpr Field<uint8_t> kOrientation{1};  // 0 forward
  static constexpr Field<uint32_t> kLon{4};         // raw
  static constexpr Field<uint32_t> kLat{8};         // raw
};

struct TaxiwayPathEntry : Layout<20> {
  static constexpr Field<uint16_t> kStart{0};        // start point index
  static constexpr Field<uint16_t> kEnd{2};          // bits 0-11 end index, 12-15 designator
  static constexpr Field<uint8_t> kType{4};          // bits 0-3
  static constexpr Field<uint8_t> kNumberOrName{5};  // runway number, or taxiway name index
  static constexpr Field<uint8_t> kFlags{6};         // lines and lights
  static constexpr Field<uint8_t> kSurface{7};
  static constexpr Field<float> kWidth{8};  // metres
  static constexpr Field<int32_t> kWeightLimit{12};
};

struct TaxiNameEntry {
  static constexpr size_t kLength = 8;  // up to 8 characters, zero-filled
};

// The airline codes follow the fixed part.
struct TaxiwayParkingEntry : Layout<20> {
  static constexpr Field<uint32_t> kBits{0};  // name, push-back, type, number, code count
  static constexpr Field<float> kRadius{4};   // metres
  static constexpr Field<float> kHeading{8};  // degrees
  static constexpr Field<uint32_t> kLon{12};  // raw
  static constexpr Field<uint32_t> kLat{16};  // raw
  static constexpr size_t kAirlineCodeLength = 4;
};

constexpr int kPathTypeRunway = 2;

constexpr uint32_t kNoLat = 0x20000000;  // above every raw latitude
constexpr uint32_t kNoLon = 0x30000000;  // above every raw longitude

constexpr std::string_view kTaxiwayPointTypeNames[] = {"", "NORMAL", "HOLD_SHORT", "",
                                                       "ILS_HOLD_SHORT"};

constexpr std::string_view kTaxiwayPathTypeNames[] = {"",        "TAXI", "RUNWAY",
                                                      "PARKING", "PATH", "CLOSED"};

constexpr std::string_view kEdgeLineNames[] = {"NONE", "SOLID", "DASHED", "SOLID_DASHED"};

constexpr std::string_view kParkingTypeNames[] = {
    "",           "RAMP_GA",        "RAMP_GA_SMALL",   "RAMP_GA_MEDIUM", "RAMP_GA_LARGE",
    "RAMP_CARGO", "RAMP_MIL_CARGO", "RAMP_MIL_COMBAT", "GATE_SMALL",     "GATE_MEDIUM",
    "GATE_HEAVY", "DOCK_GA"};

constexpr std::string_view kParkingNameNames[] = {
    "NONE",       "PARKING",   "N_PARKING",  "NE_PARKING", "E_PARKING", "SE_PARKING", "S_PARKING",
    "SW_PARKING", "W_PARKING", "NW_PARKING", "GATE",       "DOCK",      "GATE_A",     "GATE_B",
    "GATE_C",     "GATE_D",    "GATE_E",     "GATE_F",     "GATE_G",    "GATE_H",     "GATE_I",
    "GATE_J",     "GATE_K",    "GATE_L",     "GATE_M",     "GATE_N",    "GATE_O",     "GATE_P",
    "GATE_Q",     "GATE_R",    "GATE_S",     "GATE_T",     "GATE_U",    "GATE_V",     "GATE_W",
    "GATE_X",     "GATE_Y",    "GATE_Z"};

constexpr std::string_view kPushBackNames[] = {"NONE", "LEFT", "RIGHT", "BOTH"};

// fn(index, entry) for each fixed-size entry of a taxiway sub-record whose
// frame has been checked; nothing when the entries would run past the
// sub-record.
template <class Fn>
void WalkTaxiwayList(CConsole& console, ByteView sub, std::string_view listName, size_t entryLength,
                     Fn&& fn) {
  uint16_t count = sub.Get(TaxiwayListRecord::kCount);
  std::optional<ByteView> entries =
      sub.Sub(TaxiwayListRecord::kEntries, size_t{count} * entryLength);
  if (!entries) {
    ReportCutShort(console, listName, sub.FileOffset(), "sub-record");
    return;
  }
  for (size_t index = 0; index < count; ++index) {
    fn(static_cast<int>(index), *entries->Sub(index * entryLength, entryLength));
  }
}

// The parking spots of a sub-record whose frame has been checked, each with
// its airline codes; nullopt when a spot or its codes would run past the
// sub-record.
std::optional<std::vector<ByteView>> ParkingSpots(ByteView sub) {
  uint16_t count = sub.Get(TaxiwayListRecord::kCount);
  std::vector<ByteView> spots;
  size_t pos = TaxiwayListRecord::kEntries;
  for (size_t index = 0; index < count; ++index) {
    if (!sub.Has(pos, TaxiwayParkingEntry::kLength)) return std::nullopt;
    size_t codes = sub.Get(TaxiwayParkingEntry::kBits, pos) >> 24;
    std::optional<ByteView> spot = sub.Sub(
        pos, TaxiwayParkingEntry::kLength + codes * TaxiwayParkingEntry::kAirlineCodeLength);
    if (!spot) return std::nullopt;
    spots.push_back(*spot);
    pos += spot->size();
  }
  return spots;
}

}  // namespace

void CAirportSection::WriteTaxiwayPoints(ByteView sub) {
  m_nMaxLat = 0;
  m_nMaxLon = 0;
  m_nMinLat = kNoLat;
  m_nMinLon = kNoLon;
  WalkTaxiwayList(console, sub, "taxiway point list", TaxiwayPointEntry::kLength,
                  [&](int index, ByteView point) {
                    uint32_t lat = point.Get(TaxiwayPointEntry::kLat);
                    uint32_t lon = point.Get(TaxiwayPointEntry::kLon);
                    if (lat > m_nMaxLat) m_nMaxLat = lat;
                    if (lat < m_nMinLat) m_nMinLat = lat;
                    if (lon > m_nMaxLon) m_nMaxLon = lon;
                    if (lon < m_nMinLon) m_nMinLon = lon;

                    uint8_t type = point.Get(TaxiwayPointEntry::kType);
                    if (type >= std::size(kTaxiwayPointTypeNames)) type = 0;
                    xmlOut.Row(FMT_COMPILE("  <TaxiwayPoint index=\"{}\"\r\n"), index);
                    xmlOut.Row(FMT_COMPILE("    type=\"{}\"\r\n"), kTaxiwayPointTypeNames[type]);
                    if (point.Get(TaxiwayPointEntry::kOrientation) == 0) {
                      xmlOut.Write("    orientation=\"FORWARD\"\r\n");
                    } else {
                      xmlOut.Write("    orientation=\"REVERSE\"\r\n");
                    }
                    xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n"), LatAt(lat));
                    xmlOut.Row(FMT_COMPILE("    lon=\"{}\"/>\r\n\r\n"), LonAt(lon));
                  });
}

void CAirportSection::WriteTaxiwayParkings(ByteView sub) {
  // Spots differ in length by their airline codes, so the whole list is
  // walked once to see that it fits before any spot is written.
  std::optional<std::vector<ByteView>> spots = ParkingSpots(sub);
  if (!spots) {
    ReportCutShort(console, "taxiway parking list", sub.FileOffset(), "sub-record");
    return;
  }
  for (size_t index = 0; index < spots->size(); ++index) {
    ByteView spot = (*spots)[index];
    uint32_t bits = spot.Get(TaxiwayParkingEntry::kBits);
    size_t codes = bits >> 24;

    xmlOut.Row(FMT_COMPILE("  <TaxiwayParking index=\"{}\"\r\n"), static_cast<int>(index));
    xmlOut.Row(FMT_COMPILE("    type=\"{}\"\r\n"), NameOr(kParkingTypeNames, (bits >> 8) & 0xF));
    xmlOut.Row(FMT_COMPILE("    name=\"{}\"\r\n"), NameOr(kParkingNameNames, bits & 0x3F));
    xmlOut.Row(FMT_COMPILE("    number=\"{}\"\r\n"), static_cast<int>((bits >> 12) & 0xFFF));
    xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n    lon=\"{}\"\r\n"),
               LatAt(spot.Get(TaxiwayParkingEntry::kLat)),
               LonAt(spot.Get(TaxiwayParkingEntry::kLon)));
    xmlOut.Row(FMT_COMPILE("    heading=\"{}\"\r\n    radius=\"{}M\"\r\n"),
               Fixed<2>(spot.Get(TaxiwayParkingEntry::kHeading)),
               Fixed<1>(spot.Get(TaxiwayParkingEntry::kRadius)));
    if (codes != 0) {
      xmlOut.Write("    airlineCodes=\"");
      for (size_t i = 0; i < codes; ++i) {
        ByteView code =
            *spot.Sub(TaxiwayParkingEntry::kLength + i * TaxiwayParkingEntry::kAirlineCodeLength,
                      TaxiwayParkingEntry::kAirlineCodeLength);
        if (i == 0) {
          xmlOut.Row(FMT_COMPILE("{}"), Text{code.CString(0)});
        } else {
          xmlOut.Row(FMT_COMPILE(", {}"), Text{code.CString(0)});
        }
      }
      xmlOut.Write("\"\r\n");
    }
    xmlOut.Row(FMT_COMPILE("    pushBack=\"{}\"/>\r\n\r\n"), kPushBackNames[(bits >> 6) & 0x3]);
  }
}

// Path records wait, in stored order, for the next taxiway names record. A
// record too short for its frame ends the airport's walk here, where it
// stands, rather than when it would have been written.
void CAirportSection::OnTaxiwayPaths(ByteView sub) { m_pPendingPaths.push_back(sub); }

void CAirportSection::WriteTaxiwayPaths(ByteView sub) {
  WalkTaxiwayList(
      console, sub, "taxiway path list", TaxiwayPathEntry::kLength, [&](int, ByteView path) {
        uint16_t end = path.Get(TaxiwayPathEntry::kEnd);
        uint8_t type = path.Get(TaxiwayPathEntry::kType) & 0xF;
        uint8_t numberOrName = path.Get(TaxiwayPathEntry::kNumberOrName);
        uint8_t flags = path.Get(TaxiwayPathEntry::kFlags);

        xmlOut.Row(FMT_COMPILE("  <TaxiwayPath start=\"{}\" end=\"{}\"\r\n"),
                   static_cast<int>(path.Get(TaxiwayPathEntry::kStart)),
                   static_cast<int>(end & 0xFFF));
        xmlOut.Row(FMT_COMPILE("    type=\"{}\"\r\n"), NameOr(kTaxiwayPathTypeNames, type));
        if (type == kPathTypeRunway) {
          xmlOut.Row(FMT_COMPILE("    number=\"{}\"  designator=\"{}\"\r\n"),
                     RunwayNumberName(numberOrName),
                     DesignatorName(static_cast<uint8_t>(end >> 12)));
        } else {
          xmlOut.Row(FMT_COMPILE("    name=\"{}\"\r\n"), static_cast<int>(numberOrName));
        }
        xmlOut.Row(FMT_COMPILE("    surface=\"{}\"\r\n"),
                   SurfaceName(path.Get(TaxiwayPathEntry::kSurface)));
        xmlOut.Row(FMT_COMPILE("    width=\"{}M\"\r\n    weightLimit=\"{}\"\r\n"),
                   Fixed<2>(path.Get(TaxiwayPathEntry::kWidth)),
                   path.Get(TaxiwayPathEntry::kWeightLimit));
        if (flags & 0x01) xmlOut.Write("    centerLine=\"TRUE\"\r\n");
        if (flags & 0x02) xmlOut.Write("    centerLineLighted=\"TRUE\"\r\n");
        xmlOut.Row(FMT_COMPILE("    leftEdge=\"{}\"\r\n"), kEdgeLineNames[(flags >> 2) & 0x3]);
        if (flags & 0x10) xmlOut.Write("    leftEdgeLighted=\"TRUE\"\r\n");
        xmlOut.Row(FMT_COMPILE("    rightEdge=\"{}\"\r\n"), kEdgeLineNames[(flags >> 5) & 0x3]);
        if (flags & 0x80) xmlOut.Write("    rightEdgeLighted=\"TRUE\"\r\n");
        xmlOut.Write("    />\r\n");
      });
}

void CAirportSection::WriteTaxiNames(ByteView sub) {
  WalkTaxiwayList(console, sub, "taxiway name list", TaxiNameEntry::kLength,
                  [&](int index, ByteView name) {
                    xmlOut.Row(FMT_COMPILE("  <TaxiName index=\"{}\" name=\"{}\"/>\r\n\r\n"), index,
                               Text{name.CString(0)});
                  });
}

}  // namespace morvane
