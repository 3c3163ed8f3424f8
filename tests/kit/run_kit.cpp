#include "kit/run_kit.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef MORVANE_KIT_LIBXML2
#include <libxml/parser.h>
#endif

#include "app/run_morvane.h"
#include "kit/xml_check.h"
#include "output/console.h"
#include "output/platform.h"
#include "output/xml_output.h"
#include "run/driver.h"
#include "threads/thread_pool.h"

#ifndef MORVANE_EXE
// Used when the build does not define the program's path; the bare name is then left to the
// system's program search.
#define MORVANE_EXE "Morvane"
#endif

namespace morvane::kit {

// Only a CR directly before an LF is dropped. A lone CR stays, so CR CR LF becomes CR LF and a
// doubled line end remains visible to a test.
std::string Unix(std::string_view crlf) {
  std::string s;
  s.reserve(crlf.size());
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n') continue;
    s.push_back(crlf[i]);
  }
  return s;
}

std::string KitRun::Body() const {
  std::string doc = Unix(document);
  const std::string open = "xsi:noNamespaceSchemaLocation=\"bglcomp.xsd\">\n\n";
  const std::string close = "\n</FSData>\n";
  size_t start = doc.find(open);
  // A document without the frame's opening is returned whole, so a failed comparison shows what
  // was really written.
  if (start == std::string::npos) return doc;
  start += open.size();
  size_t end =
      doc.size() >= close.size() && doc.compare(doc.size() - close.size(), close.size(), close) == 0
          ? doc.size() - close.size()
          : doc.size();
  // With an empty body the frame's closing text begins at the last newline of the opening text,
  // which puts end one before start; the test keeps that from wrapping the length.
  return end >= start ? doc.substr(start, end - start) : std::string();
}

std::string XmlProblem(const std::string& document) {
#ifndef MORVANE_KIT_LIBXML2
  return XmlCheck(document);
#else
  // Clears what an earlier parse left behind, so that the error read below belongs to this
  // document.
  xmlResetLastError();
  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "document.xml",
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc) {
    xmlFreeDoc(doc);
    return {};
  }
  const xmlError* e = xmlGetLastError();
  return e && e->message ? "line " + std::to_string(e->line) + ": " + e->message
                         : "not an XML document";
#endif
}

void (*g_piecesDiffer)(const std::string& what) = nullptr;

KitRun Decompile(const std::vector<uint8_t>& bytes, const std::string& outputName,
                 const std::string& inputName) {
  CConsole console = CConsole::InMemory();
  CXmlOutput out;
  DecompileOptions options;
  options.inputName = inputName;
  options.outputName = outputName;
  // A fixed time keeps documents from different runs comparable byte for byte.
  options.timeStamp = "Tue Dec 22 10:00:00 2026";
  options.inMemory = true;
  KitRun run;
  run.exitCode = DecompileBuffer(bytes, options, out, console);
  run.document = out.Document();
  run.out = console.CapturedOut();
  run.err = console.CapturedErr();
  // The runs in pieces write no file, so that they find the folder as the
  // first run did whatever other tests do there; a first run that could
  // not write its model files is not compared.
  const bool filesFailed = run.err.find("unable to open output file") != std::string::npos ||
                           run.err.find("unable to write output file") != std::string::npos;
  // The repeats reuse options, so names and time stamp match the first run and only the settings
  // changed in the loop differ. Whatever they find, the caller gets the result of the first run.
  if (g_piecesDiffer && !filesFailed) {
    // Pieces formatted ahead, pieces written in their place, and pieces
    // formatted ahead of which those that outgrow a share of 2 KB are
    // dropped and written in their place.
    struct Way {
      size_t directBytes, heldBytes;
      const char* how;
    };
    for (const Way& way : {Way{size_t{1} << 30, 0, "ahead: "}, Way{1, 0, "in their place: "},
                           Way{size_t{1} << 30, 6 * 2048, "outgrown: "}}) {
      CConsole piecesConsole = CConsole::InMemory();
      CXmlOutput piecesOut;
      // Set only after the first run, which may therefore still write its model files.
      options.noFiles = true;
      options.threads = 4;
      options.pieceBytes = 1;
      options.directBytes = way.directBytes;
      options.heldBytes = way.heldBytes;
      const std::string how = way.how;
      int piecesExit = DecompileBuffer(bytes, options, piecesOut, piecesConsole);
      if (piecesExit != run.exitCode) g_piecesDiffer(how + "exit code");
      if (piecesOut.Document() != run.document) g_piecesDiffer(how + "document");
      if (piecesConsole.CapturedOut() != run.out) {
        g_piecesDiffer(how + "standard output:\n" + piecesConsole.CapturedOut());
      }
      if (piecesConsole.CapturedErr() != run.err) {
        g_piecesDiffer(how + "standard error:\n" + piecesConsole.CapturedErr());
      }
    }
  }
  return run;
}

KitRun RunInProcess(const std::vector<std::string>& args) {
  // The first element stands for the program name, as in main. The others point into the strings
  // of args, which outlive the call.
  std::vector<const char*> argv{"Morvane"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  CConsole console = CConsole::InMemory();
  KitRun run;
  run.exitCode = RunMorvane(static_cast<int>(argv.size()), argv.data(), console);
  run.out = console.CapturedOut();
  run.err = console.CapturedErr();
  return run;
}

NoThreads::NoThreads() {
  SetThreadRefusalHook([] { return true; });
}

// Installs an empty hook instead of restoring an earlier one, so of two overlapping objects the
// first to be destroyed ends the refusal for both.
NoThreads::~NoThreads() { SetThreadRefusalHook({}); }

std::filesystem::path Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps CR LF as it is in the file, which rawOut and rawErr depend on.
  std::ifstream in(Path(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The stream creates the file but not its folder, which must already exist.
  std::ofstream out(Path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  // With an error code passed in, a path that cannot be examined counts as absent instead of
  // throwing.
  std::error_code error;
  return std::filesystem::exists(Path(path), error);
}

std::filesystem::path ScratchRoot() {
  // The process id keeps test programs that run at the same time out of each other's folders.
  return std::filesystem::temp_directory_path() / ("morvane-test-" + std::to_string(getpid()));
}

std::string ScratchDir(std::string_view name) {
  std::filesystem::path dir = ScratchRoot() / std::string(name);
  // Asking for the same name again deletes what the earlier call's user left there, so one name
  // serves one user at a time.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::u8string text = dir.u8string();
  return std::string(text.begin(), text.end());
}

std::string ProgramPath() { return MORVANE_EXE; }

uint64_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    // The value is given in kB: 2048 is returned as 2097152. For other keys the rest of the line
    // is skipped, so that the next word read is a key again.
    if (key == "VmSize:") {
      uint64_t kb = 0;
      status >> kb;
      return kb * 1024;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

#ifdef _WIN32

namespace {
// One argument as the C runtime of the started program takes the command
// line apart: quoted, with the backslashes before a quote doubled.
std::wstring QuoteArgument(const std::wstring& a) {
  std::wstring q = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote the backslashes are doubled and one more escapes the quote itself: one
    // backslash and a quote become three and a quote. Elsewhere they are literal and stay as they
    // are.
    q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    q.push_back(c);
  }
  // Trailing backslashes are doubled too, or the last one would escape the closing quote.
  q.append(2 * backslashes, L'\\');
  return q + L"\"";
}

HANDLE InheritableFile(const std::wstring& name, DWORD access, DWORD disposition) {
  // The TRUE makes the handle inheritable, without which the started program could not use it as a
  // standard stream.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

KitRun RunProgram(const std::vector<std::string>& args, const std::string& workDir) {
  std::string line;
  for (const std::string& a : args) {
    std::wstring quoted = QuoteArgument(Widen(a));
    line.append(line.empty() ? "" : " ").append(Narrow(quoted));
  }
  return RunProgramLine(line, workDir);
}

KitRun RunProgramLine(const std::string& line, const std::string& workDir) {
  // Each run empties this same folder, so runs must not overlap within a process; the results are
  // copied into the KitRun before returning.
  std::string dir = ScratchDir("program-run");
  std::wstring outFile = Widen(dir + "/stdout"), errFile = Widen(dir + "/stderr");
  std::wstring cmd = QuoteArgument(Widen(MORVANE_EXE));
  if (!line.empty()) cmd.append(L" ").append(Widen(line));
  HANDLE in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = InheritableFile(outFile, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = InheritableFile(errFile, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  KitRun run;
  // Stays -1 when the program cannot be started.
  run.exitCode = -1;
  std::wstring folder = Widen(workDir);
  // CreateProcessW may write to the command line, hence the mutable buffer. With no separate
  // program name it takes the first quoted part as the program, and the TRUE lets the three
  // handles be inherited.
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  // The console lines as the tests expect them everywhere: one '\n' each.
  run.rawOut = ReadFile(dir + "/stdout");
  run.rawErr = ReadFile(dir + "/stderr");
  run.out = Unix(run.rawOut);
  run.err = Unix(run.rawErr);
  return run;
}

#else

namespace {
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
      // added and the quoting opened again.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}
}  // namespace

KitRun RunProgram(const std::vector<std::string>& args, const std::string& workDir) {
  std::string dir = ScratchDir("program-run");
  std::string outFile = dir + "/stdout", errFile = dir + "/stderr";
  std::string cmd;
  // If cd fails the program is not run and its redirections are not made, so both outputs come
  // back empty with the shell's non-zero exit code.
  if (!workDir.empty()) cmd.append("cd ").append(ShellQuote(workDir)).append(" && ");
  cmd.append(ShellQuote(MORVANE_EXE));
  for (const std::string& a : args) cmd.append(" ").append(ShellQuote(a));
  cmd.append(" >").append(ShellQuote(outFile));
  cmd.append(" 2>").append(ShellQuote(errFile));
  cmd.append(" </dev/null");
  int status = std::system(cmd.c_str());
  KitRun run;
  // The status is the shell's: a program it cannot find shows as 127, and -1 means that the shell
  // did not exit normally or could not be started.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.rawOut = run.out = ReadFile(outFile);
  run.rawErr = run.err = ReadFile(errFile);
  return run;
}

#endif

}  // namespace morvane::kit
