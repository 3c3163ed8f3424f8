// Airport deletions.
#include <fmt/compile.h>

#include <iterator>

#include "airport/airport_records.h"
#include "airport/airport_section.h"
#include "bytes/damage.h"
#include "decode/fixed.h"
#include "decode/units.h"
#include "decode/value_names.h"

namespace morvane {

namespace {

// Turns one airport deletion record into a DeleteAirport element. The flags byte becomes
// delete-all attributes, and the lists behind the fixed part become child elements, one per stored
// entry. A table pairs each list's count byte with its writer, and one loop walks that table, so
// every list gets the same length check before an entry is read. List positions are not stored:
// each follows from the counts before it.
struct RunwayDeletion : Layout<DeleteAirportRecord::kEntryLength> {
  static constexpr Field<uint8_t> kSurface{0};     // SurfaceName
  static constexpr Field<uint8_t> kNumber{1};      // written as a plain number
  static constexpr Field<uint8_t> kDesignator{3};  // bits 0-3
};

struct StartDeletion : Layout<DeleteAirportRecord::kEntryLength> {
  static constexpr Field<uint8_t> kNumber{0};
  static constexpr Field<uint8_t> kDesignator{1};  // all bits
  static constexpr Field<uint8_t> kType{2};        // StartTypeName
};

// Both parts share one 32-bit value: 0x570D1D60 splits into type 5 and 0x070D1D60, which is
// 118300000 hertz and is written as 118.300.
struct FrequencyDeletion : Layout<DeleteAirportRecord::kEntryLength> {
  static constexpr Field<uint32_t> kValue{0};  // bits 28-31 type, bits 0-27 hertz
};

// The delete-all lines, by bit of the flags byte from bit 0.
constexpr Literal kDeleteAllLines[] = {
    "    deleteAllApproaches=\"TRUE\"\r\n", "    deleteAllApronLights=\"TRUE\"\r\n",
    "    deleteAllAprons=\"TRUE\"\r\n",     "    deleteAllFrequencies=\"TRUE\"\r\n",
    "    deleteAllHelipads=\"TRUE\"\r\n",   "    deleteAllRunways=\"TRUE\"\r\n",
    "    deleteAllStarts=\"TRUE\"\r\n",     "    deleteAllTaxiways=\"TRUE\"\r\n",
};

void WriteRunwayDeletion(CXmlOutput& xmlOut, ByteView e) {
  xmlOut.Write("    <DeleteRunway\r\n");
  xmlOut.Row(FMT_COMPILE("      number=\"{}\"\r\n"), e.Get(RunwayDeletion::kNumber));
  xmlOut.Row(FMT_COMPILE("      designator=\"{}\"\r\n"),
             DesignatorName(e.Get(RunwayDeletion::kDesignator) & 0x0F));
  xmlOut.Row(FMT_COMPILE("      surface=\"{}\"/>\r\n"),
             SurfaceName(e.Get(RunwayDeletion::kSurface)));
}

void WriteStartDeletion(CXmlOutput& xmlOut, ByteView e) {
  xmlOut.Write("    <DeleteStart\r\n");
  xmlOut.Row(FMT_COMPILE("      type=\"{}\"\r\n"), StartTypeName(e.Get(StartDeletion::kType)));
  xmlOut.Row(FMT_COMPILE("      number=\"{}\"\r\n"), e.Get(StartDeletion::kNumber));
  xmlOut.Row(FMT_COMPILE("      designator=\"{}\"/>\r\n"),
             DesignatorName(e.Get(StartDeletion::kDesignator)));
}

void WriteFrequencyDeletion(CXmlOutput& xmlOut, ByteView e) {
  uint32_t value = e.Get(FrequencyDeletion::kValue);
  xmlOut.Write("    <DeleteFrequency\r\n");
  xmlOut.Row(FMT_COMPILE("      type=\"{}\"\r\n"), ComTypeName(value >> 28));
  xmlOut.Row(FMT_COMPILE("      frequency=\"{}\"/>\r\n"),
             Fixed<3>(static_cast<double>(value & 0x0FFFFFFF) * kMegahertzPerHertz));
}

// The three groups of single deletions, in stored order.
struct DeletionGroup {
  Field<uint8_t> countField;
  std::string_view what;
  void (*write)(CXmlOutput& xmlOut, ByteView entry);
};
// The row order is part of the format: a list starts where the one before it ended, so swapping
// rows would read entries with the wrong layout.
constexpr DeletionGroup kDeletionGroups[] = {
    {DeleteAirportRecord::kRunwayCount, "runway deletion list", WriteRunwayDeletion},
    {DeleteAirportRecord::kStartCount, "start deletion list", WriteStartDeletion},
    {DeleteAirportRecord::kFrequencyCount, "frequency deletion list", WriteFrequencyDeletion},
};

}  // namespace

void CAirportSection::WriteDeleteAirport(ByteView sub) {
  xmlOut.Write("  <DeleteAirport\r\n");
  uint8_t flags = sub.Get(DeleteAirportRecord::kDeleteAllFlags);
  // Flags 0x21 writes the lines of bits 0 and 5, approaches and runways.
  for (size_t bit = 0; bit < std::size(kDeleteAllLines); ++bit) {
    if (flags & (1u << bit)) xmlOut.Write(kDeleteAllLines[bit]);
  }
  xmlOut.Write("    >\r\n");

  // Each group is read only while the record has bytes left; a group whose
  // entries would run past the record is reported and ends the deletions.
  size_t pos = DeleteAirportRecord::kLength;
  for (const DeletionGroup& group : kDeletionGroups) {
    // A record of just the fixed part stops here, whatever its count bytes hold.
    if (pos >= sub.size()) break;
    size_t count = sub.Get(group.countField);
    // Counts of 2, 1 and 3 put the lists at bytes 12, 20 and 24, and the record must then reach
    // byte 36. A count of zero asks for no bytes and leaves the position as it is.
    std::optional<ByteView> entries = sub.Sub(pos, count * DeleteAirportRecord::kEntryLength);
    if (!entries) {
      ReportCutShort(console, group.what, sub.FileOffset(pos), "airport deletion record");
      // The next list's start is derived from this one's length, so nothing behind it can be
      // located. The element is still closed below.
      break;
    }
    for (size_t i = 0; i < count; ++i) {
      // The view runs from this entry to the end of the list; the writer reads just its first four
      // bytes.
      group.write(xmlOut, entries->From(i * DeleteAirportRecord::kEntryLength));
    }
    pos += entries->size();
  }
  xmlOut.Write("  </DeleteAirport>\r\n\r\n");
}

}  // namespace morvane
