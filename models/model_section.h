// Embedded models (section type 43), copied out into model files.
#pragma once

#include <string>

#include "bytes/field.h"
#include "container/bgl_section.h"

namespace morvane {

// One entry of a model subsection's table; the table opens the subsection.
struct ModelEntry {
  static constexpr size_t kName = 0;             // 4 x u32, written in this order
  static constexpr Field<uint32_t> kStart{16};   // from the start of the subsection
  static constexpr Field<uint32_t> kLength{20};  // bytes of the model
  static constexpr size_t kSize = 24;
};
static_assert(ModelEntry::kLength.End() <= ModelEntry::kSize);

class CModelSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;

 private:
  // The ModelData element of the entry, pointing at the given model file.
  void WriteModelData(ByteView entry, const std::string& fileName);

  // Number of the next model file. It goes on across the subsections of the
  // section, so that no two models share a file.
  uint32_t m_nModel = 0;
};

}  // namespace morvane
