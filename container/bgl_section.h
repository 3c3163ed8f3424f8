// The container layer: the file header, the section table, the subsection
// tables, and the base class of the section handlers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "bytes/byte_view.h"
#include "container/run_context.h"

namespace morvane {

// The first 56 bytes of the file.
struct BglHeader : Layout<56> {
  static constexpr Field<uint16_t> kMagic1{0};      // 0x0201
  static constexpr Field<uint16_t> kMagic2{2};      // 0x1992
  static constexpr Field<uint32_t> kHeaderSize{4};  // 0x38
  static constexpr Field<uint32_t> kSectionCount{20};
};

// One entry of the section table, which follows the header.
struct SectionEntry : Layout<20> {
  static constexpr Field<uint32_t> kType{0};
  static constexpr Field<uint32_t> kSubsectionCount{8};
  static constexpr Field<uint32_t> kSubsectionOffset{12};  // file offset of the subsection table
  static constexpr Field<uint32_t> kSectionSize{16};

  uint32_t type = 0;
  uint32_t subsectionCount = 0;
  uint32_t subsectionOffset = 0;
  uint32_t sectionSize = 0;
};

// The subsection table of every section type but 32 and 35.
struct SubsectionEntry : Layout<16> {
  static constexpr Field<uint32_t> kId{0};
  static constexpr Field<uint32_t> kCount{4};   // records in the subsection
  static constexpr Field<uint32_t> kOffset{8};  // file offset of the data
  static constexpr Field<uint32_t> kSize{12};   // bytes of data
};

// Types 32 and 35: groups of blocks; the block table follows the groups.
struct SubsectionGroupEntry : Layout<16> {
  static constexpr Field<uint32_t> kBlockCount{4};
  static constexpr Field<uint32_t> kFirstBlock{8};  // index into the block table
};
struct SubsectionBlockEntry : Layout<8> {
  static constexpr Field<uint32_t> kOffset{0};
  static constexpr Field<uint32_t> kSize{4};
};

class CBglSection {
 public:
  CBglSection(CRunContext& run, const SectionEntry& entry);
  virtual ~CBglSection();

  // Walks the subsection table and hands each subsection (or block) to
  // ProcessSubsection. Tables and data that lie outside the file are
  // reported and passed over.
  void ProcessSection();

  // One subsection or block: its id and record count from the table (0 for
  // blocks) and its data, a view of `size` bytes at its file offset.
  virtual void ProcessSubsection(uint32_t id, uint32_t count, ByteView data);

  // For a section whose subsections hold records back to back, each
  // written apart from the others: `data` cut at the ends of its records
  // into parts of at least `partBytes` (the last one holds whatever follows
  // the last cut, damage included), so that a large subsection is written
  // in pieces too; empty when it is not cut. The parts processed one after
  // another write what the whole subsection writes, as long as the walk of
  // each goes through to its end (PartWentThrough); once it does not, the
  // parts after it are passed over.
  virtual std::vector<ByteView> CutAtRecords(ByteView data, size_t partBytes) const;
  // After ProcessSubsection: false when the walk of its records ended
  // before the end of the data.
  virtual bool PartWentThrough() const { return true; }
  // For the plan pass of a section whose writers take from the run's
  // lists: makes the takes of the subsection, in the order that writing it
  // makes them, with the document closed. By default the writers run with
  // nothing to write into; a section may go through its records for the
  // takes alone.
  virtual void TakeForSubsection(uint32_t id, uint32_t count, ByteView data) {
    ProcessSubsection(id, count, data);
  }

  // The constructor of this section's handlers, set by the section table:
  // a handler of the same section for another run context writes a piece
  // of its output pass on another thread, or runs its index pass beside
  // another section.
  using NewHandler = std::unique_ptr<CBglSection> (*)(CRunContext& run, const SectionEntry& entry);
  NewHandler m_create = nullptr;
  std::unique_ptr<CBglSection> NewLike(CRunContext& run) const { return m_create(run, m_entry); }
  // True for a section whose subsections can be written apart from one
  // another (no state passes from one to the next): its output pass is
  // written in pieces when the run has threads.
  bool m_inPieces = false;
  // True for a section whose writers take from the run's lists: written in
  // pieces, it plans its takes first (container/list_takes.h).
  bool m_takesFromLists = false;

  bool m_bIndexPass = false;
  // Called before the subsections of an index pass: a section makes room
  // in its list for as many entries as its bytes can hold.
  virtual void BeginIndexPass() {}
  uint32_t m_nSubsectionOffset;
  uint32_t m_nSubsectionCount;
  uint32_t m_nSectionSize;
  uint32_t m_nType;

 private:
  using SubsectionFn = std::function<void(uint32_t id, uint32_t count, ByteView data)>;
  // Walks the subsection table (or the groups and blocks), reporting to
  // `lines`, and calls `fn` for each subsection or block to be processed.
  void WalkSubsections(CConsole& lines, const SubsectionFn& fn);
  // The output pass in pieces written on the run's threads.
  void ProcessInPieces();

  SectionEntry m_entry;

 protected:
  CRunContext& m_run;
  ByteView m_pFile;
  CXmlOutput& xmlOut;
  CConsole& console;

  // The bytes the section table gives the section, as far as the file has
  // them: a bound on what its subsections can hold.
  size_t SectionBytes() const { return std::min<size_t>(m_nSectionSize, m_pFile.size()); }
};

// For tests: called on the thread of each piece formatted ahead, with the
// bytes it may hold, before it starts; returning false makes the piece fail
// as if memory ran out. Set it while no run is going on; an empty function
// removes it.
void SetPieceMemoryHook(std::function<bool(size_t share)> hook);

}  // namespace morvane
