#include "run/driver.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <new>
#include <optional>

#include "container/bgl_section.h"
#include "container/run_context.h"
#include "container/section_table.h"
#include "container/write_filter.h"
#include "decode/text.h"
#include "output/output_budget.h"
#include "output/output_files.h"
#include "output/platform.h"

namespace morvane {

namespace {

// Position of the extension dot of the last path component, or npos.
size_t ExtensionDot(std::string_view name, PathStyle style) {
  size_t componentStart = LastComponentStart(name, style);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= componentStart) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string DeriveOutputName(std::string_view inputName, PathStyle style) {
  return OutputStem(inputName, style) + ".xml";
}

std::string OutputStem(std::string_view name, PathStyle style) {
  size_t dot = ExtensionDot(name, style);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string_view HeaderProblem(ByteView file) {
  if (file.empty()) return "empty file";
  if (!file.Has(0, 4)) return "too short for a header";
  if (file.Get(BglHeader::kMagic1) != 0x0201 || file.Get(BglHeader::kMagic2) != 0x1992) {
    // The header of the earlier generation begins with its world set
    // number, 1.
    return file.Get(BglHeader::kMagic1) == 0x0001 ? "an older generation of the format"
                                                  : "not a BGL file";
  }
  if (!file.Has(0, BglHeader::kLength)) return "too short for a header";
  if (file.Get(BglHeader::kHeaderSize) != 0x38) return "a damaged header";
  uint64_t tableBytes =
      static_cast<uint64_t>(file.Get(BglHeader::kSectionCount)) * SectionEntry::kLength;
  if (!file.Has(BglHeader::kLength, tableBytes)) return "a damaged header";
  return {};
}

std::string CtimeText(const std::tm& t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : "???";
  const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : "???";
  return fmt::format("{} {} {:2} {:02}:{:02}:{:02} {}", day, month, t.tm_mday, t.tm_hour, t.tm_min,
                     t.tm_sec, 1900 + t.tm_year);
}

std::string CurrentTimeStamp() { return CtimeText(LocalTime(std::time(nullptr))); }

void WritePrologue(CXmlOutput& out, std::string_view inputName, std::string_view timeStamp) {
  out.Write("<?xml version=\"1.0\"?>\r\n\r\n");
  out.Row(FMT_COMPILE("<!-- {} disassembled by Morvane {} -->\r\n\r\n"),
          CommandLineText(inputName, TextPlace::kComment), timeStamp);
  out.Write("<FSData version=\"9.0\"\r\n");
  out.Write("xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'\r\n");
  out.Write("xsi:noNamespaceSchemaLocation=\"bglcomp.xsd\">\r\n\r\n");
}

void WriteEpilogue(CXmlOutput& out) { out.Write("\r\n</FSData>\r\n"); }

namespace {

// Adds a picture to the run's outputs and writes it; called on the threads
// that draw the pictures, several at once. Nothing when it is written;
// otherwise the line to report, after which the run will leave no file in
// place (no line when the picture would pass the run's output budget,
// which says so itself).
std::optional<std::string> WritePicture(COutputFiles& files, const std::string& fileName,
                                        std::string_view text, COutputBudget& budget) {
  if (!budget.Charge(text.size())) return std::string();
  std::string error;
  if (files.WriteCompanion(fileName, text, error)) return std::nullopt;
  return error;
}

// The run on a loaded file: the document goes to `out`, opened on a file of
// `files` unless it is kept in memory; model files join `files`.
int DecompileLoaded(std::span<const uint8_t> bytes, const DecompileOptions& options,
                    COutputFiles& files, CXmlOutput& out, CConsole& console) {
  if (options.quiet) console.SetQuiet(true);
  ByteView file(bytes.data(), bytes.size());
  if (std::string_view problem = HeaderProblem(file); !problem.empty()) {
    console.Err(
        fmt::format(FMT_COMPILE("{}: {}: {}"), kNotThisKindLine, options.inputName, problem));
    return 1;
  }
  const std::string documentName = options.toStdout ? std::string("-") : options.outputName;
  // Whatever the file repeats, the run writes no more than its budget.
  COutputBudget budget(bytes.size());
  // Model files are named after the document; when it goes to standard
  // output, after the input, as if no output name were given.
  const std::string modelsAfter =
      options.toStdout ? DeriveOutputName(options.inputName) : options.outputName;
  if (options.inMemory) {
    out.OpenInMemory();
  } else if (options.noFiles) {
    out.OpenDiscarding();
  } else {
    // The document goes to a temporary, standard output's too, so that no
    // byte of it is seen before every file of the run is known to be made.
    std::string reason;
    COutputFile* document = options.toStdout
                                ? files.StandardOutput(reason)
                                : files.Create(options.outputName, OutputKind::kDocument, reason);
    if (!document) {
      console.Err(fmt::format(FMT_COMPILE("Error: unable to open output file {}: {}"), documentName,
                              reason));
      return 1;
    }
    files.SetCompanionStem(OutputStem(modelsAfter));
    out.Open(*document, options.writerThread);
  }
  // With --svg each airport's picture is drawn from the document as it is
  // written, on threads of their own, and joins the run's outputs beside it
  // from the thread that drew it; a failure comes back to this thread.
  // Made before the guard below, so that an abandoned document is shown
  // to them no more before they go.
  bool picturesFailed = false;
  std::unique_ptr<CDocumentPictures> pictures;
  // A run that ends early (an exception) writes no more of the document.
  struct AbandonGuard {
    CXmlOutput& out;
    ~AbandonGuard() {
      out.Abandon();
      out.SetBudget(nullptr);
    }
  } guard{out};
  out.SetBudget(&budget);
  if (options.pictures && !options.noFiles) {
    pictures = options.pictures(
        OutputStem(modelsAfter),
        [&files, &budget](const std::string& fileName, std::string_view text) {
          return WritePicture(files, fileName, text, budget);
        },
        [&](const std::string& line) {
          picturesFailed = true;
          if (!line.empty()) console.Err(line);
        });
  }
  if (options.documentTap || pictures) {
    out.SetTap([&](std::string_view piece) {
      if (options.documentTap) options.documentTap(piece);
      if (pictures) pictures->Feed(piece);
    });
  }
  console.Progress(fmt::format(FMT_COMPILE("Analyzing file {}"), ShownName(options.inputName)));

  WritePrologue(out, options.inputName,
                options.timeStamp.empty() ? CurrentTimeStamp() : options.timeStamp);
  bool otherWriteFailed = false;
  CWriteFilter filter(options.onlyKinds, options.airports);
  {
    CRunContext run(file, out, console, modelsAfter);
    if (!filter.All()) run.filter = &filter;
    run.outputs = options.noFiles ? nullptr : &files;
    run.budget = &budget;
    run.threads = options.threads;
    if (options.pieceBytes != 0) run.pieceBytes = options.pieceBytes;
    if (options.directBytes != 0) run.directBytes = options.directBytes;
    if (options.heldBytes != 0) run.heldBytes = options.heldBytes;
    CSectionHandlers handlers = CreateSectionHandlers(run);
    RunSectionHandlers(run, handlers);
    otherWriteFailed = run.writeFailed;
  }
  if (options.warnMissingAirports) {
    for (const std::string& ident : filter.Missing()) {
      console.Out(
          fmt::format(FMT_COMPILE("Warning: airport {} is not in this file"), ShownName(ident)));
    }
  }
  // Without any of the airports asked for there is nothing to edit: no
  // document is put in place.
  if (filter.ChoosesAirports() && !filter.AnyWritten()) return 1;
  WriteEpilogue(out);
  // Closing charges the last block: the budget is looked at after it. The
  // temporaries are removed with the run's files.
  const bool closed = out.Close();
  if (pictures) pictures->Finish();
  if (budget.Spent()) {
    console.Err(kOutputBudgetMessage);
    return 1;
  }
  if (!closed) {
    console.Err(fmt::format(FMT_COMPILE("Error: unable to write output file {}"), documentName));
    return 1;
  }
  if (otherWriteFailed || picturesFailed) return 1;
  if (std::string error; !files.Commit(error)) {
    console.Err(error);
    return 1;
  }
  // Written, but any line other than a progress line means that part of
  // the input was not decoded or not matched.
  return console.ProblemCount() != 0 ? 2 : 0;
}

}  // namespace

int DecompileBuffer(std::span<const uint8_t> bytes, const DecompileOptions& options,
                    CXmlOutput& out, CConsole& console) {
  COutputFiles files(options.force);
  return DecompileLoaded(bytes, options, files, out, console);
}

int DecompileFile(const DecompileOptions& options, CConsole& console) {
  if (!options.noFiles) InstallSignalCleanup();
  if (options.toStdout) console.SetOutToErr(true);
  // A failed allocation unwinds to here, the temporaries removed on the
  // way, and is reported without allocating again.
  console.ReserveForOutOfMemory(std::max(std::string_view(kNoMemoryForInput).size(),
                                         std::string_view(kNoMemoryForOutput).size()));
  InputFile input;
  try {
    input = ReadInputFile(options.inputName);
    switch (input.status) {
      case InputFile::Status::kCannotOpen:
        console.Err(fmt::format(FMT_COMPILE("Error: unable to open input file {}: {}"),
                                options.inputName, input.reason));
        return 1;
      case InputFile::Status::kNoMemory:
        break;
      case InputFile::Status::kReadFailed:
        console.Err("Error in reading input file");
        return 1;
      case InputFile::Status::kRead:
        break;
    }
  } catch (const std::bad_alloc&) {
    input.status = InputFile::Status::kNoMemory;
  }
  if (input.status == InputFile::Status::kNoMemory) {
    console.ErrWithoutMemory(kNoMemoryForInput);
    return 1;
  }
  const std::span<const uint8_t> bytes(input.bytes.get(), input.size);
  // The threads hold pieces of the document ahead of it: when memory runs
  // out on several, the run is made once more on one, which holds none.
  // That is possible only while none of the document has reached the
  // caller's tap, which cannot take it back (standard output is given the
  // document only when the run's files are put in place).
  unsigned threads = options.threads;
  for (;;) {
    bool handedOn = false;
    try {
      COutputFiles files(options.force, input.identity);
      CXmlOutput out;
      // Noted while the output is still there, also when unwinding.
      struct NoteHandedOn {
        const CXmlOutput& out;
        bool& handedOn;
        ~NoteHandedOn() { handedOn = out.HandedOn(); }
      } note{out, handedOn};
      if (threads == options.threads) return DecompileLoaded(bytes, options, files, out, console);
      DecompileOptions once = options;
      once.threads = threads;
      return DecompileLoaded(bytes, once, files, out, console);
    } catch (const std::bad_alloc&) {
      const bool seen = handedOn && options.documentTap;
      if (threads <= 1 || seen) {
        console.ErrWithoutMemory(kNoMemoryForOutput);
        return 1;
      }
    }
    threads = 1;
    console.StartAgain();
  }
}

}  // namespace morvane
