/*
 * Writes blocks of geopolitical records as Geopol elements, each with its list of vertices.
 * Records carry no size that is used here: the length follows from the vertex count, which
 * therefore also decides where the next record starts.
 */
#include "boundaries/geopol_section.h"

#include <fmt/compile.h>

#include "bytes/damage.h"
#include "container/handlers.h"
#include "decode/coords.h"

namespace morvane {

HandlerPtr NewGeopolSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CGeopolSection>(run, entry);
}

// A block is a run of geopol records; each ends behind its last vertex. A
// record that would cross the block's end is reported and not written.
void CGeopolSection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  if (data.U8(0) != GeopolRecord::kIdByte) return;
  if (!m_writtenBlocks.insert(data.FileOffset()).second) return;

  size_t pos = 0;
  while (pos < data.size()) {
    const uint16_t field = data.Get(GeopolRecord::kLineAndCount, pos);
    // The count shares its field with the line type. 0x4005 is a boundary line with 5 vertices, so
    // the record takes 24 + 5 * 8 = 64 bytes.
    const size_t vertices = field & GeopolRecord::kCountMask;
    std::optional<ByteView> record =
        data.Sub(pos, GeopolRecord::kVertices + vertices * GeopolVertex::kLength);
    if (!record) {
      ReportCutShort(console, "geopol record", data.FileOffset(pos), "block");
      return;
    }
    xmlOut.Write("<Geopol ");
    // Any other value of the two type bits is written as a coastline.
    if ((field & GeopolRecord::kLineTypeMask) == GeopolRecord::kBoundaryLine) {
      xmlOut.Write("type=\"BOUNDARY\">\r\n");
    } else {
      xmlOut.Write("type=\"COASTLINE\">\r\n");
    }
    for (size_t i = 0; i < vertices; ++i) {
      const size_t at = GeopolRecord::kVertices + i * GeopolVertex::kLength;
      xmlOut.Row(FMT_COMPILE("  <Vertex lat=\"{}\" lon=\"{}\"/>\r\n"),
                 LatAt(record->Get(GeopolVertex::kLat, at)),
                 LonAt(record->Get(GeopolVertex::kLon, at)));
    }
    xmlOut.Write("</Geopol>\r\n\r\n");
    // At least 24 bytes even with no vertices, so the loop always moves on.
    pos += record->size();
  }
}

}  // namespace morvane
