// Running the tool from tests: in-memory decompiles and the real program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::kit {

struct KitRun {
  int exitCode = 0;
  std::string document;  // as written, with CR LF line ends
  std::string out;       // standard output, one '\n' per line
  std::string err;       // standard error
  // RunProgram: the bytes of standard output and error as the program wrote
  // them (on Windows with CR LF line ends; `out` and `err` have '\n').
  std::string rawOut, rawErr;

  // The section output: the document between the frame's opening root tag
  // and its closing rows, with CR LF turned into "\n".
  std::string Body() const;
};

// Decompiles `bytes` in one process, the document in memory; model files
// go beside `outputName`. When `g_piecesDiffer` is set (the test programs
// set it), the run is made again in pieces of one subsection each on four
// threads, formatted ahead, written in their place, and formatted ahead
// with 2 KB each to hold (those that outgrow it written in their place),
// without writing any file, and what differs from the first run (document, lines or exit code)
// is reported to it; a first run that could not write its files is not
// compared.
extern void (*g_piecesDiffer)(const std::string& what);
KitRun Decompile(const std::vector<uint8_t>& bytes, const std::string& outputName = "kit.xml",
                 const std::string& inputName = "kit.bgl");

// Empty when `document` parses as well-formed XML, else the parser's
// message with its line.
std::string XmlProblem(const std::string& document);

// Runs the Morvane program with the given arguments, in the folder
// `workDir` when one is given; standard input is empty.
KitRun RunProgram(const std::vector<std::string>& args, const std::string& workDir = "");

// Runs the program's command line with the given arguments in this process
// (so that a test's hooks reach it): the exit code and the console lines
// (`out` and `err`); the document goes where the arguments say.
KitRun RunInProcess(const std::vector<std::string>& args);

// While one lives, every thread the program would start is refused, as on a
// system that has none to give.
class NoThreads {
 public:
  NoThreads();
  ~NoThreads();
  NoThreads(const NoThreads&) = delete;
  NoThreads& operator=(const NoThreads&) = delete;
};

#ifdef _WIN32
// Runs the Morvane program with `line` after its name on the command line
// as a user types it in cmd: quotes, wildcards and all, taken apart by the
// program's own start-up.
KitRun RunProgramLine(const std::string& line, const std::string& workDir = "");
#endif

// A UTF-8 name as a path (on Windows the narrow name would be taken in the
// ANSI code page).
std::filesystem::path Path(const std::string& name);

// The path of the Morvane program that the tests run.
std::string ProgramPath();

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

// The folder of this test process's scratch directories, below the
// system's folder for temporaries.
std::filesystem::path ScratchRoot();
// A fresh empty directory for the test's files, below ScratchRoot().
std::string ScratchDir(std::string_view name);

// The address space the process has mapped, in bytes (0 where the system
// does not tell it).
uint64_t MappedBytes();

// "\r\n" into "\n".
std::string Unix(std::string_view crlf);

}  // namespace morvane::kit
