#include "library/library_run.h"

#include <fmt/format.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <set>

#include "library/airport_conflicts.h"
#include "library/airports_page.h"
#include "library/csv.h"
#include "library/file_job.h"
#include "library/job_pool.h"
#include "library/row_spool.h"
#include "library/scenery_config.h"
#include "library/scenery_files.h"
#include "library/stop_signals.h"
#include "library/table_file.h"
#include "output/output_budget.h"
#include "output/output_files.h"
#include "output/platform.h"
#include "pictures/library_page.h"
#include "run/driver.h"
#include "threads/thread_pool.h"

namespace morvane {

namespace {

struct LibraryEntry {
  FileJob job;
  std::string relative;  // the file's name in the tables
  uint64_t size = 0;
  // Set when the file is not run: the line its row reports.
  std::string refusal;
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
      const FileStatus status = slots_[i].result.status;
      if (status != FileStatus::kOk && status != FileStatus::kNoAirport) ++problems;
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

// Makes the folders that the documents go into, in path order. Returns
// those it made, each level of them, so that the ones that stay empty (of a
// file that wrote nothing) can be taken away again.
std::vector<std::filesystem::path> MakeOutputFolders(const std::vector<LibraryEntry>& entries) {
  std::set<std::string> seen;
  std::vector<std::filesystem::path> madeFolders;
  for (const LibraryEntry& e : entries) {
    std::filesystem::path parent = PathOf(e.job.outputName).parent_path();
    if (parent.empty() || !seen.insert(Utf8Of(parent)).second) continue;
    std::error_code ec;
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = parent; !p.empty() && !std::filesystem::exists(p, ec);
         p = p.parent_path()) {
      missing.push_back(p);
      if (p == p.parent_path()) break;
    }
    std::filesystem::create_directories(parent, ec);  // a failure shows in the file's run
    for (const std::filesystem::path& p : missing) {
      if (std::filesystem::is_directory(p, ec)) madeFolders.push_back(p);
    }
  }
  return madeFolders;
}

// The order in which the jobs start: a file of each output folder in turn,
// each folder's files in path order, so that the jobs running at once
// write into different folders. The system makes files and names in one
// folder one at a time: jobs in one folder mostly wait for each other.
std::vector<size_t> JobOrder(const std::vector<LibraryEntry>& entries) {
  std::map<std::string, size_t> folderIndex;
  std::vector<std::vector<size_t>> folders;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].job.outputName;
    auto [at, added] =
        folderIndex.try_emplace(name.substr(0, LastComponentStart(name)), folders.size());
    if (added) folders.emplace_back();
    folders[at->second].push_back(i);
  }
  std::vector<size_t> order;
  order.reserve(entries.size());
  // Each round looks only at the folders with files left, so that one
  // folder of many files among many folders of one costs no more rounds
  // through all of them.
  std::vector<const std::vector<size_t>*> left;
  for (const std::vector<size_t>& files : folders) left.push_back(&files);
  for (size_t round = 0; !left.empty(); ++round) {
    for (const std::vector<size_t>* files : left) order.push_back((*files)[round]);
    std::erase_if(left,
                  [round](const std::vector<size_t>* files) { return files->size() == round + 1; });
  }
  return order;
}

// Takes away the folders of `made` that nothing was written into, the
// deepest first; a folder that holds anything stays.
void RemoveEmptyFolders(std::vector<std::filesystem::path> made) {
  std::sort(made.begin(), made.end(),
            [](const auto& a, const auto& b) { return a.native().size() > b.native().size(); });
  for (const std::filesystem::path& p : made) {
    std::error_code ec;
    if (std::filesystem::is_empty(p, ec) && !ec) std::filesystem::remove(p, ec);
  }
}

// A table's first line, after the mark that tells a spreadsheet its text is
// UTF-8.
std::string Bom(std::string header) { return std::string(kTableStart) + header; }

// The log's first line, by which a later run knows the file for its own.
constexpr std::string_view kLogHeader =
    "Lines printed by the files of a library run of Morvane\r\n";

// A line of the log: UTF-8 whatever the names hold, a line of its own
// whatever they hold.
std::string LogLine(std::string_view line) { return ValidUtf8(ShownName(line)) + "\r\n"; }

// A report line, its names shown so that they cannot break it.
void Print(CConsole& console, bool toErr, std::string_view line) {
  std::string shown = ShownName(line);
  if (toErr) {
    console.Err(shown);
  } else {
    console.Out(shown);
  }
}

// The name under which a document goes, as any file system would take it:
// its folder (the same folder by whatever name, once it exists) and its
// last component in one case, since the output folder may be on a file
// system that folds case.
std::string OwnerKey(const std::string& outputName) {
  const size_t start = LastComponentStart(outputName);
  std::string folder = outputName.substr(0, start);
  std::string key;
  PathStatus st = StatusOf(folder.empty() ? std::string(".") : folder);
  if (st.exists && st.folder) {
    key = fmt::format("{}:{}/", st.device, st.index);
  } else {
    // A folder still to be made: its whole name, in one case.
    std::error_code ec;
    std::filesystem::path whole = std::filesystem::weakly_canonical(PathOf(folder), ec);
    key = '?';
    key += ec ? folder : Utf8Of(whole) + "/";
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  for (size_t i = start; i < outputName.size(); ++i) {
    char c = outputName[i];
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

// One owner per document name (and so per model file and picture name,
// which are made from it): of the inputs whose documents would share a
// name, the first in byte order of the paths is run, every other is
// refused, whatever the number of jobs.
void RefuseSharedNames(std::vector<LibraryEntry>& entries) {
  std::vector<size_t> order;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].refusal.empty()) order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return entries[a].job.inputName < entries[b].job.inputName;
  });
  std::map<std::string, size_t> owners;
  for (size_t i : order) {
    auto [owner, added] = owners.emplace(OwnerKey(entries[i].job.outputName), i);
    if (!added) {
      entries[i].refusal =
          fmt::format("Error: its document name is taken by {}", entries[owner->second].relative);
    }
  }
}

// Writes the airport table to standard output, row by row, its bytes
// charged to `budget` (it stops once that is spent). Returns the error
// line when standard output or the spool could not take it, or an empty
// text.
std::string ListAirports(const std::vector<FileResult>& results, const AirportEffects& effects,
                         CRowSpool& spool, COutputBudget& budget, CConsole& console) {
  std::fflush(stdout);
  std::clearerr(stdout);
  int error = 0;
  // Each row ends in CR LF; the console adds the LF.
  auto put = [&](std::string_view row) {
    if (error != 0 || !budget.Charge(row.size())) return false;
    errno = 0;
    console.Out(row.substr(0, row.size() - 1));
    if (std::ferror(stdout)) error = errno != 0 ? errno : EIO;
    return error == 0;
  };
  std::string reason;
  if (put(AirportHeader())) {
    size_t flat = 0;
    for (const FileResult& r : results) {
      auto row = [&](const AirportRow& a) {
        return put(AirportTableRow(a, r, false, EffectName(effects.effects[flat++])));
      };
      if (!spool.ForEach(r, row, reason)) break;
    }
  }
  if (error != 0) reason = SystemErrorText(error);
  if (reason.empty()) return {};
  return fmt::format("Error: unable to write output file -: {}", reason);
}

}  // namespace

std::vector<std::string> ReportLines(const std::vector<FileResult>& results,
                                     const std::vector<bool>& done, bool interrupted) {
  size_t counts[5] = {0, 0, 0, 0, 0};
  size_t notDone = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    if (!done[i]) {
      ++notDone;
      continue;
    }
    ++counts[static_cast<int>(results[i].status)];
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < results.size(); ++i) {
    const FileResult& r = results[i];
    if (!done[i] || r.status == FileStatus::kOk || r.status == FileStatus::kNoAirport) continue;
    std::string line = fmt::format("{} {}: {}", StatusName(r.status), r.file, r.firstProblem);
    if (r.problems > 1) line += fmt::format(" (and {} more)", r.problems - 1);
    lines.push_back(std::move(line));
  }
  std::string summary = fmt::format(
      "{} scenery files: {} clean, {} with problems, {} not decompiled, {} not of "
      "this kind",
      results.size(), counts[0], counts[1], counts[2], counts[3]);
  if (counts[4] != 0) summary += fmt::format(", {} without the airports asked for", counts[4]);
  if (interrupted) summary += fmt::format(", {} not done (interrupted)", notDone);
  lines.push_back(std::move(summary));
  return lines;
}

std::vector<std::string> AirportReportLines(const std::vector<std::string>& idents,
                                            const std::vector<FileResult>& results,
                                            const std::vector<bool>& done, CRowSpool& spool) {
  std::vector<std::string> lines;
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (size_t k = 0; k < idents.size(); ++k) {
    const std::string& ident = idents[k];
    // An identifier given twice, in whatever case, is told of once.
    if (std::any_of(idents.begin(), idents.begin() + static_cast<std::ptrdiff_t>(k),
                    [&](const std::string& before) { return same(before, ident); })) {
      continue;
    }
    bool held = false;
    for (size_t i = 0; i < results.size(); ++i) {
      if (!done[i]) continue;
      // The rows are read back from the spool; one that cannot be read
      // back tells nothing of the file.
      bool found = false;
      std::string error;
      spool.ForEach(
          results[i],
          [&](const AirportRow& a) {
            found = same(a.ident, ident);
            return !found;
          },
          error);
      if (found) {
        lines.push_back(fmt::format("Airport {} is in {}", ident, results[i].file));
        held = true;
      }
    }
    if (!held) lines.push_back(fmt::format("Warning: airport {} is in none of these files", ident));
  }
  return lines;
}

int RunLibrary(const LibraryOptions& options, CConsole& console) {
  const bool configForm = !options.config.empty();
  // The forms whose files are found by the run and whose tables are written.
  const bool folderForm = options.files.empty();
  const bool toFiles = !options.list;
  // With --list standard output carries the table, so the report goes to
  // standard error.
  const bool reportToErr = options.list;

  std::vector<LibraryEntry> entries;
  // The list of areas' own lines, before the files'.
  std::vector<std::string> configProblems, configNotes;
  std::string top;  // the tables' folder
  std::vector<AreaFile> areaFiles;
  if (configForm) {
    AreaListing listing = ListAreaFiles(options.config);
    if (!listing.error.empty()) {
      console.Err(ShownName(listing.error));
      return 1;
    }
    configProblems = std::move(listing.problems);
    configNotes = std::move(listing.notes);
    top = options.outFolder.empty() ? listing.root : options.outFolder;
    if (listing.files.empty()) {
      for (const std::string& line : configNotes) Print(console, true, line);
      for (const std::string& line : configProblems) Print(console, true, line);
      console.Err(ShownName(fmt::format("Error: no scenery file found in {}", options.config)));
      return 1;
    }
    for (AreaFile& f : listing.files) {
      LibraryEntry e;
      e.job.inputName = f.input;
      e.job.outputName = options.outFolder.empty()
                             ? DeriveOutputName(f.input)
                             : JoinPath(options.outFolder, DeriveOutputName(f.relative));
      e.relative = f.relative;
      e.size = f.size;
      entries.push_back(std::move(e));
    }
    areaFiles = std::move(listing.files);
  } else if (folderForm) {
    SceneryListing listing = FindSceneryFiles(options.folder);
    if (!listing.error.empty()) {
      console.Err(ShownName(listing.error));
      return 1;
    }
    if (listing.files.empty()) {
      console.Err(ShownName(fmt::format("Error: no scenery file found in {}", options.folder)));
      return 1;
    }
    for (SceneryFile& f : listing.files) {
      LibraryEntry e;
      e.job.inputName = JoinPath(options.folder, f.relative);
      e.job.outputName = options.outFolder.empty()
                             ? DeriveOutputName(e.job.inputName)
                             : JoinPath(options.outFolder, DeriveOutputName(f.relative));
      e.relative = f.relative;
      e.size = f.size;
      e.refusal = std::move(f.problem);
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

  // The tables go beside the documents' tree; the airports' rows wait
  // there until they are written (with --list, in the system's folder for
  // temporaries).
  if (!configForm) top = options.outFolder.empty() ? options.folder : options.outFolder;
  CRowSpool spool(toFiles ? top : std::string());
  // The tables and the page may write at most what the budget of all the
  // inputs together allows.
  uint64_t inputBytes = 0;
  for (const LibraryEntry& e : entries) inputBytes += e.size;
  COutputBudget tableBudget(inputBytes);

  const unsigned jobs = options.jobs == 0 ? UsableProcessors() : options.jobs;
  // The 64 MB that a run may hold above the inputs of its jobs holds what
  // about four jobs keep besides: each document's blocks (four of 1 MB
  // while a thread of its own writes them) and what each job's thread's
  // heap keeps of the large buffers it freed (its last input among them).
  // More jobs at once write each document's blocks on the job's own
  // thread, holding one, and have each large buffer mapped on its own and
  // given back when freed; fewer keep the writers' threads and the heaps'
  // reuse, which save time.
  constexpr size_t kJobsWithinSlack = 4;
  const bool manyJobs = std::min<size_t>(jobs, entries.size()) > kJobsWithinSlack;
  std::vector<Slot> slots(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    LibraryEntry& e = entries[i];
    e.job.force = options.force;
    e.job.writerThread = !manyJobs;
    e.job.svg = options.svg;
    e.job.noFiles = options.list;
    e.job.onlyKinds = options.onlyKinds;
    e.job.airports = options.airports;
    // The report names the files that held the airports asked for.
    e.job.census = folderForm || options.list || !options.airports.empty();
    e.job.spool = &spool;
    FileResult& r = slots[i].result;
    r.file = e.relative;
    r.document = DeriveOutputName(e.relative);
    if (configForm) {
      r.area = areaFiles[i].area;
      r.areaTitle = areaFiles[i].areaTitle;
      r.layer = areaFiles[i].layer;
    }
  }
  std::vector<std::filesystem::path> madeFolders;
  if (toFiles && folderForm && !options.outFolder.empty()) madeFolders = MakeOutputFolders(entries);
  // The names are settled once the folders are there.
  if (toFiles) RefuseSharedNames(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].refusal.empty()) continue;
    FileResult& r = slots[i].result;
    r.exitCode = 1;
    r.status = FileStatus::kFailed;
    r.problems = 1;
    r.firstProblem = entries[i].refusal;
    r.document.clear();
    slots[i].done.store(true, std::memory_order_release);
  }

  if (!options.quiet && !options.list) console.Out("Program Morvane  version 2006-12-30");

  // Signals stop the run in order from here to the end, the tables
  // included.
  CStopSignals signals;
  int signal = 0;
  {
    for (LibraryEntry& e : entries) e.job.stop = &signals.Stop();
    CProgress progress(entries, slots);
#ifdef __GLIBC__
    // A fixed threshold (the allocator's first one) keeps it from raising
    // it after each large buffer freed.
    if (manyJobs) mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
    const std::vector<size_t> order = JobOrder(entries);
    RunJobs(
        entries.size(), jobs,
        [&](size_t k) {
          const size_t i = order[k];
          if (!entries[i].refusal.empty()) return;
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
    if (finished && s.result.status != FileStatus::kOk &&
        s.result.status != FileStatus::kNoAirport) {
      allClean = false;
    }
    if (!finished || s.result.exitCode == 1) s.result.document.clear();
    results.push_back(std::move(s.result));
    // A refused file's area is known before it is run.
    if (configForm) {
      const AreaFile& f = areaFiles[results.size() - 1];
      results.back().area = f.area;
      results.back().areaTitle = f.areaTitle;
      results.back().layer = f.layer;
    }
  }

  // The tables, from the finished files in path order, row by row; none
  // after an interruption, which would leave them incomplete.
  std::vector<std::string> tableErrors;
  bool listFailed = false, tablesOutOfMemory = false, tablesWritten = false;
  // Which definitions are in effect, for the runs that followed the
  // documents.
  const bool census = folderForm || options.list;
  AirportEffects effects;
  // The conflicts read the airports back from the spool.
  auto rowsOf = [&](const FileResult& r, const std::function<bool(const AirportRow&)>& row) {
    std::string error;
    return spool.ForEach(r, row, error);
  };
  if (signal == 0 && !options.find.empty()) {
    effects = WorkOutEffects(results, rowsOf);
    bool all = true;
    for (const std::string& line : FindLines(options.find, effects, results, all)) {
      Print(console, false, line);
    }
    return all ? 0 : 1;
  }
  if (signal == 0) {
    try {
      if (census) effects = WorkOutEffects(results, rowsOf);
      if (options.list) {
        std::string error = ListAirports(results, effects, spool, tableBudget, console);
        if (!error.empty()) {
          listFailed = true;
          tableErrors.push_back(std::move(error));
        }
      } else if (folderForm) {
        auto index = [&](CTableFile& file) {
          for (const FileResult& r : results) {
            if (!file.Write(IndexRow(r, configForm))) return;
          }
        };
        const std::string airportsPath = JoinPath(top, kAirportsFileName);
        std::string spoolError;
        auto airports = [&](CTableFile& file) {
          size_t flat = 0;
          for (const FileResult& r : results) {
            auto row = [&](const AirportRow& a) {
              const std::string_view effect = EffectName(effects.effects[flat++]);
              return file.Write(AirportTableRow(a, r, configForm, effect));
            };
            if (!spool.ForEach(r, row, spoolError)) return;
          }
        };
        auto conflicts = [&](CTableFile& file) {
          for (const AirportConflict& c : effects.conflicts) {
            if (!file.Write(ConflictRow(c, effects, results))) return;
          }
        };
        // The tables and the page are one set: all of them are put in place
        // together, or none.
        COutputFiles tables(options.force);
        std::string error =
            WriteTableFile(JoinPath(top, kIndexFileName), Bom(IndexHeader(configForm)), index,
                           tables, &tableBudget);
        if (!error.empty()) tableErrors.push_back(std::move(error));
        error = WriteTableFile(airportsPath, Bom(AirportHeader(configForm)), airports, tables,
                               &tableBudget);
        if (error.empty() && !spoolError.empty()) {
          error =
              fmt::format("Error: unable to write output file {}: {}", airportsPath, spoolError);
        }
        if (!error.empty()) tableErrors.push_back(std::move(error));
        error = WriteTableFile(JoinPath(top, kConflictsFileName), Bom(ConflictHeader()), conflicts,
                               tables, &tableBudget);
        if (!error.empty()) tableErrors.push_back(std::move(error));
        auto log = [&](CTableFile& file) {
          for (const std::string& line : configNotes) {
            if (!file.Write(LogLine(line))) return;
          }
          for (const std::string& line : configProblems) {
            if (!file.Write(LogLine(line))) return;
          }
          for (size_t i = 0; i < results.size(); ++i) {
            const FileResult& r = results[i];
            if (!done[i] || r.problems == 0) continue;
            if (!file.Write(LogLine(fmt::format("{}: exit code {}", r.file, r.exitCode)))) return;
            if (r.lines.empty()) {
              // A file refused before its run, or one that ran out of
              // memory: the one line it has.
              if (!file.Write(LogLine("  " + r.firstProblem))) return;
            }
            for (const std::string& line : r.lines) {
              if (!file.Write(LogLine("  " + line))) return;
            }
          }
        };
        error = WriteTableFile(JoinPath(top, kLogFileName), kLogHeader, log, tables, &tableBudget);
        if (!error.empty()) tableErrors.push_back(std::move(error));
        // With pictures, the page that shows them beside the airports' table.
        if (options.svg) {
          std::vector<std::string_view> effectNames;
          effectNames.reserve(effects.effects.size());
          for (Effect e : effects.effects) effectNames.push_back(EffectName(e));
          error = WriteAirportsPage(
              JoinPath(top, kLibraryPageFileName),
              fmt::format("Airports of {}", configForm ? options.config : options.folder), top,
              results, spool, effectNames, configForm, tables, tableBudget, signals.Stop());
          if (!error.empty()) tableErrors.push_back(std::move(error));
        }
        // A signal that came while they were written leaves what was there,
        // and so do tables that would pass the budget.
        if (tableErrors.empty() && !tableBudget.Spent() && signals.Signal() == 0) {
          if (tables.Commit(error)) {
            tablesWritten = true;
          } else {
            tableErrors.push_back(std::move(error));
          }
        }
      }
    } catch (const std::bad_alloc&) {
      // What was being written is removed as the stack unwinds.
      tablesOutOfMemory = true;
    }
  }

  for (const std::string& line : configNotes) Print(console, reportToErr, line);
  for (const std::string& line : configProblems) Print(console, reportToErr, line);
  for (const std::string& line : ReportLines(results, done, signal != 0)) {
    Print(console, reportToErr, line);
  }
  RemoveEmptyFolders(std::move(madeFolders));
  if (census && signal == 0 && !tablesOutOfMemory) {
    Print(console, reportToErr, ConflictLine(effects));
  }
  bool airportMissing = false;
  if (signal == 0 && !options.airports.empty()) {
    for (const std::string& line : AirportReportLines(options.airports, results, done, spool)) {
      airportMissing = airportMissing || line.starts_with("Warning: ");
      Print(console, reportToErr, line);
    }
  }
  for (const std::string& line : tableErrors) Print(console, reportToErr, line);
  // Tables that would pass the budget are not written: the run fails, as
  // one whose output would pass it does.
  const bool overBudget = tableBudget.Spent();
  if (overBudget) Print(console, reportToErr, kOutputBudgetMessage);
  if (tablesWritten) {
    std::string line = fmt::format("Tables written in {}: {}, {}, {}, {}", top, kIndexFileName,
                                   kAirportsFileName, kConflictsFileName, kLogFileName);
    if (options.svg) line += fmt::format(", {}", kLibraryPageFileName);
    Print(console, reportToErr, line);
  }
  if (tablesOutOfMemory) console.ErrWithoutMemory(kNoMemoryForOutput);

  // A signal that came while the tables were written ends the run as well.
  if (signals.Signal() != 0) return 128 + signals.Signal();
  if (!anyDocument || listFailed || overBudget) return 1;
  return allClean && !airportMissing && configProblems.empty() && tableErrors.empty() &&
                 !tablesOutOfMemory
             ? 0
             : 2;
}

}  // namespace morvane
