#include "library/file_job.h"

#include <functional>
#include <string_view>

#include "driver/console.h"
#include "driver/driver.h"
#include "library/document_census.h"

namespace morvane {

namespace {

// Thrown through the decompile by the document's tap when the run is to
// stop; the unwinding removes what the file had written.
struct FileAbandoned {};

// The single-file run, with a tap on its document.
int DecompileWithTap(const FileJob& job, std::function<void(std::string_view)> tap,
                     CConsole& console) {
  DecompileOptions options;
  options.inputName = job.inputName;
  options.outputName = job.outputName;
  options.force = job.force;
  options.svg = job.svg;
  options.noFiles = job.noFiles;
  options.documentTap = std::move(tap);
  return DecompileFile(options, console);
}

}  // namespace

bool RunFileJob(const FileJob& job, FileResult& result) {
  CConsole console = CConsole::InMemory();
  CDocumentCensus census(result);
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
  census.Finish();
  // The console tells its non-progress lines apart as they are printed.
  result.problems = console.ProblemCount();
  result.firstProblem = console.FirstProblem();
  if (result.exitCode == 1) {
    // No document: nothing of it counts.
    result.counts = {};
    result.airports.clear();
    result.status = result.firstProblem.starts_with(kNotThisKindLine) ? FileStatus::kOtherKind
                                                                      : FileStatus::kFailed;
  } else {
    result.status =
        result.exitCode == 0 && result.problems == 0 ? FileStatus::kOk : FileStatus::kPartial;
    if (result.status == FileStatus::kPartial) result.exitCode = 2;
  }
  return true;
}

}  // namespace morvane
