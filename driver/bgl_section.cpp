#include "driver/bgl_section.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include "driver/damage.h"

namespace morvane {

CBglSection::CBglSection(CRunContext& run, const SectionEntry& entry)
    : m_nSubsectionOffset(entry.subsectionOffset),
      m_nSubsectionCount(entry.subsectionCount),
      m_nSectionSize(entry.sectionSize),
      m_nType(entry.type),
      m_run(run),
      m_pFile(run.fileData),
      xmlOut(run.xmlOut),
      console(run.console) {}

CBglSection::~CBglSection() = default;

void CBglSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

namespace {

// The data a table entry points at. Data that runs past the end of the file
// (a file cut short) is reported and handed on as far as the file holds it,
// so that the records before the cut are still written; data that starts
// outside the file gives nullopt.
std::optional<ByteView> DataOf(CConsole& console, ByteView file, ByteView entry, uint32_t offset,
                               uint32_t size, std::string_view what) {
  std::optional<ByteView> data = file.Sub(offset, size);
  if (!data) {
    console.Out(fmt::format(
        FMT_COMPILE("Error: {} at 0x{:x} points at 0x{:x}, {} bytes, past the end of the file"),
        what, entry.FileOffset(), offset, size));
    if (offset < file.size()) data = file.From(offset);
  }
  return data;
}

}  // namespace

void CBglSection::ProcessSection() {
  if (m_nType != 32 && m_nType != 35) {
    std::optional<ByteView> table = m_pFile.Sub(
        m_nSubsectionOffset, static_cast<uint64_t>(m_nSubsectionCount) * SubsectionEntry::kLength);
    if (!table) {
      ReportCutShort(console, "subsection table", m_nSubsectionOffset, "file");
      return;
    }
    for (uint32_t i = 0; i < m_nSubsectionCount; ++i) {
      ByteView entry =
          *table->Sub(static_cast<size_t>(i) * SubsectionEntry::kLength, SubsectionEntry::kLength);
      std::optional<ByteView> data =
          DataOf(console, m_pFile, entry, entry.U32(SubsectionEntry::kOffset),
                 entry.U32(SubsectionEntry::kSize), "subsection entry");
      if (!data) continue;
      ProcessSubsection(entry.U32(SubsectionEntry::kId), entry.U32(SubsectionEntry::kCount), *data);
    }
    return;
  }

  std::optional<ByteView> groups =
      m_pFile.Sub(m_nSubsectionOffset,
                  static_cast<uint64_t>(m_nSubsectionCount) * SubsectionGroupEntry::kLength);
  if (!groups) {
    ReportCutShort(console, "subsection group table", m_nSubsectionOffset, "file");
    return;
  }
  ByteView blocks = m_pFile.From(m_nSubsectionOffset + groups->size());
  for (uint32_t g = 0; g < m_nSubsectionCount; ++g) {
    ByteView group = *groups->Sub(static_cast<size_t>(g) * SubsectionGroupEntry::kLength,
                                  SubsectionGroupEntry::kLength);
    uint32_t first = group.U32(SubsectionGroupEntry::kFirstBlock);
    uint32_t number = group.U32(SubsectionGroupEntry::kBlockCount);
    for (uint64_t b = first; b < static_cast<uint64_t>(first) + number; ++b) {
      std::optional<ByteView> entry =
          blocks.Sub(b * SubsectionBlockEntry::kLength, SubsectionBlockEntry::kLength);
      if (!entry) {
        ReportCutShort(console, "block entry of subsection group", group.FileOffset(), "file");
        break;
      }
      std::optional<ByteView> data =
          DataOf(console, m_pFile, *entry, entry->U32(SubsectionBlockEntry::kOffset),
                 entry->U32(SubsectionBlockEntry::kSize), "block entry");
      if (!data) continue;
      ProcessSubsection(0, 0, *data);
    }
  }
}

}  // namespace morvane
