#include "driver/driver.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <optional>

#include "driver/bgl_section.h"
#include "driver/command_line.h"
#include "driver/run_context.h"
#include "driver/section_table.h"

namespace morvane {

namespace {

// Position of the extension dot of the last path component, or npos.
size_t ExtensionDot(std::string_view name) {
  size_t slash = name.rfind('/');
  size_t componentStart = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= componentStart) return std::string_view::npos;
  return dot;
}

// Length of the UTF-8 sequence at `at`, or 0 when the bytes there are not
// one.
size_t Utf8Length(std::string_view s, size_t at) {
  unsigned char c = static_cast<unsigned char>(s[at]);
  size_t n = c < 0x80 ? 1 : c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80) return 0;
  }
  // No overlong forms, surrogates, code points above U+10FFFF, nor the
  // non-characters U+FFFE and U+FFFF.
  unsigned char c1 = n > 1 ? static_cast<unsigned char>(s[at + 1]) : 0;
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
      (c == 0xF4 && c1 >= 0x90)) {
    return 0;
  }
  if (c == 0xEF && c1 == 0xBF && static_cast<unsigned char>(s[at + 2]) >= 0xBE) return 0;
  return n;
}

enum class TextPlace { kComment, kAttribute };

// A name typed on the command line as document text. Bytes that are not
// UTF-8 characters, and control bytes, become '?'. In a comment, which may
// not hold "--", a blank goes between two dashes; in an attribute value the
// markup characters become entities. Any other name is kept as typed.
std::string CommandLineText(std::string_view name, TextPlace place) {
  std::string text;
  for (size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    size_t n = Utf8Length(name, i);
    if (c < 0x20 || n == 0) {
      text += '?';
      ++i;
      continue;
    }
    std::string_view piece = name.substr(i, n);
    if (place == TextPlace::kComment) {
      if (c == '-' && !text.empty() && text.back() == '-') text += ' ';
    } else if (c == '&') {
      piece = "&amp;";
    } else if (c == '<') {
      piece = "&lt;";
    } else if (c == '>') {
      piece = "&gt;";
    } else if (c == '"') {
      piece = "&quot;";
    }
    text.append(piece);
    i += n;
  }
  return text;
}

}  // namespace

std::string FileNameAttribute(std::string_view name) {
  return CommandLineText(name, TextPlace::kAttribute);
}

std::string DeriveOutputName(std::string_view inputName) { return OutputStem(inputName) + ".xml"; }

std::string OutputStem(std::string_view name) {
  size_t dot = ExtensionDot(name);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool HeaderIsValid(ByteView file) {
  if (!file.Has(0, BglHeader::kLength)) return false;
  if (file.U16(BglHeader::kMagic1) != 0x0201 || file.U16(BglHeader::kMagic2) != 0x1992 ||
      file.U32(BglHeader::kHeaderSize) != 0x38) {
    return false;
  }
  uint64_t tableBytes =
      static_cast<uint64_t>(file.U32(BglHeader::kSectionCount)) * SectionEntry::kLength;
  return file.Has(BglHeader::kLength, tableBytes);
}

std::string CurrentTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  // The form of ctime: "Wed Jun 30 21:49:08 1993".
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &local);
  return std::string(buf).substr(0, 24);
}

void WritePrologue(CXmlOutput& out, std::string_view inputName, std::string_view timeStamp) {
  out.WriteString("<?xml version=\"1.0\"?>\n\n");
  out.Format("<!-- %s disassembled by Morvane %s -->\n\n",
             CommandLineText(inputName, TextPlace::kComment), timeStamp);
  out.WriteString("<FSData version=\"9.0\"\n");
  out.WriteString("xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'\n");
  out.WriteString("xsi:noNamespaceSchemaLocation=\"bglcomp.xsd\">\n\n");
}

void WriteEpilogue(CXmlOutput& out) { out.WriteString("\n</FSData>\n"); }

int DecompileBuffer(std::span<const uint8_t> bytes, const DecompileOptions& options,
                    CXmlOutput& out, CConsole& console) {
  if (options.quiet) console.SetQuiet(true);
  ByteView file(bytes.data(), bytes.size());
  if (!HeaderIsValid(file)) {
    console.Err("Error: BGL is not of a type that can be disassembled by this program");
    return 1;
  }
  if (options.inMemory) {
    out.OpenInMemory();
  } else if (!out.OpenForWriting(options.outputName)) {
    console.Err("Error: unable to open output file");
    return 1;
  }
  console.Progress(fmt::format("Analyzing file {}", options.inputName));

  WritePrologue(out, options.inputName, options.timeStamp);
  bool otherWriteFailed = false;
  {
    CRunContext run(file, out, console, options.outputName);
    CSectionHandlers handlers = CreateSectionHandlers(run);
    RunSectionHandlers(run, handlers);
    otherWriteFailed = run.writeFailed;
  }
  WriteEpilogue(out);
  if (!out.Close()) {
    console.ErrF("Error: unable to write output file %s", options.outputName);
    return 1;
  }
  if (otherWriteFailed) return 1;
  // Written, but any line other than a progress line means that part of
  // the input was not decoded or not matched.
  return console.ProblemCount() != 0 ? 2 : 0;
}

int RunMorvane(int argc, const char* const* argv, CConsole& console) {
  CommandLine line = ParseCommandLine(argc, argv);
  if (std::optional<int> answered = AnswerWithoutRun(line, console)) return *answered;

  DecompileOptions options;
  options.inputName = line.names[0];
  options.outputName = line.names.size() >= 2 ? line.names[1] : DeriveOutputName(line.names[0]);
  options.force = line.force;
  options.quiet = line.quiet;

  console.SetQuiet(options.quiet);
  console.Progress("Program Morvane  version 2006-12-30");

  std::FILE* in = std::fopen(options.inputName.c_str(), "rb");
  struct stat st {};
  if (!in || fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (in) std::fclose(in);
    console.ErrF("Error: unable to open input file %s", options.inputName);
    return 1;
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
    std::fclose(in);
    console.Err("Error: insufficient memory to hold input file");
    return 1;
  }
  // Read straight into memory that is not first cleared: the file fills
  // all of it, or the run ends here.
  size_t size = static_cast<size_t>(st.st_size);
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
  if (!bytes) {
    std::fclose(in);
    console.Err("Error: insufficient memory to hold input file");
    return 1;
  }
  size_t got = size == 0 ? 0 : std::fread(bytes.get(), 1, size, in);
  std::fclose(in);
  if (got != size) {
    console.Err("Error in reading input file");
    return 1;
  }

  options.timeStamp = CurrentTimeStamp();
  CXmlOutput out;
  return DecompileBuffer(std::span<const uint8_t>(bytes.get(), size), options, out, console);
}

}  // namespace morvane
