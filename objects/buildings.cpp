// Generic buildings (object kind 1): per building kind a fixed list of
// 16-bit fields, one attribute a line. The lists are the tables below; one
// loop writes them.
#include <fmt/compile.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "decode/fixed.h"
#include "objects/object_records.h"
#include "objects/object_section.h"

namespace morvane {

namespace {

// Building kinds as bits of a row's kind mask.
constexpr uint32_t Kind(uint16_t kind) { return 1u << kind; }
constexpr uint32_t kFlat = Kind(4);
constexpr uint32_t kRidge = Kind(6);
constexpr uint32_t kPeaked = Kind(7);
constexpr uint32_t kSlant = Kind(8);
constexpr uint32_t kRectangular = kFlat | kRidge | kPeaked | kSlant;
constexpr uint32_t kRoofed = kRidge | kPeaked | kSlant;
constexpr uint32_t kGabled = kRidge | kSlant;
constexpr uint32_t kEveryKind = ~0u;

// The offset of a row that has no field.
constexpr size_t kNoField = SIZE_MAX;

// One line of the element: a literal (`before`, with no field), or an
// attribute whose value is the field at `offset` of the kind data, written
// in decimal between `before` and `after`. A row is written for the
// building kinds in `kinds`.
struct BuildingRow {
  constexpr BuildingRow(Literal before, size_t offset, Literal after, uint32_t kinds = kEveryKind)
      : before(before), field{offset}, after(after), kinds(kinds) {}

  Literal before;
  Field<uint16_t> field;
  Literal after;
  uint32_t kinds;

  bool HasField() const { return field.offset != kNoField; }
};

// The four rectangular buildings share one list; their roofs pick rows.
// gableTexture stands before textureIndexGableY, though stored after it.
constexpr BuildingRow kRectangularRows[] = {
    {"    bottomTexture=\"", 14, "\"\r\n"},
    {"    roofTexture=\"", 40, "\"\r\n"},
    {"    topTexture=\"", 32, "\"\r\n"},
    {"    windowTexture=\"", 22, "\">\r\n"},
    {"    <RectangularBuilding\r\n", kNoField, ""},
    {"      roofType=\"FLAT\"\r\n", kNoField, "", kFlat},
    {"      roofType=\"RIDGE\"\r\n", kNoField, "", kRidge},
    {"      roofType=\"PEAKED\"\r\n", kNoField, "", kPeaked},
    {"      roofType=\"SLANT\"\r\n", kNoField, "", kSlant},
    {"      sizeX=\"", 10, "\"\r\n"},
    {"      sizeZ=\"", 12, "\"\r\n"},
    {"      sizeBottomY=\"", 16, "\"\r\n"},
    {"      textureIndexBottomX=\"", 18, "\"\r\n"},
    {"      textureIndexBottomZ=\"", 20, "\"\r\n"},
    {"      sizeWindowY=\"", 24, "\"\r\n"},
    {"      textureIndexWindowX=\"", 26, "\"\r\n"},
    {"      textureIndexWindowY=\"", 28, "\"\r\n"},
    {"      textureIndexWindowZ=\"", 30, "\"\r\n"},
    {"      sizeTopY=\"", 34, "\"\r\n"},
    {"      textureIndexTopX=\"", 36, "\"\r\n"},
    {"      textureIndexTopZ=\"", 38, "\"\r\n"},
    {"      textureIndexRoofX=\"", 42, "\"\r\n"},
    {"      textureIndexRoofZ=\"", 44, "\"/>\r\n", kFlat},
    {"      textureIndexRoofZ=\"", 44, "\"\r\n", kRoofed},
    {"      sizeRoofY=\"", 46, "\"\r\n", kRoofed},
    {"      textureIndexRoofY=\"", 48, "\"/>\r\n", kPeaked},
    {"      gableTexture=\"", 50, "\"\r\n", kGabled},
    {"      textureIndexGableY=\"", 48, "\"\r\n", kGabled},
    {"      textureIndexGableZ=\"", 52, "\"/>\r\n", kRidge},
    {"      textureIndexGableZ=\"", 52, "\"\r\n", kSlant},
    {"      faceTexture=\"", 54, "\"\r\n", kSlant},
    {"      textureIndexFaceX=\"", 56, "\"\r\n", kSlant},
    {"      textureIndexFaceY=\"", 58, "\"/>\r\n", kSlant},
};

constexpr BuildingRow kPyramidalRows[] = {
    {"    bottomTexture=\"", 18, "\"\r\n"},
    {"    roofTexture=\"", 44, "\"\r\n"},
    {"    topTexture=\"", 36, "\"\r\n"},
    {"    windowTexture=\"", 26, "\">\r\n"},
    {"    <PyramidalBuilding\r\n", kNoField, ""},
    {"      sizeX=\"", 10, "\"\r\n"},
    {"      sizeZ=\"", 12, "\"\r\n"},
    {"      sizeTopX=\"", 14, "\"\r\n"},
    {"      sizeTopZ=\"", 16, "\"\r\n"},
    {"      sizeBottomY=\"", 20, "\"\r\n"},
    {"      textureIndexBottomX=\"", 22, "\"\r\n"},
    {"      textureIndexBottomZ=\"", 24, "\"\r\n"},
    {"      sizeWindowY=\"", 28, "\"\r\n"},
    {"      textureIndexWindowX=\"", 30, "\"\r\n"},
    {"      textureIndexWindowY=\"", 32, "\"\r\n"},
    {"      textureIndexWindowZ=\"", 34, "\"\r\n"},
    {"      sizeTopY=\"", 38, "\"\r\n"},
    {"      textureIndexTopX=\"", 40, "\"\r\n"},
    {"      textureIndexTopZ=\"", 42, "\"\r\n"},
    {"      textureIndexRoofX=\"", 46, "\"\r\n"},
    {"      textureIndexRoofZ=\"", 48, "\"/>\r\n"},
};

// The record holds no smoothing field, and its roof has one texture index,
// written both as textureIndexRoofY and as textureIndexRoofZ.
constexpr BuildingRow kMultiSidedRows[] = {
    {"    bottomTexture=\"", 16, "\"\r\n"},
    {"    roofTexture=\"", 36, "\"\r\n"},
    {"    topTexture=\"", 30, "\"\r\n"},
    {"    windowTexture=\"", 22, "\">\r\n"},
    {"    <MultiSidedBuilding\r\n", kNoField, ""},
    {"      buildingSides=\"", 10, "\"\r\n"},
    {"      smoothing=\"TRUE\"\r\n", kNoField, ""},
    {"      sizeX=\"", 12, "\"\r\n"},
    {"      sizeZ=\"", 14, "\"\r\n"},
    {"      sizeBottomY=\"", 18, "\"\r\n"},
    {"      textureIndexBottomX=\"", 20, "\"\r\n"},
    {"      sizeWindowY=\"", 24, "\"\r\n"},
    {"      textureIndexWindowX=\"", 26, "\"\r\n"},
    {"      textureIndexWindowY=\"", 28, "\"\r\n"},
    {"      sizeTopY=\"", 32, "\"\r\n"},
    {"      textureIndexTopX=\"", 34, "\"\r\n"},
    {"      sizeRoofY=\"", 38, "\"\r\n"},
    {"      textureIndexRoofX=\"", 40, "\"\r\n"},
    {"      textureIndexRoofY=\"", 42, "\"\r\n"},
    {"      textureIndexRoofZ=\"", 42, "\"/>\r\n"},
};

struct BuildingLayout {
  uint16_t kind;
  std::span<const BuildingRow> rows;
};

constexpr BuildingLayout kBuildingLayouts[] = {
    {4, kRectangularRows}, {6, kRectangularRows}, {7, kRectangularRows},
    {8, kRectangularRows}, {9, kPyramidalRows},   {10, kMultiSidedRows},
};

const BuildingLayout* FindLayout(uint16_t kind) {
  for (const BuildingLayout& layout : kBuildingLayouts) {
    if (layout.kind == kind) return &layout;
  }
  return nullptr;
}

bool RowOf(const BuildingRow& row, uint16_t kind) { return (row.kinds & Kind(kind)) != 0; }

}  // namespace

size_t CObjectSection::GenericBuildingLength(ByteView data) {
  uint16_t kind = data.Get(GenericBuildingRecord::kBuildingKind);
  size_t length = GenericBuildingRecord::kFields;
  if (const BuildingLayout* layout = FindLayout(kind)) {
    for (const BuildingRow& row : layout->rows) {
      if (row.HasField() && RowOf(row, kind)) {
        length = std::max(length, row.field.End());
      }
    }
  }
  return length;
}

bool CObjectSection::WriteGenericBuilding(ByteView record) {
  ByteView checked = record.From(ObjectRecordHeader::kLength);
  if (!KindDataHas(checked, checked.Has(0, GenericBuildingLength(checked)), "generic building data",
                   0)) {
    return false;
  }
  ByteView data = BeginObject(record);
  uint16_t kind = data.Get(GenericBuildingRecord::kBuildingKind);
  double scale = data.Get(GenericBuildingRecord::kScale);
  const BuildingLayout* layout = FindLayout(kind);

  xmlOut.Write("  <GenericBuilding\r\n");
  if (!layout) {
    // An unknown building kind has no attributes of its own; the start tag
    // is closed here so that the element stays well-formed.
    xmlOut.Row(FMT_COMPILE("    scale=\"{}\">\r\n"), Fixed<2>(scale));
    xmlOut.Write("  </GenericBuilding>\r\n\r\n");
    return true;
  }
  xmlOut.Row(FMT_COMPILE("    scale=\"{}\"\r\n"), Fixed<2>(scale));
  for (const BuildingRow& row : layout->rows) {
    if (!RowOf(row, kind)) continue;
    if (!row.HasField()) {
      xmlOut.Write(row.before);
    } else {
      xmlOut.Row(FMT_COMPILE("{}{}{}"), row.before.view(), data.Get(row.field), row.after.view());
    }
  }
  xmlOut.Write("  </GenericBuilding>\r\n\r\n");
  return true;
}

}  // namespace morvane
