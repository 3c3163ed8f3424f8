// libFuzzer harness: the whole decompile of one input, from the header check
// to the epilog, with the document in memory and model files in a scratch
// directory of its own.
//
// After each input it checks what every run must give, whatever the bytes:
// - the run ends within a time bound (MORVANE_FUZZ_LIMIT_MS, default 5000);
// - an accepted file yields a well-formed XML document (libxml2);
// - nothing but model files named after the document lands in the scratch
//   directory.
// A breach prints what went wrong and aborts, so libFuzzer keeps the input.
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

#include "driver/console.h"
#include "driver/driver.h"
#include "driver/xml_output.h"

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
};

Harness& State() {
  static Harness* harness = [] {
    auto* h = new Harness;
    if (const char* limit = std::getenv("MORVANE_FUZZ_LIMIT_MS")) h->limitMs = std::atol(limit);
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

// Model files are named after the document's stem; anything else is a file
// written where the user did not ask for it. Removes what it finds.
void CheckAndClearScratch(const fs::path& scratch) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(kDocumentStem, 0) != 0) Fail("file written outside the model files", name);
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
  int exitCode =
      morvane::DecompileBuffer(std::span<const uint8_t>(data, size), options, out, console);

  if (exitCode != 0 && exitCode != 1) Fail("exit code other than 0 or 1", std::to_string(exitCode));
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
  } else if (exitCode == 0) {
    Fail("completed run without a document", console.CapturedOut());
  }
  CheckAndClearScratch(h.scratch);

  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  if (ms > h.limitMs) {
    Fail("run took too long",
         std::to_string(ms) + " ms, limit " + std::to_string(h.limitMs) + " ms");
  }
  return 0;
}
