#include "driver/bgl_section.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "bytes/damage.h"
#include "driver/read_ranges.h"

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

// Each section pass hands on every byte of the input at most once: a
// subsection or block whose data overlaps data already handed on in this
// pass is reported and passed over, so that a table naming the same bytes
// many times costs no more than the bytes. A boundary or geopol block listed
// again at the same offset is passed over in silence, as its handler would
// (it writes each block once); and a block entry that several groups list is
// looked at once.
void CBglSection::ProcessSection() {
  CReadRanges read;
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
      if (!read.AddIfNew(data->FileOffset(), data->FileOffset() + uint64_t{data->size()})) {
        ReportOverlap(console, "subsection", data->FileOffset());
        continue;
      }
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
  const uint64_t blockEntries = blocks.size() / SubsectionBlockEntry::kLength;
  CReadRanges listed;  // block entries looked at, by their number
  std::unordered_set<uint32_t> blockStarts;
  auto processBlock = [&](uint64_t b) {
    ByteView entry = *blocks.Sub(b * SubsectionBlockEntry::kLength, SubsectionBlockEntry::kLength);
    std::optional<ByteView> data =
        DataOf(console, m_pFile, entry, entry.U32(SubsectionBlockEntry::kOffset),
               entry.U32(SubsectionBlockEntry::kSize), "block entry");
    if (!data) return;
    if (!data->empty() && !blockStarts.insert(data->FileOffset()).second) return;
    if (!read.AddIfNew(data->FileOffset(), data->FileOffset() + uint64_t{data->size()})) {
      ReportOverlap(console, "block", data->FileOffset());
      return;
    }
    ProcessSubsection(0, 0, *data);
  };
  for (uint32_t g = 0; g < m_nSubsectionCount; ++g) {
    ByteView group = *groups->Sub(static_cast<size_t>(g) * SubsectionGroupEntry::kLength,
                                  SubsectionGroupEntry::kLength);
    const uint64_t first = group.U32(SubsectionGroupEntry::kFirstBlock);
    const uint64_t end = first + group.U32(SubsectionGroupEntry::kBlockCount);
    listed.ForEachNew(first, std::min(end, blockEntries), [&](uint64_t from, uint64_t to) {
      for (uint64_t b = from; b < to; ++b) processBlock(b);
    });
    if (end > blockEntries && end > first) {
      ReportCutShort(console, "block entry of subsection group", group.FileOffset(), "file");
    }
  }
}

}  // namespace morvane
