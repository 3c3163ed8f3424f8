#include "library/library_run.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "driver/driver.h"
#include "driver/platform.h"
#include "library/airports_page.h"
#include "library/file_job.h"
#include "library/job_pool.h"
#include "library/scenery_files.h"
#include "library/stop_signals.h"
#include "library/table_file.h"
#include "pictures/library_page.h"

namespace morvane {

namespace {

struct LibraryEntry {
  FileJob job;
  std::string relative;  // the file's name in the tables
  uint64_t size = 0;
};

struct Slot {
  FileResult result;
  std::atomic<bool> done{false};
};

std::string Duration(double seconds) {
  long s = static_cast<long>(seconds + 0.5);
  if (s >= 3600) return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

// The progress line of the run so far, worked out from the finished slots.
class CProgress {
 public:
  CProgress(const std::vector<LibraryEntry>& entries, const std::vector<Slot>& slots)
      : entries_(entries), slots_(slots), start_(std::chrono::steady_clock::now()) {
    for (const LibraryEntry& e : entries) totalBytes_ += e.size;
  }

  void Show() {
    size_t files = 0, problems = 0;
    uint64_t bytes = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i].done.load(std::memory_order_acquire)) continue;
      ++files;
      bytes += entries_[i].size;
      if (slots_[i].result.status != FileStatus::kOk) ++problems;
    }
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string left = "?";
    if (bytes > 0) {
      left =
          Duration(elapsed * static_cast<double>(totalBytes_ - bytes) / static_cast<double>(bytes));
    }
    std::string line = fmt::format(
        "{}/{} files, {:.1f}/{:.1f} MB, {} with problems, {} elapsed, {} left", files,
        slots_.size(), static_cast<double>(bytes) / 1048576.0,
        static_cast<double>(totalBytes_) / 1048576.0, problems, Duration(elapsed), left);
    // Blanks over what a longer line before it left on the terminal.
    size_t width = line.size();
    if (line.size() < shown_) line.append(shown_ - line.size(), ' ');
    shown_ = width;
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
  }

  void Clear() {
    std::fprintf(stderr, "\r%s\r", std::string(shown_, ' ').c_str());
    std::fflush(stderr);
  }

 private:
  const std::vector<LibraryEntry>& entries_;
  const std::vector<Slot>& slots_;
  std::chrono::steady_clock::time_point start_;
  uint64_t totalBytes_ = 0;
  size_t shown_ = 0;
};

uint64_t FileSize(const std::string& name) {
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(PathOf(name), ec);
  return ec ? 0 : size;
}

// Makes the folders that the documents go into, in path order.
void MakeOutputFolders(const std::vector<LibraryEntry>& entries) {
  std::set<std::string> made;
  for (const LibraryEntry& e : entries) {
    std::filesystem::path parent = PathOf(e.job.outputName).parent_path();
    if (parent.empty() || !made.insert(Utf8Of(parent)).second) continue;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);  // a failure shows in the file's run
  }
}

void Print(CConsole& console, bool toErr, std::string_view line) {
  if (toErr) {
    console.Err(line);
  } else {
    console.Out(line);
  }
}

}  // namespace

std::vector<std::string> ReportLines(const std::vector<FileResult>& results,
                                     const std::vector<bool>& done, bool interrupted) {
  size_t counts[4] = {0, 0, 0, 0};
  size_t notDone = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    if (!done[i]) {
      ++notDone;
      continue;
    }
    ++counts[static_cast<int>(results[i].status)];
  }
  std::vector<std::string> lines;
  std::string summary = fmt::format(
      "{} scenery files: {} clean, {} with problems, {} not decompiled, {} not of "
      "this kind",
      results.size(), counts[0], counts[1], counts[2], counts[3]);
  if (interrupted) summary += fmt::format(", {} not done (interrupted)", notDone);
  lines.push_back(std::move(summary));
  for (size_t i = 0; i < results.size(); ++i) {
    const FileResult& r = results[i];
    if (!done[i] || r.status == FileStatus::kOk) continue;
    std::string line = fmt::format("{} {}: {}", StatusName(r.status), r.file, r.firstProblem);
    if (r.problems > 1) line += fmt::format(" (and {} more)", r.problems - 1);
    lines.push_back(std::move(line));
  }
  return lines;
}

int RunLibrary(const LibraryOptions& options, CConsole& console) {
  const bool folderForm = options.files.empty();
  const bool toFiles = !options.list;
  // With --list standard output carries the table, so the report goes to
  // standard error.
  const bool reportToErr = options.list;

  std::vector<LibraryEntry> entries;
  std::vector<std::string> unreadFolders;
  if (folderForm) {
    SceneryListing listing = FindSceneryFiles(options.folder);
    if (!listing.error.empty()) {
      console.Err(listing.error);
      return 1;
    }
    if (listing.files.empty()) {
      console.Err(fmt::format("Error: no scenery file found in {}", options.folder));
      return 1;
    }
    unreadFolders = std::move(listing.unreadFolders);
    for (const SceneryFile& f : listing.files) {
      LibraryEntry e;
      e.job.inputName = JoinPath(options.folder, f.relative);
      e.job.outputName = options.outFolder.empty()
                             ? DeriveOutputName(e.job.inputName)
                             : JoinPath(options.outFolder, DeriveOutputName(f.relative));
      e.relative = f.relative;
      e.size = f.size;
      entries.push_back(std::move(e));
    }
  } else {
    for (const std::string& name : options.files) {
      LibraryEntry e;
      e.job.inputName = name;
      e.job.outputName = DeriveOutputName(name);
      e.relative = name;
      e.size = FileSize(name);
      entries.push_back(std::move(e));
    }
  }

  std::vector<Slot> slots(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    LibraryEntry& e = entries[i];
    e.job.force = options.force;
    e.job.svg = options.svg;
    e.job.noFiles = options.list;
    e.job.census = folderForm || options.list;
    FileResult& r = slots[i].result;
    r.file = e.relative;
    r.document = DeriveOutputName(e.relative);
  }
  if (toFiles && folderForm && !options.outFolder.empty()) MakeOutputFolders(entries);

  if (!options.quiet && !options.list) console.Out("Program Morvane  version 2006-12-30");

  // Signals stop the run in order from here to the end, the tables
  // included.
  CStopSignals signals;
  int signal = 0;
  {
    for (LibraryEntry& e : entries) e.job.stop = &signals.Stop();
    CProgress progress(entries, slots);
    unsigned jobs = options.jobs == 0 ? MachineThreads() : options.jobs;
    RunJobs(
        entries.size(), jobs,
        [&](size_t i) {
          if (RunFileJob(entries[i].job, slots[i].result)) {
            slots[i].done.store(true, std::memory_order_release);
          }
        },
        signals.Stop(), std::chrono::milliseconds(250),
        [&] {
          if (options.progress) progress.Show();
        });
    if (options.progress) progress.Clear();
  }
  signal = signals.Signal();

  std::vector<FileResult> results;
  std::vector<bool> done;
  results.reserve(slots.size());
  bool anyDocument = false, allClean = true;
  for (Slot& s : slots) {
    bool finished = s.done.load();
    done.push_back(finished);
    if (!finished) allClean = false;
    if (finished &&
        (s.result.status == FileStatus::kOk || s.result.status == FileStatus::kPartial)) {
      anyDocument = true;
    }
    if (finished && s.result.status != FileStatus::kOk) allClean = false;
    if (!finished || s.result.exitCode == 1) s.result.document.clear();
    results.push_back(std::move(s.result));
  }

  // The tables, from the finished files in path order; none after an
  // interruption, which would leave them incomplete.
  std::vector<std::string> tableErrors;
  if (signal == 0) {
    std::string airports = AirportHeader();
    for (const FileResult& r : results) {
      for (const AirportRow& a : r.airports) airports += AirportTableRow(a, r.file);
    }
    if (options.list) {
      // Each row ends in CR LF; the console adds the LF.
      std::string_view rest = airports;
      while (!rest.empty()) {
        size_t end = rest.find('\n');
        console.Out(rest.substr(0, end));
        rest.remove_prefix(end + 1);
      }
    } else if (folderForm) {
      std::string index = IndexHeader();
      for (const FileResult& r : results) index += IndexRow(r);
      const std::string& top = options.outFolder.empty() ? options.folder : options.outFolder;
      // The tables and the page are one set: all of them are put in place
      // together, or none.
      COutputFiles tables(options.force);
      for (auto [name, header, text] :
           {std::tuple{kIndexFileName, IndexHeader(), &index},
            std::tuple{kAirportsFileName, AirportHeader(), &airports}}) {
        std::string error = WriteTableFile(JoinPath(top, name), header, *text, tables);
        if (!error.empty()) tableErrors.push_back(std::move(error));
      }
      // With pictures, the page that shows them beside the airports' table.
      if (options.svg) {
        std::string error = WriteAirportsPage(JoinPath(top, kLibraryPageFileName),
                                              fmt::format("Airports of {}", options.folder), top,
                                              results, tables, signals.Stop());
        if (!error.empty()) tableErrors.push_back(std::move(error));
      }
      // A signal that came while they were written leaves what was there.
      std::string error;
      if (tableErrors.empty() && signals.Signal() == 0 && !tables.Commit(error)) {
        tableErrors.push_back(std::move(error));
      }
    }
  }

  for (const std::string& line : ReportLines(results, done, signal != 0)) {
    Print(console, reportToErr, line);
  }
  for (const std::string& line : unreadFolders) Print(console, reportToErr, line);
  for (const std::string& line : tableErrors) Print(console, reportToErr, line);

  // A signal that came while the tables were written ends the run as well.
  if (signals.Signal() != 0) return 128 + signals.Signal();
  if (!anyDocument) return 1;
  return allClean && unreadFolders.empty() && tableErrors.empty() ? 0 : 2;
}

}  // namespace morvane
