/*
 * Turns blocks of airspace boundary records into Boundary XML elements. ProcessSubsection drops
 * blocks of another kind and blocks already written, then hands each record to WriteBoundary. That
 * method first collects the name and the point list from the sub-records, and only then writes,
 * because the name belongs in the opening tag while the file may hold the two in either order.
 * Each point is written from a table of rows chosen by its type. The altitude limits are stored
 * once per record, so every start point and circle of a boundary repeats the same ones.
 */
#include "boundaries/boundary_section.h"

#include <fmt/compile.h>

#include <optional>
#include <span>
#include <string>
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

HandlerPtr NewBoundarySection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CBoundarySection>(run, entry);
}

namespace {

// Indexed by the record's type byte, so the order is part of the file format: type 4 is CLASS_C. A
// new name may only go at the end.
constexpr std::string_view BoundaryTypeNames[] = {
    "NONE",      "CENTER",   "CLASS_A",       "CLASS_B",    "CLASS_C",    "CLASS_D",
    "CLASS_E",   "CLASS_F",  "CLASS_G",       "TOWER",      "CLEARANCE",  "GROUND",
    "DEPARTURE", "APPROACH", "MOA",           "RESTRICTED", "PROHIBITED", "WARNING",
    "ALERT",     "DANGER",   "NATIONAL_PARK", "MODEC",      "RADAR",      "TRAINING"};

// Indexed by half a byte. An altitude byte of 0x21 gives MEAN_SEA_LEVEL for the lower limit (1)
// and ABOVE_GROUND_LEVEL for the upper (2).
constexpr std::string_view AltitudeTypeNames[] = {"UNKNOWN", "MEAN_SEA_LEVEL", "ABOVE_GROUND_LEVEL",
                                                  "UNLIMITED"};

// What a row of a point's output is filled with.
enum class Filling { kNone, kIndex, kLat, kLon, kRadius, kMinType, kMinimum, kMaxType, kMaximum };

// A row is the literal `before`, the field's text, and the literal `after`
// (rows with no field are `before` alone).
struct Row {
  Filling field;
  Literal before;
  Literal after = "";
};

// The first row opens the element and the last one closes it with "/>", here and in the tables
// below, so a row added later must go between them.
constexpr Row kStartRows[] = {
    {Filling::kNone, "  <Start\r\n"},
    {Filling::kLat, "    lat=\"", "\"\r\n"},
    {Filling::kLon, "    lon=\"", "\"\r\n"},
    {Filling::kMinType, "    minimumAltitudeType=\"", "\"\r\n"},
    {Filling::kMinimum, "    altitudeMinimum=\"", "\"\r\n"},
    {Filling::kMaxType, "    maximumAltitudeType=\"", "\"\r\n"},
    {Filling::kMaximum, "    altitudeMaximum=\"", "\"/>\r\n"},
};
constexpr Row kLineRows[] = {
    {Filling::kNone, "  <Line\r\n"},
    {Filling::kLat, "    lat=\"", "\"\r\n"},
    {Filling::kLon, "    lon=\"", "\"/>\r\n"},
};
constexpr Row kOriginRows[] = {
    {Filling::kNone, "  <Origin\r\n"},
    {Filling::kLat, "    lat=\"", "\"\r\n"},
    {Filling::kLon, "    lon=\"", "\"/>\r\n"},
};
// An arc carries an index that ties it to its place among the numbered points of the boundary; the
// two arc tables differ only in the direction text.
constexpr Row kClockwiseArcRows[] = {
    {Filling::kNone, "  <Arc\r\n    type=\"CLOCKWISE\"\r\n"},
    {Filling::kIndex, "    index=\"", "\"\r\n"},
    {Filling::kLat, "    lat=\"", "\"\r\n"},
    {Filling::kLon, "    lon=\"", "\"/>\r\n"},
};
constexpr Row kCounterClockwiseArcRows[] = {
    {Filling::kNone, "  <Arc\r\n    type=\"COUNTER_CLOCKWISE\"\r\n"},
    {Filling::kIndex, "    index=\"", "\"\r\n"},
    {Filling::kLat, "    lat=\"", "\"\r\n"},
    {Filling::kLon, "    lon=\"", "\"/>\r\n"},
};
// A circle's upper-limit rows are indented by three blanks and by two tabs,
// unlike a start point's; the layout is kept byte for byte.
constexpr Row kCircleRows[] = {
    {Filling::kNone, "  <Circle\r\n"},
    {Filling::kIndex, "    index=\"", "\"\r\n"},
    {Filling::kRadius, "    radius=\"", "\"\r\n"},
    {Filling::kMinType, "    minimumAltitudeType=\"", "\"\r\n"},
    {Filling::kMinimum, "    altitudeMinimum=\"", "\"\r\n"},
    {Filling::kMaxType, "   maximumAltitudeType=\"", "\"\r\n"},
    {Filling::kMaximum, "\t\taltitudeMaximum=\"", "\"/>\r\n"},
};

// The rows of point types 1 to 6; other types write nothing.
constexpr std::span<const Row> kPointRows[] = {
    kStartRows, kLineRows, kOriginRows, kClockwiseArcRows, kCounterClockwiseArcRows, kCircleRows,
};

}  // namespace

void CBoundarySection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  // Tests only the first byte of the block, the low byte of a little-endian id. It comes before
  // the insert below, so a skipped block is never recorded as written.
  if (data.U8(0) != BoundaryRecord::kIdByte) return;
  // The insert reports false for an offset that is already in the set, which makes the test and
  // the recording one step.
  if (!m_writtenBlocks.insert(data.FileOffset()).second) return;
  WalkRecords(console, data, "boundary record", "block", BoundaryRecord::kSubRecords,
              [&](uint16_t, ByteView record) {
                WriteBoundary(record);
                return true;
              });
}

// One Boundary element. Its name and points are those of its own record: a
// record without them is written with an empty name, or without points.
void CBoundarySection::WriteBoundary(ByteView record) {
  // Both stay as they are when the record has no such sub-record. If one kind occurs twice, the
  // later one replaces the earlier.
  std::string_view name;
  std::optional<ByteView> points;
  WalkRecords(console, record.From(BoundaryRecord::kSubRecords), "boundary sub-record",
              "boundary record", RecordHeader::kLength, [&](uint16_t id, ByteView sub) {
                if (id == BoundaryRecord::kNameId) {
                  name = NameFromRecord(sub);
                } else if (id == BoundaryRecord::kPointsId) {
                  size_t n = sub.Get(BoundaryPointsRecord::kCount);
                  // The count comes from the file, so the whole list must fit in the sub-record: 3
                  // points need 30 bytes from offset 8, that is 38 in all. A list that does not
                  // fit is dropped whole, not shortened, and the boundary is still written without
                  // points.
                  points = sub.Sub(BoundaryPointsRecord::kPoints, n * BoundaryPoint::kLength);
                  if (!points) {
                    ReportCutShort(console, "boundary point list", sub.FileOffset(), "sub-record");
                  }
                } else {
                  console.Out("Error: unknown subrecord in Boundary");
                }
                return true;
              });

  const uint8_t altitudeTypes = record.Get(BoundaryRecord::kAltitudeTypes);
  xmlOut.Write("<Boundary\r\n");
  xmlOut.Row(FMT_COMPILE("  type=\"{}\"\r\n"),
             NameOr(BoundaryTypeNames, record.Get(BoundaryRecord::kType)));
  xmlOut.Row(FMT_COMPILE("  name=\"{}\">\r\n"), Text{name});

  // Numbers arcs and circles together, starting again at 0 for each boundary. Start, line, arc,
  // arc, circle gives the indexes 0, 1 and 2 to the last three.
  int arcIndex = 0;
  // The view was cut to a whole number of points, so the division leaves no remainder.
  const size_t count = points ? points->size() / BoundaryPoint::kLength : 0;
  for (size_t i = 0; i < count; ++i) {
    // No check is needed before the dereference: i is below count, so the ten bytes lie inside the
    // list.
    ByteView point = *points->Sub(i * BoundaryPoint::kLength, BoundaryPoint::kLength);
    uint16_t type = point.Get(BoundaryPoint::kType);
    // Types count from 1 and the table from 0. Without this test type 0 would index before the
    // table and type 7 behind it.
    if (type < 1 || type > std::size(kPointRows)) continue;
    bool numbered = false;
    for (const Row& row : kPointRows[type - 1]) {
      xmlOut.Write(row.before);
      switch (row.field) {
        case Filling::kNone:
          break;
        case Filling::kIndex:
          xmlOut.Row(FMT_COMPILE("{}"), arcIndex);
          // Only noted here, since the index must not move on until all rows of this point are
          // written.
          numbered = true;
          break;
        case Filling::kLat:
          xmlOut.Row(FMT_COMPILE("{}"), LatAt(point.Get(BoundaryPoint::kLat)));
          break;
        case Filling::kLon:
          xmlOut.Row(FMT_COMPILE("{}"), LonAt(point.Get(BoundaryPoint::kLon)));
          break;
        case Filling::kRadius:
          xmlOut.Row(FMT_COMPILE("{}"), Fixed<1>(point.Get(BoundaryPoint::kRadius)));
          break;
        case Filling::kMinType:
          xmlOut.Row(FMT_COMPILE("{}"), NameOr(AltitudeTypeNames, altitudeTypes & 0x0F));
          break;
        case Filling::kMinimum:
          // Taken from the record, not from the point, and converted from millimetres: 1524000 is
          // written as 1524.00.
          xmlOut.Row(FMT_COMPILE("{}"),
                     Fixed<2>(record.Get(BoundaryRecord::kMinimum) * kMetresPerMillimetre));
          break;
        case Filling::kMaxType:
          xmlOut.Row(FMT_COMPILE("{}"), NameOr(AltitudeTypeNames, altitudeTypes >> 4));
          break;
        case Filling::kMaximum:
          xmlOut.Row(FMT_COMPILE("{}"),
                     Fixed<2>(record.Get(BoundaryRecord::kMaximum) * kMetresPerMillimetre));
          break;
      }
      xmlOut.Write(row.after);
    }
    // Points without an index row leave the number alone, so a line between two arcs makes no gap.
    if (numbered) ++arcIndex;
  }
  xmlOut.Write("</Boundary>\r\n\r\n");
}

}  // namespace morvane
