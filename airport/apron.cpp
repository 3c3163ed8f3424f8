// Aprons and apron edge lights.
//
// An apron is an outline record with the vertices followed by an apron
// record with the surface. Consecutive aprons share one Aprons element: the
// outline opens it, and an apron closes it unless the next sub-record is
// another outline. Each outline's vertices are written once, with the first
// apron after it.
#include <fmt/compile.h>

#include <optional>

#include "airport/airport_records.h"
#include "airport/airport_section.h"
#include "bytes/damage.h"
#include "decode/coords.h"
#include "decode/value_names.h"

namespace morvane {

namespace {

struct ApronVertex : Layout<8> {
  static constexpr Field<uint32_t> kLon{0};  // raw
  static constexpr Field<uint32_t> kLat{4};  // raw
};

struct ApronEdge : Layout<8> {
  static constexpr Field<uint16_t> kStart{4};  // vertex index
  static constexpr Field<uint16_t> kEnd{6};    // vertex index
};

constexpr uint8_t kDrawSurface = 0x01;
constexpr uint8_t kDrawDetail = 0x02;

void WriteVertex(CXmlOutput& xmlOut, ByteView vertex) {
  xmlOut.Row(FMT_COMPILE("      <Vertex lat=\"{}\" lon=\"{}\"/>\r\n"),
             LatAt(vertex.Get(ApronVertex::kLat)), LonAt(vertex.Get(ApronVertex::kLon)));
}

// The outline's vertex list; nullopt when it would run past the outline.
std::optional<ByteView> OutlineVertices(ByteView outline) {
  uint16_t count = outline.Get(ApronOutlineRecord::kVertexCount);
  return outline.Sub(ApronOutlineRecord::kVertices, size_t{count} * ApronVertex::kLength);
}

}  // namespace

// A vertex list cut short is reported here, once, when the outline is met;
// the aprons that take their vertices from it are written without any.
void CAirportSection::BeginAprons(ByteView sub) {
  if (!OutlineVertices(sub)) {
    ReportCutShort(console, "apron outline vertex list", sub.FileOffset(), "sub-record");
  }
  m_pApronOutline = sub;
  m_bApronOutlineUsed = false;
  if (m_bApronsClosed) {
    xmlOut.Write("  <Aprons>\r\n");
    m_bApronsClosed = false;
  }
}

void CAirportSection::WriteApron(ByteView sub) {
  // An apron without an outline before it still needs its frame.
  if (m_bApronsClosed) {
    xmlOut.Write("  <Aprons>\r\n");
    m_bApronsClosed = false;
  }
  uint8_t flags = sub.Get(ApronRecord::kFlags);
  xmlOut.Row(FMT_COMPILE("    <Apron surface=\"{}\"\r\n"),
             SurfaceName(sub.Get(ApronRecord::kSurface)));
  xmlOut.Row(FMT_COMPILE("      drawSurface=\"{}\"\r\n"), TrueFalse(flags & kDrawSurface));
  xmlOut.Row(FMT_COMPILE("      drawDetail=\"{}\">\r\n"), TrueFalse(flags & kDrawDetail));
  // An outline gives its vertices to one apron: an apron record after it
  // with no outline of its own between would repeat them, and one outline
  // followed by many apron records would multiply them.
  std::optional<ByteView> vertices;
  if (m_pApronOutline && m_bApronOutlineUsed) {
    ReportOverlap(console, "apron", sub.FileOffset());
  } else if (m_pApronOutline) {
    vertices = OutlineVertices(*m_pApronOutline);
    m_bApronOutlineUsed = true;
  }
  if (vertices) {
    for (size_t at = 0; at < vertices->size(); at += ApronVertex::kLength) {
      WriteVertex(xmlOut, *vertices->Sub(at, ApronVertex::kLength));
    }
  }
  xmlOut.Write("    </Apron>\r\n");

  // The Aprons element stays open for the apron of an outline that follows.
  size_t next = sub.FileOffset() - m_airportBody.FileOffset() + sub.size();
  bool outlineFollows = m_airportBody.Has(next, RecordHeader::kLength) &&
                        m_airportBody.Get(RecordHeader::kId, next) == ApronOutlineRecord::kId;
  if (!outlineFollows) {
    xmlOut.Write("  </Aprons>\r\n\r\n");
    m_bApronsClosed = true;
  }
}

void CAirportSection::WriteApronEdgeLights(ByteView sub) {
  uint16_t vertexCount = sub.Get(ApronEdgeLightsRecord::kVertexCount);
  uint16_t edgeCount = sub.Get(ApronEdgeLightsRecord::kEdgeCount);
  std::optional<ByteView> vertices =
      sub.Sub(ApronEdgeLightsRecord::kVertices, size_t{vertexCount} * ApronVertex::kLength);
  if (!vertices) {
    ReportCutShort(console, "apron edge lights vertex list",
                   sub.FileOffset(ApronEdgeLightsRecord::kVertices), "sub-record");
    return;
  }
  auto vertex = [&](uint16_t index) {
    return *vertices->Sub(size_t{index} * ApronVertex::kLength, ApronVertex::kLength);
  };

  size_t edgesAt = ApronEdgeLightsRecord::kVertices + vertices->size();
  std::optional<ByteView> edges = sub.Sub(edgesAt, size_t{edgeCount} * ApronEdge::kLength);
  if (!edges) {
    ReportCutShort(console, "apron edge list", sub.FileOffset(edgesAt), "sub-record");
    return;
  }

  xmlOut.Write("  <ApronEdgeLights>\r\n");
  bool runOpen = false;
  uint16_t previousEnd = 0;
  for (size_t at = 0; at < edges->size(); at += ApronEdge::kLength) {
    ByteView edge = *edges->Sub(at, ApronEdge::kLength);
    uint16_t start = edge.Get(ApronEdge::kStart);
    uint16_t end = edge.Get(ApronEdge::kEnd);
    if (start >= vertexCount || end >= vertexCount) {
      ReportCutShort(console, "vertex index of the apron edge", edge.FileOffset(), "vertex list");
      break;
    }
    if (!runOpen) {
      xmlOut.Write("    <EdgeLights>\r\n");
      WriteVertex(xmlOut, vertex(start));
      runOpen = true;
    } else if (start != previousEnd) {
      xmlOut.Write("    </EdgeLights>\r\n    <EdgeLights>\r\n");
      WriteVertex(xmlOut, vertex(start));
    }
    WriteVertex(xmlOut, vertex(end));
    previousEnd = end;
  }
  xmlOut.Write(runOpen ? Literal("    </EdgeLights>\r\n  </ApronEdgeLights>\r\n")
                       : Literal("  </ApronEdgeLights>\r\n"));
}

}  // namespace morvane
