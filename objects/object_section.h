// Scenery objects (section type 37). Taxiway-sign groups are handed to the
// airport writer through objectList.
#pragma once

#include <cstdint>
#include <optional>

#include "driver/bgl_section.h"

namespace morvane {

class CObjectSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;

  // Kind writers. Each gets the kind data (the record behind its header, up
  // to the record's end), already checked by KindDataFits, and writes one
  // element.
  void WriteGenericBuilding(ByteView data);
  void WriteLibraryObject(ByteView data);
  void WriteWindsock(ByteView data);
  void WriteEffect(ByteView data);
  void WriteTrigger(ByteView data);
  // Gets the rest of the block from an attached-object record on, writes
  // the AttachedObject element and returns how many bytes the record
  // occupies; nullopt when the record is damaged (reported, nothing written).
  std::optional<size_t> WriteAttachedObject(ByteView rest);

 private:
  // True when the kind data holds everything its writer reads; otherwise
  // reports what is cut short.
  bool KindDataFits(uint16_t kind, ByteView data);
  // Bytes of kind data that the layout of the building kind reads.
  static size_t GenericBuildingLength(ByteView data);
  void WriteObjectHeader(ByteView record);
  void WriteVertices(ByteView vertices, uint32_t count);
};

}  // namespace morvane
