/*
 * Writes the model section as a table of 24-byte entries followed by the model bytes they point
 * to.
 */
#include <string_view>

#include "kit/sample.h"

namespace morvane::kit {

namespace {

using namespace std::string_view_literals;

struct SampleModel {
  uint32_t name[4];
  // Needs an explicit length: the data contains NUL bytes, and a plain C string would stop at the
  // first.
  std::string_view bytes;
};

// Two small stand-ins for compiled models; the tool copies them unread.
constexpr SampleModel kSampleModels[] = {
    {{0x5a1e0001, 0x4d6f7276, 0x616e6500, 0x00000001}, "RIFF\x10\0\0\0MDL9hangar"sv},
    {{0x5a1e0002, 0x4d6f7276, 0x616e6500, 0x00000002}, "RIFF\x0e\0\0\0MDL9tower"sv},
};

}  // namespace

void AddSampleModels(BglFile& file) {
  Blob table, data;
  const uint32_t tableSize = 24 * static_cast<uint32_t>(std::size(kSampleModels));
  for (const SampleModel& m : kSampleModels) {
    for (uint32_t word : m.name) table.U32(word);
    // Offsets count from the start of the table and must be taken before this model's bytes are
    // appended: 48 for the first, 48 + 18 = 66 for the second.
    table.U32(tableSize + static_cast<uint32_t>(data.size()))
        .U32(static_cast<uint32_t>(m.bytes.size()));
    data.Str(m.bytes, false);
  }
  file.Section(43, {{0, static_cast<uint32_t>(std::size(kSampleModels)), table.Append(data)}});
}

}  // namespace morvane::kit
