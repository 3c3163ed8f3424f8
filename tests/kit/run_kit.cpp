#include "kit/run_kit.h"

#include <libxml/parser.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/console.h"
#include "driver/driver.h"
#include "driver/xml_output.h"

#ifndef MORVANE_EXE
#define MORVANE_EXE "Morvane"
#endif

namespace morvane::kit {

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
  if (start == std::string::npos) return doc;
  start += open.size();
  size_t end =
      doc.size() >= close.size() && doc.compare(doc.size() - close.size(), close.size(), close) == 0
          ? doc.size() - close.size()
          : doc.size();
  return end >= start ? doc.substr(start, end - start) : std::string();
}

std::string XmlProblem(const std::string& document) {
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
}

KitRun Decompile(const std::vector<uint8_t>& bytes, const std::string& outputName,
                 const std::string& inputName) {
  CConsole console = CConsole::InMemory();
  CXmlOutput out;
  DecompileOptions options;
  options.inputName = inputName;
  options.outputName = outputName;
  options.timeStamp = "Tue Dec 22 10:00:00 2026";
  options.inMemory = true;
  KitRun run;
  run.exitCode = DecompileBuffer(bytes, options, out, console);
  run.document = out.Document();
  run.out = console.CapturedOut();
  run.err = console.CapturedErr();
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string ScratchDir(std::string_view name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("morvane-test-" + std::to_string(getpid())) / std::string(name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

namespace {
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}
}  // namespace

std::string ProgramPath() { return MORVANE_EXE; }

KitRun RunProgram(const std::vector<std::string>& args, const std::string& cwd) {
  std::string dir = ScratchDir("program-run");
  std::string outFile = dir + "/stdout", errFile = dir + "/stderr";
  std::string cmd;
  if (!cwd.empty()) cmd = "cd " + ShellQuote(cwd) + " && ";
  cmd += ShellQuote(MORVANE_EXE);
  for (const std::string& a : args) cmd.append(" ").append(ShellQuote(a));
  cmd.append(" >").append(ShellQuote(outFile));
  cmd.append(" 2>").append(ShellQuote(errFile));
  cmd.append(" </dev/null");
  int status = std::system(cmd.c_str());
  KitRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(outFile);
  run.err = ReadFile(errFile);
  return run;
}

}  // namespace morvane::kit
