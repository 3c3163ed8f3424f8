// Scenery objects (section type 37). Taxiway-sign groups are handed to the
// airport writer through objectList.
#pragma once

#include <cstdint>

#include "driver/bgl_section.h"

namespace morvane {

class CObjectListEntry {
 public:
  virtual ~CObjectListEntry() = default;
  // Writes one TaxiwaySign element per sign of the group, inside the airport
  // being written.
  void WriteTaxiwaySigns(CRunContext& run);

  uint32_t m_dwLat = 0;
  uint32_t m_dwLon = 0;
  ByteView m_pRecord;
};

class CObjectSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
