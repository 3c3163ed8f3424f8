// Builders of scenery-object records (section type 37) for tests and the
// sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/bgl_builder.h"

namespace morvane::kit {

struct ObjectSpec {
  uint16_t kind = 0;
  uint32_t rawLat = RawLat(45.0);
  uint32_t rawLon = RawLon(0.0);
  uint32_t altitudeMm = 0;
  uint16_t altitudeIsAgl = 0;
  uint16_t pitch = 0;
  uint16_t bank = 0;
  uint16_t heading = 0;
  uint16_t imageComplexity = 2;
};

// An object record: the 28-byte header with its 16-bit size filled in,
// then the kind data.
Blob ObjectRecord(const ObjectSpec& object, const Blob& data = Blob());

// Generic-building kind data of 60 bytes: the scale, the building kind,
// and every 16-bit field from offset 10 on holding 1000 plus its offset.
Blob BuildingData(uint16_t buildingKind, float scale = 1.0f);

struct AttachedSpec {
  uint16_t type = 8;
  uint16_t pitch = 0;
  uint16_t bank = 0;
  uint16_t heading = 0;
  uint8_t beacon = 245;
  std::string name = "attach_1";
  size_t padding = 0;  // bytes behind the name's zero byte
};

// An attached-object record (id 0x1000) with its length filled in.
Blob AttachedObject(const AttachedSpec& attached);

struct SignSpec {
  float east = 0.0f;
  float north = 0.0f;
  uint16_t heading = 0;
  uint8_t size = 1;
  uint8_t justification = 1;
  std::string label = "A";
};

// A taxiway-sign group record (kind 5) at the given raw position. Signs
// begin at even file offsets, so the builder needs the file offset at
// which the record will lie.
Blob SignGroup(uint32_t rawLat, uint32_t rawLon, const std::vector<SignSpec>& signs,
               uint32_t recordFileOffset);

// The file offset of the first byte of a file's data when it has `sections`
// section entries and `subsections` subsection entries in all.
inline uint32_t FirstDataOffset(uint32_t sections, uint32_t subsections) {
  return 56 + 20 * sections + 16 * subsections;
}

}  // namespace morvane::kit
