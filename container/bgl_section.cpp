#include "container/bgl_section.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bytes/damage.h"
#include "container/list_takes.h"
#include "container/ordered_work.h"
#include "container/read_ranges.h"
#include "output/output_budget.h"

namespace morvane {

CBglSection::CBglSection(CRunContext& run, const SectionEntry& entry)
    : m_nSubsectionOffset(entry.subsectionOffset),
      m_nSubsectionCount(entry.subsectionCount),
      m_nSectionSize(entry.sectionSize),
      m_nType(entry.type),
      m_entry(entry),
      m_run(run),
      m_pFile(run.fileData),
      xmlOut(run.xmlOut),
      console(run.console) {}

CBglSection::~CBglSection() = default;

void CBglSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

std::vector<ByteView> CBglSection::CutAtRecords(ByteView, size_t) const { return {}; }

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
  if (m_inPieces && !m_bIndexPass && m_run.threads > 1) return ProcessInPieces();
  if (m_bIndexPass) BeginIndexPass();
  WalkSubsections(console, [this](uint32_t id, uint32_t count, ByteView data) {
    ProcessSubsection(id, count, data);
  });
}

void CBglSection::WalkSubsections(CConsole& lines, const SubsectionFn& process) {
  CReadRanges read;
  if (m_nType != 32 && m_nType != 35) {
    std::optional<ByteView> table = m_pFile.Sub(
        m_nSubsectionOffset, static_cast<uint64_t>(m_nSubsectionCount) * SubsectionEntry::kLength);
    if (!table) {
      ReportCutShort(lines, "subsection table", m_nSubsectionOffset, "file");
      return;
    }
    for (uint32_t i = 0; i < m_nSubsectionCount; ++i) {
      // Once the run's output budget is spent nothing more is written.
      if (m_run.OutputSpent()) return;
      ByteView entry =
          *table->Sub(static_cast<size_t>(i) * SubsectionEntry::kLength, SubsectionEntry::kLength);
      std::optional<ByteView> data =
          DataOf(lines, m_pFile, entry, entry.Get(SubsectionEntry::kOffset),
                 entry.Get(SubsectionEntry::kSize), "subsection entry");
      if (!data) continue;
      if (!read.AddIfNew(data->FileOffset(), data->FileOffset() + uint64_t{data->size()})) {
        ReportOverlap(lines, "subsection", data->FileOffset());
        continue;
      }
      process(entry.Get(SubsectionEntry::kId), entry.Get(SubsectionEntry::kCount), *data);
    }
    return;
  }

  std::optional<ByteView> groups =
      m_pFile.Sub(m_nSubsectionOffset,
                  static_cast<uint64_t>(m_nSubsectionCount) * SubsectionGroupEntry::kLength);
  if (!groups) {
    ReportCutShort(lines, "subsection group table", m_nSubsectionOffset, "file");
    return;
  }
  ByteView blocks = m_pFile.From(m_nSubsectionOffset + groups->size());
  const uint64_t blockEntries = blocks.size() / SubsectionBlockEntry::kLength;
  CReadRanges listed;  // block entries looked at, by their number
  std::unordered_set<uint32_t> blockStarts;
  auto processBlock = [&](uint64_t b) {
    if (m_run.OutputSpent()) return;
    ByteView entry = *blocks.Sub(b * SubsectionBlockEntry::kLength, SubsectionBlockEntry::kLength);
    std::optional<ByteView> data =
        DataOf(lines, m_pFile, entry, entry.Get(SubsectionBlockEntry::kOffset),
               entry.Get(SubsectionBlockEntry::kSize), "block entry");
    if (!data) return;
    if (!data->empty() && !blockStarts.insert(data->FileOffset()).second) return;
    if (!read.AddIfNew(data->FileOffset(), data->FileOffset() + uint64_t{data->size()})) {
      ReportOverlap(lines, "block", data->FileOffset());
      return;
    }
    process(0, 0, *data);
  };
  for (uint32_t g = 0; g < m_nSubsectionCount; ++g) {
    ByteView group = *groups->Sub(static_cast<size_t>(g) * SubsectionGroupEntry::kLength,
                                  SubsectionGroupEntry::kLength);
    const uint64_t first = group.Get(SubsectionGroupEntry::kFirstBlock);
    const uint64_t end = first + group.Get(SubsectionGroupEntry::kBlockCount);
    listed.ForEachNew(first, std::min(end, blockEntries), [&](uint64_t from, uint64_t to) {
      for (uint64_t b = from; b < to; ++b) processBlock(b);
    });
    if (end > blockEntries && end > first) {
      ReportCutShort(lines, "block entry of subsection group", group.FileOffset(), "file");
    }
  }
}

namespace {

std::function<bool(size_t)>& PieceMemoryHook() {
  static std::function<bool(size_t)> hook;
  return hook;
}

// A subsection to be processed, with the lines that the table walk printed
// before it.
struct SubsectionItem {
  std::string linesBefore;
  uint32_t id;
  uint32_t count;
  ByteView data;
  // A part of a subsection cut at its records, after its first part.
  bool continues = false;
  // The item of the subsection's first part.
  size_t subsection = 0;
};

// Consecutive subsections written by one thread into memory of its own.
struct Piece {
  size_t first = 0;
  size_t end = 0;
  std::string document;
  uint64_t charged = 0;  // what the document charged to the run's budget
  CConsole console;
  CRunContext::SkippedRecords skipped;
  std::vector<CObjectListEntry> signGroups;
  CTakeRecord plan;  // the answers of its takes, when the section plans them
  // By subsection, from `first`: a part that the plan found the walk of
  // its subsection did not reach, to be passed over.
  std::vector<char> passOver;
  bool direct = false;  // written in its place, not ahead
  bool writeFailed = false;
  std::exception_ptr error;
};

// The plan pass of a section whose writers take from the run's lists: the
// subsections in file order, piece by piece, with the document closed, each
// handler taking from the run's lists and recording the answers into its
// piece's plan. It runs on a thread of its own, beside the formatting,
// which waits for each piece's plan before it starts that piece.
class CTakePlanner {
 public:
  CTakePlanner(const CBglSection& section, CRunContext& run, std::vector<Piece>& pieces,
               const std::vector<SubsectionItem>& items)
      : section_(section),
        pieces_(pieces),
        items_(items),
        run_(run),
        closedRun_(run.fileData, closed_, lines_, run.outputName) {
    // The groups go into their grid before the pieces look at them.
    run.objectList.Prepare();
    thread_.Post([this] { PlanAll(); });
  }
  ~CTakePlanner() { Stop(); }
  CTakePlanner(const CTakePlanner&) = delete;
  CTakePlanner& operator=(const CTakePlanner&) = delete;

  // Ends the plan pass after the piece it is planning.
  void Stop() {
    stop_ = true;
    thread_.Wait();
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    planned_.notify_all();
  }
  // Puts back into the run's lists what the plans of the pieces from `p` on
  // took: they are not written. The plan pass must have ended.
  void GiveBackFrom(size_t p) {
    for (size_t q = p; q < pieces_.size(); ++q) pieces_[q].plan.GiveBackTo(run_);
  }
  // Waits until the plan of piece `p` is made (true) or the plan pass has
  // been ended before it (false); rethrows what made the plan pass fail.
  bool WaitFor(size_t p) {
    std::unique_lock<std::mutex> lock(mutex_);
    planned_.wait(lock, [&] { return done_ > p || ended_; });
    if (error_) std::rethrow_exception(error_);
    return done_ > p;
  }

 private:
  void PlanAll() {
    try {
      for (size_t p = 0; p < pieces_.size() && !stop_; ++p) {
        Piece& piece = pieces_[p];
        CPlannedTakes takes = CPlannedTakes::Recording(run_, piece.plan);
        closedRun_.plannedTakes = &takes;
        piece.passOver.assign(piece.end - piece.first, 0);
        for (size_t i = piece.first; i < piece.end; ++i) {
          const SubsectionItem& item = items_[i];
          if (item.continues && stopped_) {
            piece.passOver[i - piece.first] = 1;
            continue;
          }
          std::unique_ptr<CBglSection> handler = section_.NewLike(closedRun_);
          handler->TakeForSubsection(item.id, item.count, item.data);
          stopped_ = !handler->PartWentThrough();
          lines_.TakeRecording();
        }
        closedRun_.plannedTakes = nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = p + 1;
        planned_.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = std::current_exception();
      done_ = pieces_.size();
      planned_.notify_all();
    }
  }

  const CBglSection& section_;
  std::vector<Piece>& pieces_;
  const std::vector<SubsectionItem>& items_;
  CRunContext& run_;
  CXmlOutput closed_;  // never opened: the plan writes no text
  CConsole lines_ = CConsole::Recording();
  CRunContext closedRun_;
  std::mutex mutex_;
  std::condition_variable planned_;
  size_t done_ = 0;       // the pieces whose plan is made
  bool ended_ = false;    // Stop has ended the plan pass
  bool stopped_ = false;  // the walk of the last subsection ended early
  std::exception_ptr error_;
  std::atomic<bool> stop_ = false;
  // The plan pass's own thread; without one the plan is made whole when
  // the planner is made.
  CThreadPool thread_{1};
};

}  // namespace

void SetPieceMemoryHook(std::function<bool(size_t share)> hook) {
  PieceMemoryHook() = std::move(hook);
}

// The subsections are gathered by one walk of the table (its lines are kept
// for their places), then formatted piece by piece on the run's threads,
// each piece by a handler of its own, and handed on in the order of the
// table: the document, the console lines and the lists are those of the
// walk in order. A section whose writers take from the lists has its takes
// planned in file order first, and each piece formatted from its plan.
void CBglSection::ProcessInPieces() {
  std::vector<SubsectionItem> items;
  CConsole walkLines = CConsole::Recording();
  WalkSubsections(walkLines, [&](uint32_t id, uint32_t count, ByteView data) {
    std::string linesBefore = walkLines.TakeRecording();
    // A large subsection of a planned section is cut at its records: the
    // plan makes each record independent of those before it.
    std::vector<ByteView> parts;
    if (m_takesFromLists && data.size() > m_run.pieceBytes) {
      parts = CutAtRecords(data, m_run.pieceBytes);
    }
    const size_t subsection = items.size();
    if (parts.empty()) {
      items.push_back(SubsectionItem{std::move(linesBefore), id, count, data, false, subsection});
      return;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
      items.push_back(SubsectionItem{k == 0 ? std::move(linesBefore) : std::string(), id, count,
                                     parts[k], k != 0, subsection});
    }
  });
  // A part after the first of a subsection is a piece of its own: it is
  // written even when the output has been spent before it, as the rest of
  // a subsection is, and nothing else is.
  std::vector<Piece> pieces;
  for (size_t i = 0; i < items.size();) {
    Piece& piece = pieces.emplace_back();
    piece.first = i;
    size_t bytes = 0;
    while (i < items.size() &&
           (i == piece.first || (!items[i].continues && !items[piece.first].continues &&
                                 bytes + items[i].data.size() <= m_run.pieceBytes))) {
      bytes += items[i].data.size();
      ++i;
    }
    piece.end = i;
    piece.direct = bytes > m_run.directBytes;
  }
  std::unique_ptr<CTakePlanner> planner;
  if (m_takesFromLists) planner = std::make_unique<CTakePlanner>(*this, m_run, pieces, items);
  // False when the plan pass was ended before piece `p`.
  auto waitForPlan = [&](size_t p) { return !planner || planner->WaitFor(p); };

  // The pieces' document strings are used again once handed on, so that
  // their memory is provided once.
  std::mutex spareMutex;
  std::vector<std::string> spare;
  // Writes the subsections of a piece into `out`, each with a handler of
  // its own, its takes answered from its plan.
  auto writeInto = [&](Piece& piece, CXmlOutput& out) {
    piece.console = CConsole::Recording();
    CRunContext run(m_run.fileData, out, piece.console, m_run.outputName);
    run.budget = m_run.budget;
    run.filter = m_run.filter;
    std::optional<CPlannedTakes> takes;
    if (planner) {
      takes.emplace(CPlannedTakes::Answering(m_run, piece.plan));
      run.plannedTakes = &*takes;
    }
    for (size_t i = piece.first; i < piece.end; ++i) {
      const SubsectionItem& item = items[i];
      if (planner && piece.passOver[i - piece.first]) continue;
      piece.console.AddRecording(item.linesBefore);
      std::unique_ptr<CBglSection> handler = NewLike(run);
      handler->ProcessSubsection(item.id, item.count, item.data);
    }
    if (takes) takes->CheckUsedUp();
    piece.skipped = run.skipped;
    piece.signGroups = run.objectList.Left();
    piece.writeFailed = run.writeFailed;
  };
  // The pieces formatted ahead of the document are bounded by their number
  // and by the bytes they hold: each may hold an equal share of the run's
  // bound, the one being handed on included.
  CThreadPool& pool = m_run.Pool();
  const size_t ahead = pool.Threads() + 2;
  const size_t share = std::max<size_t>(m_run.heldBytes / (ahead + 1), 1);
  // A piece formatted ahead, into memory of its own. A direct piece (one
  // large subsection) is left to be written in its place, and so is one
  // whose text or lines outgrow its share: what it wrote is dropped. Its
  // text is charged to the run's budget while it is formatted, so that the
  // pieces held ahead stop once the output would be too large; the charge
  // is given back when the text is written into the document, which
  // charges it again, or when the piece is dropped.
  // The subsections (by the item of their first part) of which a part has
  // outgrown its share: their later parts are written in their place
  // without being formatted ahead first.
  std::unique_ptr<std::atomic<bool>[]> outgrown =
      std::make_unique<std::atomic<bool>[]>(items.size());
  auto write = [&](size_t p) {
    Piece& piece = pieces[p];
    if (piece.direct) return;
    if (outgrown[items[piece.first].subsection]) {
      piece.direct = true;
      return;
    }
    if (m_run.OutputSpent()) {
      // Not formatted: a part of a subsection begun is written in its place.
      piece.direct = true;
      return;
    }
    try {
      if (!waitForPlan(p)) return;
      std::string reuse;
      {
        std::lock_guard<std::mutex> lock(spareMutex);
        if (!spare.empty()) {
          reuse = std::move(spare.back());
          spare.pop_back();
        }
      }
      if (const std::function<bool(size_t)>& hook = PieceMemoryHook(); hook && !hook(share)) {
        throw std::bad_alloc();
      }
      CXmlOutput out;
      out.OpenInMemory(std::move(reuse), share);
      out.SetBudget(m_run.budget);
      writeInto(piece, out);
      piece.document = out.TakeDocument();
      piece.charged = out.Charged();
      if (out.Outgrown() || piece.document.size() + piece.console.RecordedBytes() > share) {
        outgrown[items[piece.first].subsection] = true;
        if (m_run.budget) m_run.budget->Refund(piece.charged);
        piece.charged = 0;
        piece.direct = true;
        piece.document.clear();
        piece.console = CConsole();
        piece.skipped = {};
        piece.signGroups = {};
        piece.writeFailed = false;
      }
    } catch (...) {
      piece.error = std::current_exception();
    }
  };
  bool dropping = false;  // the output is spent: no more subsections
  auto finish = [&](size_t p) {
    Piece& piece = pieces[p];
    // The plan pass is done with the piece before it is handed on.
    waitForPlan(p);
    // A spent budget ends the run: the pieces left are not written, but
    // for the parts of a subsection begun.
    if (dropping || (m_run.OutputSpent() && !items[piece.first].continues)) {
      if (!dropping && planner) {
        planner->Stop();
        planner->GiveBackFrom(p);
      }
      dropping = true;
      piece = Piece{};
      return;
    }
    if (piece.error) std::rethrow_exception(piece.error);
    if (m_run.budget) m_run.budget->Refund(piece.charged);
    piece.charged = 0;
    if (piece.direct) {
      // Written straight into the document, so that its text is never
      // held whole.
      writeInto(piece, xmlOut);
    } else {
      xmlOut.WriteText(piece.document);
    }
    piece.console.PlayInto(console);
    m_run.skipped.ils += piece.skipped.ils;
    m_run.skipped.ndbs += piece.skipped.ndbs;
    m_run.skipped.waypoints += piece.skipped.waypoints;
    for (const CObjectListEntry& group : piece.signGroups) m_run.objectList.Add(group);
    if (piece.writeFailed) m_run.writeFailed = true;
    {
      std::lock_guard<std::mutex> lock(spareMutex);
      spare.push_back(std::move(piece.document));
    }
    piece = Piece{};
  };
  RunInOrder(pool, pieces.size(), ahead, write, finish);
  walkLines.PlayInto(console);
}

}  // namespace morvane
