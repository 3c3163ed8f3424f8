// What a run may overwrite and what it refuses, and what a failed or
// interrupted run leaves: the real program run in a fresh folder per case.
// These cases fork, send signals and make FIFOs: POSIX systems only (the
// Windows cases are in output_files_windows_test.cpp).
#ifndef _WIN32
#include "output/output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/run_morvane.h"
#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "output/console.h"
#include "run/driver.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using kit::BglFile;
using kit::Blob;

const std::string kModel0 = "model zero\r\n\x1a";
const std::string kModel1 = "model one";
const std::string kHandWritten = "<?xml version=\"1.0\"?>\n<FSData version=\"9.0\">\n</FSData>\n";
// An earlier document of this program, with an input name longer than one
// read of the file's first lines.
const std::string kEarlierDocument =
    "<?xml version=\"1.0\"?>\r\n\r\n<!-- " + std::string(10000, 'p') +
    "/old.bgl disassembled by Morvane Mon Jan  1 10:00:00 2024 -->\r\n\r\n"
    "<FSData version=\"9.0\">\r\n</FSData>\r\n";
const std::string kPrologue = "<?xml version=\"1.0\"?>\r\n\r\n<!-- in.bgl disassembled by Morvane ";

// A scenery file with two models; `exclusions` exclusion rectangles make
// the document about 230 bytes longer each, after the model elements.
std::vector<uint8_t> SceneryFile(size_t exclusions = 0, std::string model1 = kModel1) {
  Blob table, data;
  const std::string models[] = {kModel0, model1};
  for (uint32_t k = 0; k < 2; ++k) {
    table.U32(0).U32(0).U32(0).U32(k + 1);
    table.U32(48 + static_cast<uint32_t>(data.size())).U32(static_cast<uint32_t>(models[k].size()));
    data.Str(models[k], false);
  }
  BglFile file;
  file.Section(43, {{0, 2, table.Append(data)}});
  if (exclusions > 0) {
    Blob rectangles;
    for (size_t k = 0; k < exclusions; ++k) rectangles.U16(8).Zeros(18);
    file.Section(46, {{0, 1, rectangles}});
  }
  return file.Build();
}

void Write(const std::string& path, const std::string& text) {
  kit::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// What each entry of a folder is: the bytes of a file, the target of a
// link, or its kind.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::string path = e.path().string();
    struct stat st {};
    lstat(path.c_str(), &st);
    std::string what;
    if (S_ISLNK(st.st_mode)) {
      what = "link to " + fs::read_symlink(e.path()).string();
    } else if (S_ISDIR(st.st_mode)) {
      what = "folder";
    } else if (S_ISFIFO(st.st_mode)) {
      what = "fifo";
    } else {
      what = "file " + kit::ReadFile(path);
    }
    entries[e.path().filename().string()] = what;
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

struct Spawned {
  int exitCode = -1;  // 128 + n when killed by signal n
  std::string out, err;
};

struct SpawnSetup {
  std::string dir;          // the program's working folder
  std::string stdoutFile;   // standard output goes here instead of being captured
  bool stdoutPipe = false;  // standard output is a pipe that nobody reads
  rlim_t fileSizeLimit = RLIM_INFINITY;
  std::function<void(pid_t)> whileRunning;  // called once the program has started
  std::function<int()> body;                // run in the child instead of the program
  // The program's run is made inside the child with every output taking a
  // named temporary, as where the system cannot create a file without one.
  bool named = false;
};

SpawnSetup InFolder(const std::string& dir) {
  SpawnSetup setup;
  setup.dir = dir;
  return setup;
}
SpawnSetup WithFileSizeLimit(rlim_t bytes) {
  SpawnSetup setup;
  setup.fileSizeLimit = bytes;
  return setup;
}
SpawnSetup WithStdoutTo(const std::string& file) {
  SpawnSetup setup;
  setup.stdoutFile = file;
  return setup;
}
SpawnSetup InChild(std::function<int()> body) {
  SpawnSetup setup;
  setup.body = std::move(body);
  return setup;
}

// Runs the program (or `body`) in a child process. A run that has not
// ended after half a minute is killed, so that a blocked run fails the test
// instead of hanging it.
Spawned Spawn(const std::vector<std::string>& args, const SpawnSetup& setup) {
  const std::string capture = kit::ScratchDir("spawn-capture");
  const std::string outFile = setup.stdoutFile.empty() ? capture + "/out" : setup.stdoutFile;
  const std::string errFile = capture + "/err";
  int pipeFds[2] = {-1, -1};
  if (setup.stdoutPipe && pipe(pipeFds) != 0) return {};
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (!setup.dir.empty() && chdir(setup.dir.c_str()) != 0) _exit(120);
    int in = open("/dev/null", O_RDONLY);
    int out =
        setup.stdoutPipe ? pipeFds[1] : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(121);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (setup.stdoutPipe) close(pipeFds[0]);
    // As from an interactive shell, whatever the test was started from; the
    // program must ignore a file-size signal itself.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) signal(s, SIG_DFL);
    rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
    if (setup.fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
    if (setup.body) _exit(setup.body());
    if (setup.named) {
      SetUnnamedOutputs(false);
      std::vector<const char*> argv = {"Morvane"};
      for (const std::string& a : args) argv.push_back(a.c_str());
      CConsole console;
      _exit(RunMorvane(static_cast<int>(argv.size()), argv.data(), console));
    }
    std::vector<std::string> argStrings{kit::ProgramPath()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(123);
  }
  if (setup.stdoutPipe) close(pipeFds[1]);
  if (setup.whileRunning) setup.whileRunning(pid);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (setup.stdoutPipe) close(pipeFds[0]);
  Spawned r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (setup.stdoutFile.empty() && !setup.stdoutPipe) r.out = kit::ReadFile(outFile);
  r.err = kit::ReadFile(errFile);
  return r;
}

// A fresh folder "case" with the input in.bgl, and a folder "elsewhere"
// beside it for the targets of links.
struct Folder {
  std::string root, dir, elsewhere;
};

Folder FreshFolder(const std::string& name, const std::vector<uint8_t>& input = SceneryFile()) {
  Folder f;
  f.root = kit::ScratchDir("output-files/" + name);
  f.dir = f.root + "/case";
  f.elsewhere = f.root + "/elsewhere";
  fs::create_directories(f.dir);
  fs::create_directories(f.elsewhere);
  kit::WriteFile(f.dir + "/in.bgl", input);
  return f;
}

void EarlierRun(const std::string& dir) {
  Write(dir + "/in.xml", kEarlierDocument);
  Write(dir + "/in_00.mdl", "old zero");
  Write(dir + "/in_01.mdl", "old one");
}

// Checks that `name` in `dir` holds what this run writes there.
void ExpectWrittenByTheRun(const std::string& dir, const std::string& name,
                           const std::string& what) {
  std::string path = dir + "/" + name;
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0) << what << ": " << name;
  EXPECT_TRUE(S_ISREG(st.st_mode)) << what << ": " << name;
  std::string content = kit::ReadFile(path);
  if (name == "in_00.mdl") {
    EXPECT_EQ(content, kModel0) << what;
  } else if (name == "in_01.mdl") {
    EXPECT_EQ(content, kModel1) << what;
  } else {
    EXPECT_TRUE(content.starts_with("<?xml version=\"1.0\"?>\r\n\r\n<!-- ")) << what;
    EXPECT_NE(content.find("in.bgl disassembled by Morvane "), std::string::npos) << what;
    EXPECT_TRUE(content.ends_with("\r\n</FSData>\r\n")) << what;
    EXPECT_NE(content.find("in_01.mdl\"\r\n"), std::string::npos) << what;
  }
}

struct Case {
  const char* what;
  std::function<void(const Folder&)> setup;
  std::vector<std::string> args;  // in the case's folder
  int exitCode;
  std::string err;                   // all of standard error
  std::vector<std::string> written;  // the names that hold the run's output afterwards
};

void RunCase(const Case& c, const Folder& f, bool named) {
  if (c.setup) c.setup(f);
  std::map<std::string, std::string> before = Snapshot(f.dir);
  std::map<std::string, std::string> elsewhere = Snapshot(f.elsewhere);

  SpawnSetup setup = InFolder(f.dir);
  setup.named = named;
  Spawned r = Spawn(c.args, setup);

  EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
  EXPECT_EQ(r.err, c.err) << c.what;
  std::map<std::string, std::string> after = Snapshot(f.dir);
  for (const std::string& name : c.written) {
    ExpectWrittenByTheRun(f.dir, name, c.what);
    after.erase(name);
    before.erase(name);
  }
  EXPECT_EQ(after, before) << c.what << ": other names are as they were";
  EXPECT_EQ(Snapshot(f.elsewhere), elsewhere) << c.what << ": link targets are as they were";
}

const std::string kNotOurs = ": it was not written by Morvane (--force replaces it)\n";

TEST(OutputFiles, WhatARunReplacesAndWhatItRefuses) {
  auto refused = [](const std::string& name, const std::string& reason) {
    return "Error: unable to open output file " + name + ": " + reason + "\n";
  };
  const std::vector<std::string> all = {"in.xml", "in_00.mdl", "in_01.mdl"};
  const Case cases[] = {
      {"output is the input",
       nullptr,
       {"in.bgl", "in.bgl"},
       1,
       refused("in.bgl", "it is the input file"),
       {}},
      {"output is the input through ./",
       nullptr,
       {"in.bgl", "./in.bgl"},
       1,
       refused("./in.bgl", "it is the input file"),
       {}},
      {"output is the input through a symbolic link",
       [](const Folder& f) { fs::create_symlink("in.bgl", f.dir + "/link.xml"); },
       {"in.bgl", "link.xml"},
       1,
       refused("link.xml", "it is the input file"),
       {}},
      {"output is a hard link of the input, even with --force",
       [](const Folder& f) { fs::create_hard_link(f.dir + "/in.bgl", f.dir + "/hard.xml"); },
       {"-f", "in.bgl", "hard.xml"},
       1,
       refused("hard.xml", "it is the input file"),
       {}},
      {"a hand-written document is kept",
       [](const Folder& f) { Write(f.dir + "/in.xml", kHandWritten); },
       {"in.bgl"},
       1,
       "Error: unable to open output file in.xml" + kNotOurs,
       {}},
      {"a hand-written document is replaced with --force",
       [](const Folder& f) { Write(f.dir + "/in.xml", kHandWritten); },
       {"-f", "in.bgl"},
       0,
       "",
       all},
      {"an earlier document of this program is replaced with its model files",
       [](const Folder& f) { EarlierRun(f.dir); },
       {"in.bgl"},
       0,
       "",
       all},
      {"a named earlier document of this program is replaced",
       [](const Folder& f) { Write(f.dir + "/in.xml", kEarlierDocument); },
       {"in.bgl", "in.xml"},
       0,
       "",
       all},
      {"a model file without its document is kept",
       [](const Folder& f) { Write(f.dir + "/in_01.mdl", "old one"); },
       {"in.bgl"},
       1,
       "Error: unable to open output file in_01.mdl" + kNotOurs,
       {}},
      {"a model file without its document is replaced with --force",
       [](const Folder& f) { Write(f.dir + "/in_01.mdl", "old one"); },
       {"-f", "--", "in.bgl"},
       0,
       "",
       all},
      {"a model name that is a symbolic link is replaced as a name",
       [](const Folder& f) {
         EarlierRun(f.dir);
         fs::remove(f.dir + "/in_00.mdl");
         Write(f.elsewhere + "/file", "not a model");
         fs::create_symlink("../elsewhere/file", f.dir + "/in_00.mdl");
       },
       {"in.bgl"},
       0,
       "",
       all},
      {"a model name that is a dangling link is replaced as a name",
       [](const Folder& f) {
         EarlierRun(f.dir);
         fs::remove(f.dir + "/in_00.mdl");
         fs::create_symlink("../elsewhere/missing", f.dir + "/in_00.mdl");
       },
       {"in.bgl"},
       0,
       "",
       all},
      {"a model name that is a hard link is replaced as a name",
       [](const Folder& f) {
         EarlierRun(f.dir);
         fs::remove(f.dir + "/in_01.mdl");
         Write(f.elsewhere + "/file", "not a model");
         fs::create_hard_link(f.elsewhere + "/file", f.dir + "/in_01.mdl");
       },
       {"in.bgl"},
       0,
       "",
       all},
      {"a model name that links to the input, even with --force",
       [](const Folder& f) {
         EarlierRun(f.dir);
         fs::remove(f.dir + "/in_01.mdl");
         fs::create_symlink("in.bgl", f.dir + "/in_01.mdl");
       },
       {"-f", "in.bgl"},
       1,
       refused("in_01.mdl", "it is the input file"),
       {}},
      {"a model name that is a scenery file, even with --force",
       [](const Folder& f) {
         EarlierRun(f.dir);
         kit::WriteFile(f.dir + "/in_00.mdl", SceneryFile());
       },
       {"-f", "in.bgl"},
       1,
       refused("in_00.mdl", "it is a scenery file"),
       {}},
      {"a model name that is a folder",
       [](const Folder& f) {
         EarlierRun(f.dir);
         fs::remove(f.dir + "/in_00.mdl");
         fs::create_directory(f.dir + "/in_00.mdl");
       },
       {"-f", "in.bgl"},
       1,
       refused("in_00.mdl", "not a regular file"),
       {}},
      {"a model name that is a FIFO",
       [](const Folder& f) {
         EarlierRun(f.dir);
         fs::remove(f.dir + "/in_01.mdl");
         ASSERT_EQ(mkfifo((f.dir + "/in_01.mdl").c_str(), 0644), 0);
       },
       {"-f", "in.bgl"},
       1,
       refused("in_01.mdl", "not a regular file"),
       {}},
      {"a device as output",
       nullptr,
       {"in.bgl", "/dev/null"},
       1,
       refused("/dev/null", "not a regular file"),
       {}},
      {"a FIFO as output",
       [](const Folder& f) { ASSERT_EQ(mkfifo((f.dir + "/out.xml").c_str(), 0644), 0); },
       {"-f", "in.bgl", "out.xml"},
       1,
       refused("out.xml", "not a regular file"),
       {}},
      // The document goes inside the folder (its files are checked with
      // the command line's); the folder stays.
      {"a folder as output",
       [](const Folder& f) { fs::create_directory(f.dir + "/out.xml"); },
       {"in.bgl", "out.xml"},
       0,
       "",
       {}},
      {"an output in a missing folder",
       nullptr,
       {"in.bgl", "no/out.xml"},
       1,
       refused("no/out.xml", "No such file or directory"),
       {}},
      {"a dangling link as the document is kept",
       [](const Folder& f) { fs::create_symlink("../elsewhere/missing", f.dir + "/in.xml"); },
       {"in.bgl"},
       1,
       "Error: unable to open output file in.xml" + kNotOurs,
       {}},
      {"a dangling link as the document is replaced as a name with --force",
       [](const Folder& f) { fs::create_symlink("../elsewhere/missing", f.dir + "/in.xml"); },
       {"-f", "in.bgl"},
       0,
       "",
       all},
      {"a FIFO as input",
       [](const Folder& f) { ASSERT_EQ(mkfifo((f.dir + "/pipe.bgl").c_str(), 0644), 0); },
       {"pipe.bgl"},
       1,
       "Error: unable to open input file pipe.bgl: not a regular file\n",
       {}},
      // A folder is a library run over the scenery files below it.
      {"a folder as input, without scenery files",
       [](const Folder& f) { fs::create_directory(f.dir + "/d.bgl"); },
       {"d.bgl"},
       1,
       "Error: no scenery file found in d.bgl\n",
       {}},
      {"a missing input",
       nullptr,
       {"missing.bgl"},
       1,
       "Error: unable to open input file missing.bgl: No such file or directory\n",
       {}},
  };
  // No model file goes beside a device (one may be there from elsewhere).
  struct stat devBefore {
  }, devAfter{};
  bool devModel = lstat("/dev/null_00.mdl", &devBefore) == 0;
  // The same whether new files are named when they are put in place or
  // renamed from named temporaries.
  int k = 0;
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "files without a name");
    for (const Case& c : cases) RunCase(c, FreshFolder("case" + std::to_string(k++)), named);
  }
  EXPECT_EQ(lstat("/dev/null_00.mdl", &devAfter) == 0, devModel);
  if (devModel) {
    EXPECT_EQ(devAfter.st_mtime, devBefore.st_mtime);
  }
}

// The document of a file run with its time stamp blanked out.
std::string WithoutTimeStamp(std::string document) {
  size_t at = document.find(" disassembled by Morvane ");
  if (at != std::string::npos) document.replace(at + 25, 24, 24, '#');
  return document;
}

TEST(OutputFiles, ADashWritesTheDocumentToStandardOutput) {
  Folder asFile = FreshFolder("dash-file");
  Folder asDash = FreshFolder("dash-stdout");

  Spawned file = Spawn({"in.bgl"}, InFolder(asFile.dir));
  Spawned dash = Spawn({"in.bgl", "-"}, InFolder(asDash.dir));

  ASSERT_EQ(file.exitCode, 0);
  EXPECT_EQ(file.err, "");
  EXPECT_EQ(dash.exitCode, 0);
  EXPECT_EQ(WithoutTimeStamp(dash.out), WithoutTimeStamp(kit::ReadFile(asFile.dir + "/in.xml")));
  EXPECT_TRUE(dash.out.starts_with(kPrologue));
  EXPECT_EQ(dash.err, file.out);
  EXPECT_EQ(dash.err,
            "Program Morvane  version 2006-12-30\nAnalyzing file in.bgl\n"
            "File contains model data\nDisassembling model section ...\n");
  std::map<std::string, std::string> expected = {{"in.bgl", Snapshot(asDash.dir)["in.bgl"]},
                                                 {"in_00.mdl", "file " + kModel0},
                                                 {"in_01.mdl", "file " + kModel1}};
  EXPECT_EQ(Snapshot(asDash.dir), expected);
}

// Failed runs: the message, the exit code, no temporary left, and the
// earlier document and model files as they were.
struct FailureCase {
  const char* what;
  std::vector<uint8_t> input;
  std::vector<std::string> args;
  SpawnSetup setup;
  int exitCode;
  std::string lastErr;  // the last line of standard error
};

// With `earlier` the run replaces an earlier run's files (each new file
// has a named temporary); without, it puts new files at free names.
void RunFailure(const FailureCase& c, const std::string& name, bool earlier) {
  Folder f = FreshFolder(name, c.input);
  if (earlier) EarlierRun(f.dir);
  std::map<std::string, std::string> before = Snapshot(f.dir);
  SpawnSetup setup = c.setup;
  setup.dir = f.dir;

  Spawned r = Spawn(c.args, setup);

  EXPECT_EQ(r.exitCode, c.exitCode) << c.what << earlier;
  EXPECT_TRUE(r.err.ends_with(c.lastErr)) << c.what << earlier << ": " << r.err;
  EXPECT_EQ(Temporaries(f.dir), std::vector<std::string>{}) << c.what << earlier;
  EXPECT_EQ(Snapshot(f.dir), before) << c.what << earlier;
}

// How many files without a name yet in `dir` the process `pid` holds open
// (the system shows each as "<dir>/#<number> (deleted)").
size_t UnnamedOpenIn(pid_t pid, const std::string& dir) {
  const std::string prefix = fs::canonical(dir).string() + "/#";
  size_t count = 0;
  std::error_code ec;
  for (const fs::directory_entry& e :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::string target = fs::read_symlink(e.path(), ec).string();
    if (!ec && target.starts_with(prefix) && target.ends_with(" (deleted)")) ++count;
  }
  return count;
}

// Signals `signal` to the program once both model files are written, under
// temporary names or without a name: the document is then on its way, and,
// written to a pipe that nobody reads, cannot end.
std::function<void(pid_t)> SignalOnceTheModelsAreWritten(int signal, const std::string& dir) {
  return [signal, dir](pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Temporaries(dir).size() + UnnamedOpenIn(pid, dir) < 2 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, signal);
  };
}

// Runs the program inside the child with a write hook that sends `signal`
// at the document's first write, halfway through it.
std::function<int()> SignalAtTheFirstDocumentWrite(int signal, std::vector<std::string> args) {
  return [signal, args] {
    SetOutputWriteHook([signal](const std::string& name, size_t) {
      if (name == "in.xml") raise(signal);
      return true;
    });
    std::vector<const char*> argv = {"Morvane"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    CConsole console;
    return RunMorvane(static_cast<int>(argv.size()), argv.data(), console);
  };
}

TEST(OutputFiles, AFailedOrInterruptedRunLeavesEveryFileAsItWas) {
  // About 4.6 MB of document, most of it after the model elements.
  const std::vector<uint8_t> large = SceneryFile(20000);
  const std::vector<uint8_t> largeModel = SceneryFile(0, std::string(300000, 'm'));
  const std::string kWriteFailed = "Error: unable to write output file ";
  const FailureCase cases[] = {
      {"the document meets a file-size limit",
       large,
       {"in.bgl"},
       WithFileSizeLimit(256 * 1024),
       1,
       kWriteFailed + "in.xml\n"},
      {"a model file meets a file-size limit",
       largeModel,
       {"in.bgl"},
       WithFileSizeLimit(256 * 1024),
       1,
       kWriteFailed + "in_01.mdl\n"},
      {"the document on a full standard output",
       large,
       {"-f", "in.bgl", "-"},
       WithStdoutTo("/dev/full"),
       1,
       kWriteFailed + "-\n"},
  };
  int k = 0;
  for (bool earlier : {true, false}) {
    for (const FailureCase& c : cases) RunFailure(c, "failure" + std::to_string(k++), earlier);

    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      std::string name = "signal" + std::to_string(signal) + (earlier ? "-earlier" : "-new");
      Folder f = FreshFolder(name + "-stdout", large);
      if (earlier) EarlierRun(f.dir);
      std::map<std::string, std::string> before = Snapshot(f.dir);
      SpawnSetup setup = InFolder(f.dir);
      setup.stdoutPipe = true;
      setup.whileRunning = SignalOnceTheModelsAreWritten(signal, f.dir);
      Spawned r = Spawn({"-f", "in.bgl", "-"}, setup);
      EXPECT_EQ(r.exitCode, 128 + signal) << "signal " << signal << earlier;
      EXPECT_EQ(Temporaries(f.dir), std::vector<std::string>{}) << "signal " << signal << earlier;
      EXPECT_EQ(Snapshot(f.dir), before) << "signal " << signal << earlier;

      RunFailure({"a signal halfway through the document",
                  large,
                  {},
                  InChild(SignalAtTheFirstDocumentWrite(signal, {"in.bgl"})),
                  128 + signal,
                  ""},
                 name + "-file", earlier);
    }
  }
}

TEST(OutputFiles, AnInjectedWriteFailureLeavesNoFile) {
  const std::vector<uint8_t> large = SceneryFile(20000);
  for (bool earlier : {true, false}) {
    for (const char* failing : {"in.xml", "in_00.mdl"}) {
      SCOPED_TRACE(earlier ? "over an earlier run" : "at free names");
      Folder f =
          FreshFolder(std::string("injected-") + failing + (earlier ? "-earlier" : ""), large);
      if (earlier) EarlierRun(f.dir);
      std::map<std::string, std::string> before = Snapshot(f.dir);
      const std::string target = f.dir + "/" + failing;
      SetOutputWriteHook([target](const std::string& name, size_t) { return name != target; });
      const std::string in = f.dir + "/in.bgl";
      const char* argv[] = {"Morvane", in.c_str()};
      CConsole console = CConsole::InMemory();
      int exitCode = RunMorvane(2, argv, console);
      SetOutputWriteHook({});
      EXPECT_EQ(exitCode, 1) << failing;
      EXPECT_EQ(console.CapturedErr(), "Error: unable to write output file " + target + "\n");
      EXPECT_EQ(Temporaries(f.dir), std::vector<std::string>{}) << failing;
      EXPECT_EQ(Snapshot(f.dir), before) << failing;
    }
  }
}

// Runs in threads at once each keep their own outputs, and a failure in
// one removes only its own temporaries.
TEST(OutputFiles, RunsInThreadsKeepTheirOwnFiles) {
  std::vector<Folder> folders;
  for (int k = 0; k < 4; ++k) folders.push_back(FreshFolder("threads" + std::to_string(k)));
  Write(folders[2].dir + "/in_01.mdl", "not ours");
  std::vector<int> exitCodes(folders.size());
  std::vector<std::thread> threads;
  for (size_t k = 0; k < folders.size(); ++k) {
    threads.emplace_back([&, k] {
      CConsole console = CConsole::InMemory();
      DecompileOptions options;
      options.inputName = folders[k].dir + "/in.bgl";
      options.outputName = folders[k].dir + "/in.xml";
      exitCodes[k] = DecompileFile(options, console);
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t k = 0; k < folders.size(); ++k) {
    EXPECT_EQ(exitCodes[k], k == 2 ? 1 : 0) << k;
    EXPECT_EQ(Temporaries(folders[k].dir), std::vector<std::string>{}) << k;
    if (k != 2) {
      for (const char* name : {"in.xml", "in_00.mdl", "in_01.mdl"}) {
        ExpectWrittenByTheRun(folders[k].dir, name, "thread");
      }
    }
  }
  EXPECT_EQ(Snapshot(folders[2].dir).size(), 2u);
}

// A large input is read in pieces side by side: every byte lands in its
// place, whatever the size leaves of the last piece, also when the system
// gives no thread to read them, and a file of a few bytes is read as
// before.
TEST(OutputFiles, AnInputIsReadWholeAtEverySize) {
  constexpr size_t kMb = size_t{1} << 20;
  Folder f = FreshFolder("read-whole");
  for (size_t size : {size_t{0}, size_t{5}, 16 * kMb - 1, 16 * kMb, 16 * kMb + 3, 40 * kMb + 1}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // No piece is like another: each byte tells its place.
    for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 2654435761u) >> 13);
    const std::string name = f.dir + "/big.bgl";
    Write(name, bytes);
    for (bool refused : {false, true}) {
      std::optional<kit::NoThreads> none;
      if (refused) none.emplace();
      InputFile input = ReadInputFile(name);
      ASSERT_EQ(input.status, InputFile::Status::kRead) << refused;
      ASSERT_EQ(input.size, size) << refused;
      EXPECT_TRUE(std::string(reinterpret_cast<const char*>(input.bytes.get()), input.size) ==
                  bytes)
          << refused;
    }
    fs::remove(name);
  }
}

// A run in this process on `in.bgl` of the folder, with the document at
// `output` there; `force` as -f.
struct HereRun {
  int exitCode = -1;
  std::string err;
};
HereRun DecompileHere(const Folder& f, const std::string& output, bool force = false) {
  CConsole console = CConsole::InMemory();
  DecompileOptions options;
  options.inputName = f.dir + "/in.bgl";
  options.outputName = f.dir + "/" + output;
  options.force = force;
  options.quiet = true;
  HereRun r;
  r.exitCode = DecompileFile(options, console);
  r.err = console.CapturedErr();
  return r;
}

// A scenery file is never an output, whatever it holds or whether it is
// there, and --force changes nothing: no hint that it would.
TEST(OutputFiles, ANameOfASceneryFileIsNeverAnOutput) {
  const std::string kOlder = std::string("\x00\x03\x92\x19\x38\x00\x00\x00", 8) + "old";
  std::vector<uint8_t> newer = SceneryFile();
  newer[4] = 0x54;  // a header of another size
  const struct {
    const char* what;
    const char* name;
    std::function<void(const std::string&)> put;  // what is at the name before
  } cases[] = {
      {"an older generation", "x.bgl", [&](const std::string& p) { Write(p, kOlder); }},
      {"a newer generation", "x.BGL", [&](const std::string& p) { kit::WriteFile(p, newer); }},
      {"a text file", "x.Bgl", [](const std::string& p) { Write(p, "just text\n"); }},
      {"a mistyped name that is not there", "missing.bgl", nullptr},
  };
  int k = 0;
  for (const auto& c : cases) {
    for (bool force : {false, true}) {
      Folder f = FreshFolder("scenery-name" + std::to_string(k++));
      if (c.put) c.put(f.dir + "/" + c.name);
      std::map<std::string, std::string> before = Snapshot(f.dir);
      HereRun r = DecompileHere(f, c.name, force);
      EXPECT_EQ(r.exitCode, 1) << c.what << force;
      EXPECT_EQ(r.err, "Error: unable to open output file " + f.dir + "/" + c.name +
                           ": it is a scenery file\n")
          << c.what << force;
      EXPECT_EQ(Snapshot(f.dir), before) << c.what << force;
    }
  }
}

// A model file that already holds its bytes counts as written: the same
// command twice gives the same document and exit code, and a model file
// that differs keeps standard output empty.
TEST(OutputFiles, ADashRunCanBeRepeated) {
  Folder f = FreshFolder("dash-twice");
  std::string outputs[2];
  for (std::string& out : outputs) {
    const std::string capture = f.root + "/doc.xml";
    Spawned r = Spawn({"-q", "in.bgl", "-"}, [&] {
      SpawnSetup setup = WithStdoutTo(capture);
      setup.dir = f.dir;
      return setup;
    }());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    out = kit::ReadFile(capture);
  }
  EXPECT_TRUE(outputs[0].starts_with(kPrologue));
  EXPECT_EQ(WithoutTimeStamp(outputs[0]), WithoutTimeStamp(outputs[1]));
  EXPECT_EQ(Snapshot(f.dir)["in_00.mdl"], "file " + kModel0);
  EXPECT_EQ(Snapshot(f.dir)["in_01.mdl"], "file " + kModel1);

  Folder refused = FreshFolder("dash-refused");
  Write(refused.dir + "/in_01.mdl", "not ours");
  std::map<std::string, std::string> before = Snapshot(refused.dir);
  Spawned r = Spawn({"-q", "in.bgl", "-"}, InFolder(refused.dir));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: unable to open output file in_01.mdl" + kNotOurs);
  EXPECT_EQ(Snapshot(refused.dir), before);
}

// Replacing an earlier document of this program takes along the model
// files it named that this run does not write; any other file stays.
TEST(OutputFiles, ModelFilesOfAnEarlierDocumentThatNoLongerHasThemGo) {
  Folder f = FreshFolder("fewer-models");
  std::string document =
      "<?xml version=\"1.0\"?>\r\n\r\n<!-- in.bgl disassembled by Morvane Mon "
      "Jan  1 10:00:00 2024 -->\r\n\r\n<FSData version=\"9.0\">\r\n";
  for (const char* source :
       {"in_00.mdl", "in_01.mdl", "in_02.mdl", "./in_03.mdl", "in_04.mdl", "other_05.mdl"}) {
    document += "<ModelData\r\n  name=\"0\"\r\n  sourceFile=\"" + std::string(source) +
                "\"\r\n  fileOffset=\"0\"/>\r\n";
  }
  Write(f.dir + "/in.xml", document + "</FSData>\r\n");
  for (const char* name : {"in_00.mdl", "in_01.mdl", "in_02.mdl", "in_03.mdl", "in_5.mdl",
                           "other_05.mdl", "mine.mdl"}) {
    Write(f.dir + "/" + name, "old");
  }
  kit::WriteFile(f.dir + "/in_04.mdl", SceneryFile());
  std::map<std::string, std::string> before = Snapshot(f.dir);

  HereRun r = DecompileHere(f, "in.xml");

  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  std::map<std::string, std::string> expected = before;
  expected.erase("in_02.mdl");
  expected.erase("in_03.mdl");
  std::map<std::string, std::string> after = Snapshot(f.dir);
  for (const char* name : {"in.xml", "in_00.mdl", "in_01.mdl"}) {
    ExpectWrittenByTheRun(f.dir, name, "fewer models");
    after.erase(name);
    expected.erase(name);
  }
  EXPECT_EQ(after, expected);
}

// The name of a temporary made by the process `pid` as a run of it would
// make it.
std::string TemporaryOf(pid_t pid) {
  std::string stat = kit::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int k = 3; k <= 22; ++k) fields >> field;
  return ".morvane-" + std::to_string(pid) + "-" + field + "-0123456789abcdef.tmp";
}

// Temporaries whose run was ended by SIGKILL go with the next run that
// writes to their folder; one of a run that is still going stays.
TEST(OutputFiles, TemporariesOfEndedRunsAreRemovedByTheNextRun) {
  Folder f = FreshFolder("stale-temporaries");
  // A run ended by SIGKILL while its document was open; a document without
  // a name yet leaves nothing, one in a named temporary leaves that.
  auto killedRun = [dir = f.dir](bool named) {
    return Spawn({}, InChild([dir, named] {
                   SetUnnamedOutputs(!named);
                   COutputFiles files(false);
                   std::string reason;
                   COutputFile* file = files.Create(dir + "/in.xml", OutputKind::kDocument, reason);
                   if (!file || !file->Write("<?xml", 5)) return 1;
                   raise(SIGKILL);
                   return 2;
                 }));
  };
  ASSERT_EQ(killedRun(false).exitCode, 128 + SIGKILL);
  const int unnamed = open(f.dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
  EXPECT_EQ(Temporaries(f.dir).size(), unnamed >= 0 ? 0u : 1u);
  if (unnamed >= 0) close(unnamed);
  for (const std::string& name : Temporaries(f.dir)) fs::remove(f.dir + "/" + name);
  ASSERT_EQ(killedRun(true).exitCode, 128 + SIGKILL);
  ASSERT_EQ(Temporaries(f.dir).size(), 1u);
  // One whose creator has ended, in the name form of a process that ran.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  const std::string endedName = TemporaryOf(getpid());  // this process's start time
  std::string stale = endedName;
  stale.replace(9, std::to_string(getpid()).size(), std::to_string(ended));
  waitpid(ended, nullptr, 0);
  Write(f.dir + "/" + stale, "left");
  // A running one: a child that sleeps until it is killed.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t running = fork();
  if (running == 0) {
    close(ready[0]);
    Write(f.dir + "/" + TemporaryOf(getpid()), "being written");
    (void)!write(ready[1], "r", 1);
    for (;;) pause();
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  const std::string live = TemporaryOf(running);
  ASSERT_EQ(Temporaries(f.dir).size(), 3u);

  Spawned r = Spawn({"in.bgl"}, InFolder(f.dir));

  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Temporaries(f.dir), std::vector<std::string>{live});
  EXPECT_EQ(kit::ReadFile(f.dir + "/" + live), "being written");
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  Spawned again = Spawn({"in.bgl"}, InFolder(f.dir));
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(Temporaries(f.dir), std::vector<std::string>{});
}

// What the test puts at a name while the run is between its last check
// and the rename of that name.
struct BetweenCase {
  const char* what;
  bool earlier;      // an earlier run's files are there
  const char* name;  // the name the test changes
  std::function<void(const std::string& path)> put;
  std::string reason;
};

// A file elsewhere that a link at a name leads to.
std::string ElsewhereOf(const std::string& path) {
  return fs::path(path).parent_path().parent_path().string() + "/elsewhere/file";
}

// The set is put in place whole or not at all: a name taken meanwhile is
// refused as it would have been at the start, and every file of the set
// is as it was.
TEST(OutputFiles, ANameTakenBeforeItsRenameIsRefusedAndTheSetMovesBack) {
  const BetweenCase cases[] = {
      {"a hand-written document", false, "in.xml",
       [](const std::string& p) { Write(p, kHandWritten); }, kNotOurs.substr(2)},
      {"a scenery file at the document's name", false, "in.xml",
       [](const std::string& p) { kit::WriteFile(p, SceneryFile()); }, "it is a scenery file\n"},
      {"a scenery file over an earlier model file", true, "in_01.mdl",
       [](const std::string& p) {
         fs::remove(p);
         kit::WriteFile(p, SceneryFile());
       },
       "it is a scenery file\n"},
      {"a folder over the earlier document", true, "in.xml",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
         Write(p + "/inside", "x");
       },
       "not a regular file\n"},
      {"a folder at the document's name", false, "in.xml",
       [](const std::string& p) { fs::create_directory(p); }, "not a regular file\n"},
      // The first model file is in place by then and goes again.
      {"a hand-written file at the second model file's name", false, "in_01.mdl",
       [](const std::string& p) { Write(p, "hand-written"); }, kNotOurs.substr(2)},
      {"a link that leads nowhere at the second model file's name", false, "in_01.mdl",
       [](const std::string& p) { fs::create_symlink("../elsewhere/missing", p); },
       kNotOurs.substr(2)},
      {"a link to a file elsewhere at the document's name", false, "in.xml",
       [](const std::string& p) {
         Write(ElsewhereOf(p), "elsewhere");
         fs::create_symlink("../elsewhere/file", p);
       },
       kNotOurs.substr(2)},
  };
  int k = 0;
  for (bool named : {false, true}) {
    for (const BetweenCase& c : cases) {
      SCOPED_TRACE(named ? "named temporaries" : "files without a name");
      SetUnnamedOutputs(!named);
      Folder f = FreshFolder("between" + std::to_string(k++));
      if (c.earlier) EarlierRun(f.dir);
      const std::string target = f.dir + "/" + c.name;
      // What was there, but for what the test put at the name.
      std::map<std::string, std::string> expected;
      const std::map<std::string, std::string> before = Snapshot(f.dir);
      SetCommitHook([&](const std::string& name) {
        if (name != target) return;
        c.put(target);
        expected = before;
        expected[c.name] = Snapshot(f.dir)[c.name];
      });
      HereRun r = DecompileHere(f, "in.xml");
      SetCommitHook({});
      SetUnnamedOutputs(true);
      EXPECT_EQ(r.exitCode, 1) << c.what;
      EXPECT_EQ(r.err, "Error: unable to open output file " + target + ": " + c.reason) << c.what;
      EXPECT_FALSE(expected.empty()) << c.what;
      EXPECT_EQ(Snapshot(f.dir), expected) << c.what;
      EXPECT_EQ(Temporaries(f.dir), std::vector<std::string>{}) << c.what;
      if (fs::exists(f.elsewhere + "/file")) {
        EXPECT_EQ(kit::ReadFile(f.elsewhere + "/file"), "elsewhere") << c.what;
      }
    }
  }
}

// A signal while the set is put in place moves every file back and ends
// the run with 128 plus its number.
TEST(OutputFiles, ASignalDuringTheRenamesRestoresEverything) {
  for (int signal : {SIGINT, SIGTERM}) {
    for (bool earlier : {true, false}) {
      for (const char* at : {"in_01.mdl", "in.xml"}) {
        Folder f =
            FreshFolder("commit-signal" + std::to_string(signal) + at + (earlier ? "e" : ""));
        if (earlier) EarlierRun(f.dir);
        std::map<std::string, std::string> before = Snapshot(f.dir);
        const std::string target = f.dir + "/" + at;
        Spawned r = Spawn({}, InChild([&] {
                            InstallSignalCleanup();
                            SetCommitHook([&](const std::string& name) {
                              if (name == target) raise(signal);
                            });
                            return DecompileHere(f, "in.xml").exitCode;
                          }));
        EXPECT_EQ(r.exitCode, 128 + signal) << at << earlier;
        EXPECT_EQ(Snapshot(f.dir), before) << at << earlier;
      }
    }
    // The model files are in place and the document waits on a full pipe
    // that nobody reads: the signal moves the model files back.
    Folder f = FreshFolder("copy-signal" + std::to_string(signal), SceneryFile(20000));
    EarlierRun(f.dir);
    std::map<std::string, std::string> before = Snapshot(f.dir);
    SpawnSetup setup = InFolder(f.dir);
    setup.stdoutPipe = true;
    setup.whileRunning = [&](pid_t pid) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (kit::ReadFile(f.dir + "/in_01.mdl") != kModel1 &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(pid, signal);
    };
    Spawned r = Spawn({"-f", "in.bgl", "-"}, setup);
    EXPECT_EQ(r.exitCode, 128 + signal) << "copying";
    EXPECT_EQ(Snapshot(f.dir), before) << "copying";
  }
}

// A run with more files than may wait without a name at once (a picture
// of each airport) puts them all in place, those past that number from
// named temporaries, or moves them all back.
TEST(OutputFiles, ARunWithHundredsOfFilesPutsThemAllInPlaceOrNone) {
  constexpr int kFiles = 300;
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "the document's name taken" : "all names free");
    Folder f = FreshFolder(taken ? "hundreds-taken" : "hundreds");
    const std::map<std::string, std::string> before = Snapshot(f.dir);
    const std::string document = f.dir + "/many.xml";
    {
      COutputFiles files(false);
      std::string reason, error;
      COutputFile* file = files.Create(document, OutputKind::kDocument, reason);
      ASSERT_NE(file, nullptr) << reason;
      ASSERT_TRUE(file->Write(kPrologue.data(), kPrologue.size()));
      ASSERT_TRUE(file->Close());
      for (int k = 0; k < kFiles; ++k) {
        const std::string name = f.dir + "/p" + std::to_string(k) + ".svg";
        ASSERT_TRUE(files.WriteCompanion(name, "picture " + std::to_string(k), error)) << error;
      }
      if (taken) {
        SetCommitHook([&](const std::string& name) {
          if (name == document) Write(document, kHandWritten);
        });
      }
      EXPECT_EQ(files.Commit(error), !taken) << error;
      SetCommitHook({});
      if (taken) {
        EXPECT_EQ(error, "Error: unable to open output file " + document +
                             kNotOurs.substr(0, kNotOurs.size() - 1));
      }
    }
    std::map<std::string, std::string> expected = before;
    if (taken) {
      expected["many.xml"] = "file " + kHandWritten;
    } else {
      expected["many.xml"] = "file " + kPrologue;
      for (int k = 0; k < kFiles; ++k) {
        expected["p" + std::to_string(k) + ".svg"] = "file picture " + std::to_string(k);
      }
    }
    EXPECT_EQ(Snapshot(f.dir), expected);
  }
}

// A file that another run has just placed, in a commit that then fails
// and takes it back, is never one this run counts on as already written:
// it is looked at again once that commit is over.
TEST(OutputFiles, AFileOfACommitThatIsTakenBackIsNotCountedOn) {
  Folder f = FreshFolder("taken-back");
  const std::string model = f.dir + "/out_00.mdl";
  const std::string second = f.dir + "/out_01.mdl";
  COutputFiles first(false);
  std::string reason, error;
  COutputFile* document = first.Create(f.dir + "/out.xml", OutputKind::kDocument, reason);
  ASSERT_NE(document, nullptr) << reason;
  ASSERT_TRUE(document->Write(kPrologue.data(), kPrologue.size()));
  ASSERT_TRUE(document->Close());
  ASSERT_TRUE(first.WriteCompanion(model, kModel0, error)) << error;
  ASSERT_TRUE(first.WriteCompanion(second, "model one", error)) << error;

  // While the first commit has placed its first model file, a hand-written
  // file takes the name of its second, and another set writes the same
  // bytes as the first model file beside a document of its own.
  COutputFiles other(false);
  bool otherWrote = false;
  std::string otherError;
  std::thread writer;
  bool once = false;
  SetCommitHook([&](const std::string& name) {
    if (name != second || std::exchange(once, true)) return;
    Write(second, kHandWritten);
    writer = std::thread([&] { otherWrote = other.WriteCompanion(model, kModel0, otherError); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  EXPECT_FALSE(first.Commit(error));
  SetCommitHook({});
  writer.join();
  ASSERT_TRUE(otherWrote) << otherError;
  EXPECT_TRUE(other.Commit(otherError)) << otherError;
  EXPECT_EQ(kit::ReadFile(model), kModel0);
  EXPECT_EQ(kit::ReadFile(second), kHandWritten);
}

// Starts one program per list of arguments at once in `dir` and waits for
// them all; their standard error goes to files in `scratch`.
std::vector<Spawned> SpawnTogether(const std::vector<std::vector<std::string>>& runs,
                                   const std::string& dir, const std::string& scratch, bool named) {
  std::vector<pid_t> pids;
  std::fflush(nullptr);
  for (size_t k = 0; k < runs.size(); ++k) {
    const std::string err = scratch + "/err" + std::to_string(k);
    pid_t pid = fork();
    if (pid == 0) {
      int in = open("/dev/null", O_RDWR);
      int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || errFd < 0 || chdir(dir.c_str()) != 0) _exit(121);
      dup2(in, 0);
      dup2(in, 1);
      dup2(errFd, 2);
      if (named) {
        // As SpawnSetup::named: the run inside the child, named temporaries.
        SetUnnamedOutputs(false);
        std::vector<const char*> argv = {"Morvane"};
        for (const std::string& a : runs[k]) argv.push_back(a.c_str());
        CConsole console;
        _exit(RunMorvane(static_cast<int>(argv.size()), argv.data(), console));
      }
      std::vector<std::string> argStrings{kit::ProgramPath()};
      argStrings.insert(argStrings.end(), runs[k].begin(), runs[k].end());
      std::vector<char*> argv;
      for (std::string& a : argStrings) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(123);
    }
    pids.push_back(pid);
  }
  std::vector<Spawned> results(runs.size());
  for (size_t k = 0; k < runs.size(); ++k) {
    int status = 0;
    waitpid(pids[k], &status, 0);
    results[k].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    results[k].err = kit::ReadFile(scratch + "/err" + std::to_string(k));
  }
  return results;
}

// Two runs that write different inputs to one name at once: one wins
// whole, the other fails whole, and the model files beside the document
// are always those of the input it names.
TEST(OutputFiles, TwoRunsOnOneNameNeverMix) {
  Folder f = FreshFolder("two-runs");
  kit::WriteFile(f.dir + "/b.bgl", SceneryFile(0, "model of b"));
  fs::rename(f.dir + "/in.bgl", f.dir + "/a.bgl");
  for (int round = 0; round < 24; ++round) {
    for (const char* name : {"out.xml", "out_00.mdl", "out_01.mdl"}) fs::remove(f.dir + "/" + name);
    std::vector<Spawned> runs = SpawnTogether(
        {{"-q", "a.bgl", "out.xml"}, {"-q", "b.bgl", "out.xml"}}, f.dir, f.root, round % 2 == 1);
    int won = 0;
    for (const Spawned& r : runs) {
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << round;
      if (r.exitCode == 0) ++won;
      if (r.exitCode == 1) {
        EXPECT_TRUE(r.err.starts_with("Error: unable to open output file out")) << r.err;
      }
    }
    EXPECT_GE(won, 1) << round;
    const std::string document = kit::ReadFile(f.dir + "/out.xml");
    const bool a = document.find("a.bgl disassembled by Morvane") != std::string::npos;
    const bool b = document.find("b.bgl disassembled by Morvane") != std::string::npos;
    EXPECT_NE(a, b) << round;
    EXPECT_EQ(kit::ReadFile(f.dir + "/out_00.mdl"), kModel0) << round;
    EXPECT_EQ(kit::ReadFile(f.dir + "/out_01.mdl"), a ? kModel1 : "model of b") << round;
    EXPECT_EQ(Temporaries(f.dir), std::vector<std::string>{}) << round;
  }
}

}  // namespace
}  // namespace morvane

#endif
