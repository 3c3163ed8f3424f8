// libFuzzer harness: the whole decompile of one input, from the header check
// to the epilog, with the document in memory and model files in a scratch
// directory of its own.
//
// After each input it checks what every run must give, whatever the bytes:
// - the run ends within a time bound (MORVANE_FUZZ_LIMIT_MS, default 5000);
// - an accepted file yields a well-formed XML document (libxml2), and the
//   picture of each of its airports is well-formed too;
// - nothing but model files named after the document lands in the scratch
//   directory, no temporary file is left behind, and a failed run leaves no
//   file at all.
// MORVANE_FUZZ_PRINT=1 shows each run's console and document, for looking
// into a finding.
// A breach prints what went wrong and aborts, so libFuzzer keeps the input.
//
// An input that opens with the file magic (01 02) is decompiled as it
// stands. Any other input is the data of one subsection: its first byte
// chooses the section type (and the subsection's record count), and the
// harness wraps the rest in a valid container, with a name list for the
// airports it holds. Mutations then land in the records rather than in the
// container.
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bytes/byte_view.h"
#include "output/console.h"
#include "output/xml_output.h"
#include "pictures/airport_pictures.h"
#include "run/driver.h"

namespace {

namespace fs = std::filesystem;
using morvane::CConsole;
using morvane::CXmlOutput;
using morvane::DecompileOptions;

constexpr std::string_view kPrologue = "<?xml version=\"1.0\"?>\r\n\r\n";
constexpr std::string_view kEpilogue = "\r\n</FSData>\r\n";
constexpr std::string_view kDocumentStem = "fuzz";

struct Harness {
  fs::path scratch;
  long limitMs = 5000;
  bool print = false;  // MORVANE_FUZZ_PRINT: show console and document of each run
};

Harness& State() {
  static Harness* harness = [] {
    auto* h = new Harness;
    if (const char* limit = std::getenv("MORVANE_FUZZ_LIMIT_MS")) h->limitMs = std::atol(limit);
    h->print = std::getenv("MORVANE_FUZZ_PRINT") != nullptr;
    std::string pattern = (fs::temp_directory_path() / "morvane-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    h->scratch = pattern;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(State().scratch, ec);
    });
    return h;
  }();
  return *harness;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}
void Append32(std::vector<uint8_t>& b, uint32_t v) {
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, v);
}

constexpr uint32_t kSectionTypes[] = {3, 19, 23, 24, 32, 34, 35, 37, 39, 43, 44, 46};
constexpr uint32_t kAirportSection = 3;
constexpr uint32_t kNameListSection = 39;

struct WrappedSection {
  uint32_t type;
  uint32_t count;
  std::span<const uint8_t> data;
};

// Header, section table, subsection tables (one subsection, or one group of
// one block for types 32 and 35), then the data.
std::vector<uint8_t> BuildContainer(const std::vector<WrappedSection>& sections) {
  constexpr size_t kHeader = 56, kSectionEntry = 20, kSubsectionEntry = 16, kBlockEntry = 8;
  auto blocks = [](uint32_t type) { return type == 32 || type == 35; };
  size_t tables = kHeader + kSectionEntry * sections.size();
  size_t data = tables;
  for (const WrappedSection& s : sections) {
    data += kSubsectionEntry + (blocks(s.type) ? kBlockEntry : 0);
  }

  std::vector<uint8_t> file(kHeader);
  Put16(file, 0, 0x0201);
  Put16(file, 2, 0x1992);
  Put32(file, 4, kHeader);
  Put32(file, 20, static_cast<uint32_t>(sections.size()));
  std::vector<uint8_t> subsectionTables, payload;
  for (const WrappedSection& s : sections) {
    uint32_t tableAt = static_cast<uint32_t>(tables + subsectionTables.size());
    uint32_t dataAt = static_cast<uint32_t>(data + payload.size());
    uint32_t size = static_cast<uint32_t>(s.data.size());
    for (uint32_t v : {s.type, 0u, 1u, tableAt, size}) Append32(file, v);
    if (blocks(s.type)) {
      for (uint32_t v : {0u, 1u, 0u, 0u, dataAt, size}) Append32(subsectionTables, v);
    } else {
      for (uint32_t v : {0u, s.count, dataAt, size}) Append32(subsectionTables, v);
    }
    payload.insert(payload.end(), s.data.begin(), s.data.end());
  }
  file.insert(file.end(), subsectionTables.begin(), subsectionTables.end());
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

// A name-list record with one entry, named "N" in every list, for each
// airport record of `airports` (walked by their size fields, at most 64).
std::vector<uint8_t> NameListFor(std::span<const uint8_t> airports) {
  constexpr size_t kRecord = 42, kLists = 5, kListBytes = 6, kEntry = 20;
  constexpr size_t kAirportIdent = 40, kEntryIdent = 8;
  std::vector<uint32_t> idents;
  morvane::ByteView view(airports.data(), airports.size());
  for (size_t pos = 0; view.Has(pos, kAirportIdent + 4) && idents.size() < 64;) {
    idents.push_back(view.U32(pos + kAirportIdent));
    uint32_t size = view.U32(pos + 2);
    if (size < 6) break;
    pos += size;
  }
  size_t table = kRecord + kLists * kListBytes;
  std::vector<uint8_t> record(table + kEntry * idents.size());
  for (size_t l = 0; l < kLists; ++l) {
    size_t list = kRecord + kListBytes * l;
    Put16(record, 6 + 2 * l, 1);                             // one string
    Put32(record, 18 + 4 * l, static_cast<uint32_t>(list));  // its table: one offset, 0
    record[list + 4] = 'N';
  }
  Put16(record, 16, static_cast<uint32_t>(idents.size()));
  Put32(record, 38, static_cast<uint32_t>(table));
  for (size_t i = 0; i < idents.size(); ++i) {
    Put32(record, table + kEntry * i + kEntryIdent, idents[i]);
  }
  return record;
}

std::vector<uint8_t> Wrap(const uint8_t* data, size_t size) {
  uint8_t selector = size ? data[0] : 0;
  uint32_t type = kSectionTypes[selector % std::size(kSectionTypes)];
  uint32_t count = selector / std::size(kSectionTypes);
  std::span<const uint8_t> payload(data + (size ? 1 : 0), size ? size - 1 : 0);
  if (type != kAirportSection) return BuildContainer({{type, count, payload}});
  std::vector<uint8_t> names = NameListFor(payload);
  return BuildContainer({{kNameListSection, 1, names}, {type, count, payload}});
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "==morvane-fuzz== %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

void QuietXmlErrors(void*, const char*, ...) {}

// Empty when the document parses as well-formed XML, else libxml2's message.
std::string XmlError(const std::string& document) {
  xmlResetLastError();
  xmlDocPtr doc =
      xmlReadMemory(document.data(), static_cast<int>(document.size()), "document.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  std::string error;
  if (!doc) {
    const xmlError* e = xmlGetLastError();
    error = e && e->message ? "line " + std::to_string(e->line) + ": " + e->message
                            : "libxml2 gave no document";
  } else {
    xmlFreeDoc(doc);
  }
  return error;
}

// True for the name of a model file: the document's stem, '_', two or more
// digits, ".mdl".
bool IsModelFileName(std::string_view name) {
  if (!name.starts_with(kDocumentStem) || !name.ends_with(".mdl")) return false;
  std::string_view number =
      name.substr(kDocumentStem.size(), name.size() - kDocumentStem.size() - 4);
  if (number.size() < 3 || number[0] != '_') return false;
  return number.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

// Model files are named after the document's stem; anything else (a
// temporary file among them) is a file written where the user did not ask
// for it. A failed run leaves nothing. Removes what it finds.
void CheckAndClearScratch(const fs::path& scratch, bool failed) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch, ec)) {
    std::string name = entry.path().filename().string();
    if (!IsModelFileName(name)) Fail("file left outside the model files (a temporary?)", name);
    if (failed) Fail("failed run left a file in place", name);
    fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, QuietXmlErrors);
  State();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& h = State();
  DecompileOptions options;
  options.inputName = "fuzz.bgl";
  options.outputName = (h.scratch / (std::string(kDocumentStem) + ".xml")).string();
  options.timeStamp = "Tue Dec 22 10:00:00 2026";
  options.inMemory = true;

  CConsole console = CConsole::InMemory();
  CXmlOutput out;
  auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> wrapped;
  std::span<const uint8_t> file(data, size);
  if (size < 2 || data[0] != 0x01 || data[1] != 0x02) {
    wrapped = Wrap(data, size);
    file = wrapped;
  }
  int exitCode = morvane::DecompileBuffer(file, options, out, console);

  if (exitCode < 0 || exitCode > 2)
    Fail("exit code other than 0, 1 or 2", std::to_string(exitCode));
  // 0 is a clean run, 2 a written document with problem lines.
  if (exitCode == 0 && console.ProblemCount() != 0) {
    Fail("exit code 0 after a problem line", console.FirstProblem());
  }
  if (exitCode == 2 && console.ProblemCount() == 0) {
    Fail("exit code 2 without a problem line", console.CapturedOut());
  }
  const std::string& document = out.Document();
  if (!document.empty()) {
    if (document.compare(0, kPrologue.size(), kPrologue) != 0) {
      Fail("document does not open with the prolog", document.substr(0, 200));
    }
    if (document.size() < kEpilogue.size() ||
        document.compare(document.size() - kEpilogue.size(), kEpilogue.size(), kEpilogue) != 0) {
      Fail("document does not end with the epilog",
           document.substr(document.size() > 200 ? document.size() - 200 : 0));
    }
    std::string error = XmlError(document);
    if (!error.empty()) Fail("document is not well-formed XML", error);
    // Every airport's picture is well-formed too, whatever its values.
    morvane::CAirportPictures pictures("fuzz", [](const morvane::AirportPicture& picture) {
      std::string svgError = XmlError(picture.svg);
      if (!svgError.empty()) Fail("airport picture is not well-formed XML", svgError);
    });
    pictures.Feed(document);
    if (!pictures.Finish()) Fail("the document reader ended inside a tag", "");
  } else if (exitCode != 1) {
    Fail("completed run without a document", console.CapturedOut());
  }
  CheckAndClearScratch(h.scratch, exitCode == 1);
  if (h.print) std::fprintf(stderr, "%s%s\n", console.CapturedOut().c_str(), document.c_str());

  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  if (ms > h.limitMs) {
    Fail("run took too long",
         std::to_string(ms) + " ms, limit " + std::to_string(h.limitMs) + " ms");
  }

  // Written in pieces of one subsection each on two threads, the run is
  // the same.
  CConsole piecesConsole = CConsole::InMemory();
  CXmlOutput piecesOut;
  options.threads = 2;
  options.pieceBytes = 1;
  int piecesExit = morvane::DecompileBuffer(file, options, piecesOut, piecesConsole);
  if (piecesExit != exitCode) Fail("in pieces, another exit code", std::to_string(piecesExit));
  if (piecesOut.Document() != document) Fail("in pieces, another document", "");
  if (piecesConsole.CapturedOut() != console.CapturedOut() ||
      piecesConsole.CapturedErr() != console.CapturedErr()) {
    Fail("in pieces, other console lines", piecesConsole.CapturedOut());
  }
  CheckAndClearScratch(h.scratch, exitCode == 1);
  return 0;
}
