// The run: command line, loading and checking the input, the document frame.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/byte_view.h"
#include "output/console.h"
#include "output/platform.h"
#include "output/xml_output.h"
#include "run/document_pictures.h"

namespace morvane {

// What a failed allocation prints: the input did not fit in memory, or
// what was made of it did not.
inline constexpr const char* kNoMemoryForInput =
    "Error: insufficient memory to hold the input file";
inline constexpr const char* kNoMemoryForOutput = "Error: insufficient memory for the output";

// "x.y.bgl" gives "x.y.xml"; only the last path component (after the last
// '/', and on Windows also after the last '\' or a drive prefix) is
// searched for its last '.', which must not be its first character;
// otherwise the whole name gains ".xml".
std::string DeriveOutputName(std::string_view inputName, PathStyle style = kHostPathStyle);
// The stem that model files are named from: the output name without the
// extension of its last path component, by the same rule.
std::string OutputStem(std::string_view outputName, PathStyle style = kHostPathStyle);

// The start of the line for an input that is not a scenery file of the
// kind this program reads; the input's name and the reason follow it.
inline constexpr std::string_view kNotThisKindLine =
    "Error: BGL is not of a type that can be disassembled by this program";

// Why the file cannot be decompiled, from what its first bytes hold:
// "empty file", "too short for a header", "not a BGL file", "an older
// generation of the format" or "a damaged header". Empty when the file is
// long enough for its header and section table and the header carries the
// three required values.
std::string_view HeaderProblem(ByteView file);

// A time in the form of ctime, without the trailing newline:
// "Wed Jun 30 21:49:08 1993", the day of the month padded with a blank.
std::string CtimeText(const std::tm& time);
// The local time in that form.
std::string CurrentTimeStamp();

void WritePrologue(CXmlOutput& out, std::string_view inputName, std::string_view timeStamp);
void WriteEpilogue(CXmlOutput& out);

struct DecompileOptions {
  std::string inputName;   // as typed; appears in the console and the document comment
  std::string outputName;  // the document's file name; model files go beside it
  std::string timeStamp;   // for the document comment; empty: the current time
  bool inMemory = false;   // keep the document in `out` instead of writing the file
  bool force = false;      // -f: replace existing files that this program did not write
  bool quiet = false;      // -q: no progress lines
  bool toStdout = false;   // the document on standard output; model files named after the input
  bool noFiles = false;    // decompile in memory and write no file at all
  // The document's blocks written by a thread of its own (false: by the
  // run's thread, which then holds one block).
  bool writerThread = true;
  unsigned threads = 1;    // threads that format the document at once
  size_t pieceBytes = 0;   // input bytes of a piece formatted apart; 0: the usual size
  size_t directBytes = 0;  // a piece of more input is written in its place; 0: the usual
  size_t heldBytes = 0;    // the most the pieces formatted ahead hold; 0: the usual
  // --only: the kinds of top-level elements written (ElementKind bits of
  // container/write_filter.h); 0: every kind.
  unsigned onlyKinds = 0;
  // --airport: of the airports only those of these identifiers, as typed.
  std::vector<std::string> airports;
  // A warning for each of `airports` that the file does not hold (a
  // library run reports them over all its files instead).
  bool warnMissingAirports = true;
  // Sees every piece of the document as it is written.
  std::function<void(std::string_view)> documentTap;
  // --svg: makes the pictures written beside the document; empty: none.
  MakePicturesFn pictures;
};

// Checks the header, opens the document, writes the frame and every section,
// and closes it; model files are written beside `options.outputName`.
// Returns the exit code.
int DecompileBuffer(std::span<const uint8_t> bytes, const DecompileOptions& options,
                    CXmlOutput& out, CConsole& console);

// One whole run on one file: reads the input, checks every output name,
// writes the document and its model files under temporary names and puts
// them in place only when all are complete. Returns the exit code. Runs in
// several threads at once may each call it with a console of their own.
int DecompileFile(const DecompileOptions& options, CConsole& console);

}  // namespace morvane
