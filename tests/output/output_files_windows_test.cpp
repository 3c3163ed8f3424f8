// What a run on Windows may overwrite and what it refuses, and what a
// failed run leaves: the real program, started in a fresh folder per case.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/run_morvane.h"
#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "output/console.h"
#include "output/output_files.h"
#include "run/driver.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using kit::BglFile;
using kit::Blob;

const std::string kModel0 = "model zero\r\n\x1a";
const std::string kModel1 = "model one";
const std::string kHandWritten = "<?xml version=\"1.0\"?>\n<FSData version=\"9.0\">\n</FSData>\n";
const std::string kEarlierDocument =
    "<?xml version=\"1.0\"?>\r\n\r\n<!-- C:\\old\\old.bgl disassembled by Morvane Mon Jan  1 "
    "10:00:00 2024 -->\r\n\r\n<FSData version=\"9.0\">\r\n</FSData>\r\n";

// A scenery file with two models.
std::vector<uint8_t> SceneryFile() {
  Blob table, data;
  const std::string models[] = {kModel0, kModel1};
  for (uint32_t k = 0; k < 2; ++k) {
    table.U32(0).U32(0).U32(0).U32(k + 1);
    table.U32(48 + static_cast<uint32_t>(data.size())).U32(static_cast<uint32_t>(models[k].size()));
    data.Str(models[k], false);
  }
  return BglFile().Section(43, {{0, 2, table.Append(data)}}).Build();
}

void Write(const std::string& path, const std::string& text) {
  kit::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string Backslashed(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// What each entry of a folder is: the bytes of a file, or "folder".
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(kit::Path(dir))) {
    std::u8string name = e.path().filename().u8string();
    std::string key(name.begin(), name.end());
    entries[key] = e.is_directory() ? "folder" : "file " + kit::ReadFile(dir + "\\" + key);
  }
  return entries;
}

std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [name, what] : Snapshot(dir)) {
    if (name.starts_with(".morvane-")) names.push_back(name);
  }
  return names;
}

// A fresh folder with the input in.bgl.
std::string FreshFolder(const std::string& name) {
  std::string dir = Backslashed(kit::ScratchDir("output-files-windows\\" + name));
  kit::WriteFile(dir + "\\in.bgl", SceneryFile());
  return dir;
}

void EarlierRun(const std::string& dir) {
  Write(dir + "\\in.xml", kEarlierDocument);
  Write(dir + "\\in_00.mdl", "old zero");
  Write(dir + "\\in_01.mdl", "old one");
}

void ExpectWrittenByTheRun(const std::string& dir, const std::string& name,
                           const std::string& what) {
  std::string content = kit::ReadFile(dir + "\\" + name);
  if (name == "in_00.mdl") {
    EXPECT_EQ(content, kModel0) << what;
  } else if (name == "in_01.mdl") {
    EXPECT_EQ(content, kModel1) << what;
  } else {
    EXPECT_TRUE(content.starts_with("<?xml version=\"1.0\"?>\r\n\r\n<!-- ")) << what;
    EXPECT_TRUE(content.ends_with("\r\n</FSData>\r\n")) << what;
    EXPECT_NE(content.find("in_01.mdl\"\r\n"), std::string::npos) << what;
  }
}

struct Case {
  const char* what;
  std::function<void(const std::string& dir)> setup;
  // In the case's folder; "%" stands for the folder's full name.
  std::vector<std::string> args;
  int exitCode;
  std::string err;  // all of standard error, "%" for the folder; "*" ends a prefix
  std::vector<std::string> written;
};

std::string Expand(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, dir);
  return text;
}

const std::string kNotOurs = ": it was not written by Morvane (--force replaces it)\n";

std::string Refused(const std::string& name, const std::string& reason) {
  return "Error: unable to open output file " + name + ": " + reason + "\n";
}

TEST(WindowsOutputFiles, WhatARunReplacesAndWhatItRefuses) {
  const std::vector<std::string> all = {"in.xml", "in_00.mdl", "in_01.mdl"};
  const Case cases[] = {
      {"output is the input",
       nullptr,
       {"in.bgl", "in.bgl"},
       1,
       Refused("in.bgl", "it is the input file"),
       {}},
      {"output is the input in another spelling (drive, case, slashes)",
       nullptr,
       {"%\\in.bgl", "@/IN.BGL"},
       1,
       Refused("@/IN.BGL", "it is the input file"),
       {}},
      {"output is a hard link of the input, even with --force",
       [](const std::string& dir) {
         fs::create_hard_link(kit::Path(dir + "\\in.bgl"), kit::Path(dir + "\\hard.xml"));
       },
       {"-f", "in.bgl", "hard.xml"},
       1,
       Refused("hard.xml", "it is the input file"),
       {}},
      {"a model name that is a scenery file, even with --force",
       [](const std::string& dir) {
         EarlierRun(dir);
         kit::WriteFile(dir + "\\in_00.mdl", SceneryFile());
       },
       {"-f", "in.bgl"},
       1,
       Refused("in_00.mdl", "it is a scenery file"),
       {}},
      {"a hand-written document is kept",
       [](const std::string& dir) { Write(dir + "\\in.xml", kHandWritten); },
       {"in.bgl"},
       1,
       "Error: unable to open output file in.xml" + kNotOurs,
       {}},
      {"a hand-written document is replaced with --force",
       [](const std::string& dir) { Write(dir + "\\in.xml", kHandWritten); },
       {"-f", "in.bgl"},
       0,
       "",
       all},
      {"an earlier document of this program is replaced with its model files",
       EarlierRun,
       {"in.bgl"},
       0,
       "",
       all},
      {"a model file without its document is kept",
       [](const std::string& dir) { Write(dir + "\\in_01.mdl", "old one"); },
       {"in.bgl"},
       1,
       "Error: unable to open output file in_01.mdl" + kNotOurs,
       {}},
      {"a model name that is a folder",
       [](const std::string& dir) {
         EarlierRun(dir);
         fs::remove(kit::Path(dir + "\\in_00.mdl"));
         fs::create_directory(kit::Path(dir + "\\in_00.mdl"));
       },
       {"-f", "in.bgl"},
       1,
       Refused("in_00.mdl", "not a regular file"),
       {}},
      {"the NUL device as output",
       nullptr,
       {"in.bgl", "NUL"},
       1,
       Refused("NUL", "not a regular file"),
       {}},
      {"a folder as output",
       [](const std::string& dir) { fs::create_directory(kit::Path(dir + "\\out.xml")); },
       {"in.bgl", "out.xml"},
       0,
       "",
       {}},
      {"an output in a missing folder",
       nullptr,
       {"in.bgl", "no\\out.xml"},
       1,
       "Error: unable to open output file no\\out.xml: *",
       {}},
      // A folder is a library run over the scenery files below it.
      {"a folder as input, without scenery files",
       [](const std::string& dir) { fs::create_directory(kit::Path(dir + "\\d.bgl")); },
       {"d.bgl"},
       1,
       "Error: no scenery file found in d.bgl\n",
       {}},
      {"the NUL device as input",
       nullptr,
       {"NUL"},
       1,
       "Error: unable to open input file NUL: not a regular file\n",
       {}},
      {"a missing input",
       nullptr,
       {"missing.bgl"},
       1,
       "Error: unable to open input file missing.bgl: *",
       {}},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string dir = FreshFolder("case" + std::to_string(k++));
    // The other spelling: the drive letter's case changed, '/' for '\'.
    std::string other = dir;
    other[0] =
        static_cast<char>(std::islower(other[0]) ? std::toupper(other[0]) : std::tolower(other[0]));
    std::replace(other.begin(), other.end(), '\\', '/');
    auto expand = [&](std::string text) {
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, other);
      return Expand(text, dir);
    };
    if (c.setup) c.setup(dir);
    std::map<std::string, std::string> before = Snapshot(dir);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(expand(a));

    kit::KitRun r = kit::RunProgram(args, dir);

    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    std::string err = expand(c.err);
    if (err.ends_with("*")) {
      err.pop_back();
      EXPECT_TRUE(r.err.starts_with(err) && r.err.size() > err.size() + 1) << c.what << r.err;
    } else {
      EXPECT_EQ(r.err, err) << c.what;
    }
    std::map<std::string, std::string> after = Snapshot(dir);
    for (const std::string& name : c.written) {
      ExpectWrittenByTheRun(dir, name, c.what);
      after.erase(name);
      before.erase(name);
    }
    EXPECT_EQ(after, before) << c.what << ": other names are as they were";
  }
}

TEST(WindowsOutputFiles, ADashWritesTheDocumentToStandardOutputByteForByte) {
  const std::string asFile = FreshFolder("dash-file"), asDash = FreshFolder("dash-stdout");

  kit::KitRun file = kit::RunProgram({"in.bgl"}, asFile);
  kit::KitRun dash = kit::RunProgram({"in.bgl", "-"}, asDash);

  ASSERT_EQ(file.exitCode, 0);
  EXPECT_EQ(dash.exitCode, 0);
  std::string document = kit::ReadFile(asFile + "\\in.xml");
  size_t stamp = document.find(" disassembled by Morvane ") + 25;
  ASSERT_EQ(dash.rawOut.size(), document.size());
  EXPECT_EQ(dash.rawOut.substr(0, stamp), document.substr(0, stamp));
  EXPECT_EQ(dash.rawOut.substr(stamp + 24), document.substr(stamp + 24));
  EXPECT_EQ(dash.rawErr, file.rawOut);
  EXPECT_EQ(kit::ReadFile(asDash + "\\in_01.mdl"), kModel1);
}

TEST(WindowsOutputFiles, AnInjectedWriteFailureLeavesNoFile) {
  for (const char* failing : {"in.xml", "in_00.mdl"}) {
    const std::string dir = FreshFolder(std::string("injected-") + failing);
    EarlierRun(dir);
    std::map<std::string, std::string> before = Snapshot(dir);
    const std::string target = dir + "\\" + failing;
    SetOutputWriteHook([target](const std::string& name, size_t) { return name != target; });
    const std::string in = dir + "\\in.bgl";
    const char* argv[] = {"Morvane", in.c_str()};
    CConsole console = CConsole::InMemory();
    int exitCode = RunMorvane(2, argv, console);
    SetOutputWriteHook({});
    EXPECT_EQ(exitCode, 1) << failing;
    EXPECT_EQ(console.CapturedErr(), "Error: unable to write output file " + target + "\n");
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{}) << failing;
    EXPECT_EQ(Snapshot(dir), before) << failing;
  }
}

TEST(WindowsOutputFiles, RunsInThreadsKeepTheirOwnFiles) {
  std::vector<std::string> folders;
  for (int k = 0; k < 4; ++k) folders.push_back(FreshFolder("threads" + std::to_string(k)));
  Write(folders[2] + "\\in_01.mdl", "not ours");
  std::vector<int> exitCodes(folders.size());
  std::vector<std::thread> threads;
  for (size_t k = 0; k < folders.size(); ++k) {
    threads.emplace_back([&, k] {
      CConsole console = CConsole::InMemory();
      DecompileOptions options;
      options.inputName = folders[k] + "\\in.bgl";
      options.outputName = folders[k] + "\\in.xml";
      exitCodes[k] = DecompileFile(options, console);
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t k = 0; k < folders.size(); ++k) {
    EXPECT_EQ(exitCodes[k], k == 2 ? 1 : 0) << k;
    EXPECT_EQ(Temporaries(folders[k]), std::vector<std::string>{}) << k;
    if (k != 2) {
      for (const char* name : {"in.xml", "in_00.mdl", "in_01.mdl"}) {
        ExpectWrittenByTheRun(folders[k], name, "thread");
      }
    }
  }
  EXPECT_EQ(Snapshot(folders[2]).size(), 2u);
}

}  // namespace
}  // namespace morvane

#endif
