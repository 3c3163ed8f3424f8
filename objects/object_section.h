// Scenery objects (section type 37). Taxiway-sign groups are handed to the
// airport writer through objectList.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "container/bgl_section.h"

namespace morvane {

class CObjectSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;

  // Kind writers. Each gets a record of its kind at least as long as the
  // fixed part of its layout. It checks the parts of the kind data (the
  // record behind its header) whose length varies, writes the object's
  // header and one element, and returns true; false when those parts do not
  // fit (reported, nothing written).
  bool WriteGenericBuilding(ByteView record);
  bool WriteLibraryObject(ByteView record);
  bool WriteWindsock(ByteView record);
  bool WriteEffect(ByteView record);
  bool WriteTrigger(ByteView record);
  // Gets the rest of the block from an attached-object record on, writes
  // the AttachedObject element and returns how many bytes the record
  // occupies; nullopt when the record is damaged (reported, nothing written).
  std::optional<size_t> WriteAttachedObject(ByteView rest);

 private:
  // Returns `fits`; when false, reports the kind data as cut short at `at`.
  bool KindDataHas(ByteView data, bool fits, std::string_view what, size_t at);
  // Writes the object's header; returns the kind data.
  ByteView BeginObject(ByteView record);
  // Bytes of kind data that the layout of the building kind reads.
  static size_t GenericBuildingLength(ByteView data);
  void WriteObjectHeader(ByteView record);
  void WriteVertices(ByteView vertices, uint32_t count);
};

}  // namespace morvane
