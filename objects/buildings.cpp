// Generic buildings (object kind 1): per building kind a fixed list of
// 16-bit fields, one attribute a line. The lists are the tables below; one
// loop writes them.
#include <algorithm>
#include <span>
#include <string_view>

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

constexpr int kNoField = -1;

// One line of the element: a literal, or a format whose %d takes the u16 at
// `offset` of the kind data. A row is written for the building kinds in
// `kinds`.
struct BuildingRow {
  std::string_view line;
  int offset;
  uint32_t kinds = kEveryKind;
};

// The four rectangular buildings share one list; their roofs pick rows.
// gableTexture stands before textureIndexGableY, though stored after it.
constexpr BuildingRow kRectangularRows[] = {
    {"    bottomTexture=\"%d\"\n", 14},
    {"    roofTexture=\"%d\"\n", 40},
    {"    topTexture=\"%d\"\n", 32},
    {"    windowTexture=\"%d\">\n", 22},
    {"    <RectangularBuilding\n", kNoField},
    {"      roofType=\"FLAT\"\n", kNoField, kFlat},
    {"      roofType=\"RIDGE\"\n", kNoField, kRidge},
    {"      roofType=\"PEAKED\"\n", kNoField, kPeaked},
    {"      roofType=\"SLANT\"\n", kNoField, kSlant},
    {"      sizeX=\"%d\"\n", 10},
    {"      sizeZ=\"%d\"\n", 12},
    {"      sizeBottomY=\"%d\"\n", 16},
    {"      textureIndexBottomX=\"%d\"\n", 18},
    {"      textureIndexBottomZ=\"%d\"\n", 20},
    {"      sizeWindowY=\"%d\"\n", 24},
    {"      textureIndexWindowX=\"%d\"\n", 26},
    {"      textureIndexWindowY=\"%d\"\n", 28},
    {"      textureIndexWindowZ=\"%d\"\n", 30},
    {"      sizeTopY=\"%d\"\n", 34},
    {"      textureIndexTopX=\"%d\"\n", 36},
    {"      textureIndexTopZ=\"%d\"\n", 38},
    {"      textureIndexRoofX=\"%d\"\n", 42},
    {"      textureIndexRoofZ=\"%d\"/>\n", 44, kFlat},
    {"      textureIndexRoofZ=\"%d\"\n", 44, kRoofed},
    {"      sizeRoofY=\"%d\"\n", 46, kRoofed},
    {"      textureIndexRoofY=\"%d\"/>\n", 48, kPeaked},
    {"      gableTexture=\"%d\"\n", 50, kGabled},
    {"      textureIndexGableY=\"%d\"\n", 48, kGabled},
    {"      textureIndexGableZ=\"%d\"/>\n", 52, kRidge},
    {"      textureIndexGableZ=\"%d\"\n", 52, kSlant},
    {"      faceTexture=\"%d\"\n", 54, kSlant},
    {"      textureIndexFaceX=\"%d\"\n", 56, kSlant},
    {"      textureIndexFaceY=\"%d\"/>\n", 58, kSlant},
};

constexpr BuildingRow kPyramidalRows[] = {
    {"    bottomTexture=\"%d\"\n", 18},
    {"    roofTexture=\"%d\"\n", 44},
    {"    topTexture=\"%d\"\n", 36},
    {"    windowTexture=\"%d\">\n", 26},
    {"    <PyramidalBuilding\n", kNoField},
    {"      sizeX=\"%d\"\n", 10},
    {"      sizeZ=\"%d\"\n", 12},
    {"      sizeTopX=\"%d\"\n", 14},
    {"      sizeTopZ=\"%d\"\n", 16},
    {"      sizeBottomY=\"%d\"\n", 20},
    {"      textureIndexBottomX=\"%d\"\n", 22},
    {"      textureIndexBottomZ=\"%d\"\n", 24},
    {"      sizeWindowY=\"%d\"\n", 28},
    {"      textureIndexWindowX=\"%d\"\n", 30},
    {"      textureIndexWindowY=\"%d\"\n", 32},
    {"      textureIndexWindowZ=\"%d\"\n", 34},
    {"      sizeTopY=\"%d\"\n", 38},
    {"      textureIndexTopX=\"%d\"\n", 40},
    {"      textureIndexTopZ=\"%d\"\n", 42},
    {"      textureIndexRoofX=\"%d\"\n", 46},
    {"      textureIndexRoofZ=\"%d\"/>\n", 48},
};

// The record holds no smoothing field, and its roof has one texture index,
// written both as textureIndexRoofY and as textureIndexRoofZ.
constexpr BuildingRow kMultiSidedRows[] = {
    {"    bottomTexture=\"%d\"\n", 16},
    {"    roofTexture=\"%d\"\n", 36},
    {"    topTexture=\"%d\"\n", 30},
    {"    windowTexture=\"%d\">\n", 22},
    {"    <MultiSidedBuilding\n", kNoField},
    {"      buildingSides=\"%d\"\n", 10},
    {"      smoothing=\"TRUE\"\n", kNoField},
    {"      sizeX=\"%d\"\n", 12},
    {"      sizeZ=\"%d\"\n", 14},
    {"      sizeBottomY=\"%d\"\n", 18},
    {"      textureIndexBottomX=\"%d\"\n", 20},
    {"      sizeWindowY=\"%d\"\n", 24},
    {"      textureIndexWindowX=\"%d\"\n", 26},
    {"      textureIndexWindowY=\"%d\"\n", 28},
    {"      sizeTopY=\"%d\"\n", 32},
    {"      textureIndexTopX=\"%d\"\n", 34},
    {"      sizeRoofY=\"%d\"\n", 38},
    {"      textureIndexRoofX=\"%d\"\n", 40},
    {"      textureIndexRoofY=\"%d\"\n", 42},
    {"      textureIndexRoofZ=\"%d\"/>\n", 42},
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
  uint16_t kind = data.U16(GenericBuildingRecord::kBuildingKind);
  size_t length = GenericBuildingRecord::kFields;
  if (const BuildingLayout* layout = FindLayout(kind)) {
    for (const BuildingRow& row : layout->rows) {
      if (row.offset != kNoField && RowOf(row, kind)) {
        length = std::max(length, static_cast<size_t>(row.offset) + 2);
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
  uint16_t kind = data.U16(GenericBuildingRecord::kBuildingKind);
  double scale = data.F32(GenericBuildingRecord::kScale);
  const BuildingLayout* layout = FindLayout(kind);

  xmlOut.WriteString("  <GenericBuilding\n");
  if (!layout) {
    // An unknown building kind has no attributes of its own; the start tag
    // is closed here so that the element stays well-formed.
    xmlOut.Format("    scale=\"%.2f\">\n", scale);
    xmlOut.WriteString("  </GenericBuilding>\n\n");
    return true;
  }
  xmlOut.Format("    scale=\"%.2f\"\n", scale);
  for (const BuildingRow& row : layout->rows) {
    if (!RowOf(row, kind)) continue;
    if (row.offset == kNoField) {
      xmlOut.WriteString(row.line);
    } else {
      xmlOut.Format(row.line, data.U16(static_cast<size_t>(row.offset)));
    }
  }
  xmlOut.WriteString("  </GenericBuilding>\n\n");
  return true;
}

}  // namespace morvane
