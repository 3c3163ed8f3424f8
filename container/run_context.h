// Everything one run of the tool shares: the loaded file, the document, the
// console and the six lists through which sections hand records to the
// airport writer. One object per run, so a run can be repeated in-process.
#pragma once

#include <memory>
#include <string>

#include "bytes/byte_view.h"
#include "container/run_lists.h"
#include "output/console.h"
#include "output/xml_output.h"

namespace morvane {

class COutputBudget;
class COutputFiles;
class CThreadPool;
class CPlannedTakes;
class CWriteFilter;

class CRunContext {
 public:
  CRunContext(ByteView file, CXmlOutput& out, CConsole& con, std::string outputFileName);
  ~CRunContext();
  CRunContext(const CRunContext&) = delete;
  CRunContext& operator=(const CRunContext&) = delete;

  ByteView fileData;
  CXmlOutput& xmlOut;
  CConsole& console;
  // The document's file name as given or derived; model files are named
  // after it and written beside it.
  std::string outputName;
  // The run's output files, to which model files are added; null when the
  // run writes no file.
  COutputFiles* outputs = nullptr;
  // Set by a writer of other output files (model files) that could not be
  // created or written; it has printed its message, and the run ends with
  // exit code 1 and leaves no file in place.
  bool writeFailed = false;
  // What the run may still write, shared by the document, the model files,
  // the pictures and the pieces formatted apart; null: no bound.
  COutputBudget* budget = nullptr;
  // True once the budget is spent: the run is to stop writing.
  bool OutputSpent() const;
  // A piece of a section written apart from the rest, or the pass that
  // plans its takes: the takes from the lists go through it
  // (container/list_takes.h). Null when written in order.
  CPlannedTakes* plannedTakes = nullptr;
  // What the run writes when asked for only part of the file; null: all.
  CWriteFilter* filter = nullptr;
  // Threads that may format the document at once (this one included).
  unsigned threads = 1;
  // A piece of a section formatted apart takes subsections until it holds
  // this much of the input, so that a thread's share is worth the handing
  // over.
  size_t pieceBytes = 32 * 1024;
  // A piece of more input than this (one large subsection) is not
  // formatted ahead into memory but written in its place, so that the
  // memory held ahead of the document stays small.
  size_t directBytes = 64 * 1024;
  // The most that the pieces formatted ahead hold together (their text and
  // their lines); a piece that outgrows its share is written in its place
  // instead, so that a file that repeats its data costs no memory of the
  // size of its output.
  size_t heldBytes = 16 << 20;
  // The pool of the other threads, made when first asked for.
  CThreadPool& Pool();

  // Records that belong to an airport and that an output pass passed over,
  // counted whether or not an index pass listed them first.
  struct SkippedRecords {
    size_t ils = 0;
    size_t ndbs = 0;
    size_t waypoints = 0;
  } skipped;

  // Filled before the airport section runs; the airport writer takes
  // entries out (see run_lists.h).
  CEntryBuckets<CNameListEntry> nameList{&CNameListEntry::m_strIdent};
  CEntryBuckets<CIlsListEntry> ilsList{&CIlsListEntry::m_strKey};
  CEntryBuckets<CAirportSummaryEntry> airportSummaryList{&CAirportSummaryEntry::m_strIdent};
  CEntryBuckets<CNdbListEntry> airportNdbList{&CNdbListEntry::m_strAirport};
  CEntryBuckets<CWaypointListEntry> airportWaypointList{&CWaypointListEntry::m_strAirport};
  CSignGroups objectList;

 private:
  std::unique_ptr<CThreadPool> pool_;
};

}  // namespace morvane
