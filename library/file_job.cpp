#include "library/file_job.h"

#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "library/document_census.h"
#include "library/row_spool.h"
#include "library/svg_pictures.h"
#include "output/console.h"
#include "run/driver.h"

namespace morvane {

namespace {

// Thrown through the decompile by the document's tap when the run is to
// stop; the unwinding removes what the file had written.
struct FileAbandoned {};

// The longest message kept for a file that ran out of memory.
constexpr size_t kMessageRoom = 64;

// The single-file run, with a tap on its document.
int DecompileWithTap(const FileJob& job, std::function<void(std::string_view)> tap,
                     CConsole& console) {
  DecompileOptions options;
  options.inputName = job.inputName;
  options.outputName = job.outputName;
  options.force = job.force;
  if (job.svg) options.pictures = SvgPictures();
  options.noFiles = job.noFiles;
  options.writerThread = job.writerThread;
  options.onlyKinds = job.onlyKinds;
  options.airports = job.airports;
  // The report tells over all the files which held the airports.
  options.warnMissingAirports = false;
  options.documentTap = std::move(tap);
  return DecompileFile(options, console);
}

// What is kept of a file whose run ran out of memory: a failed row that
// says so. Nothing here allocates: the row's texts had their room made
// before the run, and what it held is let go.
void NoMemory(const CConsole& console, FileResult& result) {
  result.exitCode = 1;
  result.status = FileStatus::kFailed;
  result.counts = {};
  std::vector<AirportRow>().swap(result.airports);
  std::vector<SpooledRows>().swap(result.spooled);
  result.problems = console.ProblemCount() == 0 ? 1 : console.ProblemCount();
  const char* message = console.MemoryProblem() ? console.MemoryProblem() : kNoMemoryForOutput;
  const std::string_view text(message);
  if (result.firstProblem.capacity() >= text.size()) {
    result.firstProblem.assign(text);
  } else {
    result.firstProblem.clear();
  }
}

}  // namespace

bool RunFileJob(const FileJob& job, FileResult& result) {
  CConsole console = CConsole::InMemory();
  console.KeepProblemLines();
  try {
    // Room for the memory message, made while there is memory.
    result.firstProblem.reserve(kMessageRoom);
    CDocumentCensus census(result);
    census.KeepRowsIn(job.spool);
    // The names its pictures go under, for the page of the library's
    // airports.
    if (job.svg && !job.noFiles) census.NamePictures(OutputStem(result.document));
    bool abandoned = false;
    auto tap = [&](std::string_view piece) {
      if (abandoned) return;
      if (job.stop && job.stop->load(std::memory_order_relaxed)) {
        abandoned = true;
        throw FileAbandoned{};
      }
      if (job.census) census.Feed(piece);
    };
    try {
      result.exitCode = DecompileWithTap(job, tap, console);
    } catch (const FileAbandoned&) {
      return false;
    }
    if (console.MemoryProblem()) {
      // The run printed that memory ran out: that is why it failed.
      NoMemory(console, result);
      return true;
    }
    census.Finish();
    // A finished file holds none of its rows.
    if (job.spool) job.spool->Keep(result);
    // The console tells its non-progress lines apart as they are printed.
    result.problems = console.ProblemCount();
    result.firstProblem = console.FirstProblem();
    result.lines = std::move(console.ProblemLines());
    if (result.exitCode == 1 && !result.lines.empty()) result.firstProblem = result.lines.back();
  } catch (const std::bad_alloc&) {
    NoMemory(console, result);
    return true;
  }
  if (result.exitCode == 1) {
    // No document: nothing of it counts. Without a line of its own the run
    // found none of the airports asked for.
    result.counts = {};
    result.airports.clear();
    result.spooled.clear();
    result.status = result.firstProblem.starts_with(kNotThisKindLine) ? FileStatus::kOtherKind
                    : !job.airports.empty() && result.problems == 0   ? FileStatus::kNoAirport
                                                                      : FileStatus::kFailed;
  } else {
    result.status =
        result.exitCode == 0 && result.problems == 0 ? FileStatus::kOk : FileStatus::kPartial;
    if (result.status == FileStatus::kPartial) result.exitCode = 2;
  }
  return true;
}

}  // namespace morvane
