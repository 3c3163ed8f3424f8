/*
 * Checks how Morvane reads its command line and how a run on it ends. The CommandLine tests call
 * the parser in this process through Parse and compare the fields it fills in or the error text.
 * The Program tests write small scenery files with the kit into a scratch folder, run the program
 * on them, and compare the exit code, the text on both output streams and the files left behind.
 * Many tests are a table of cases and one loop, so a new behaviour is usually a new row, and the
 * arguments or a label go into the failure message. The last test drives CConsole directly, for
 * the count of problem lines that the runs' exit codes reflect.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>

#include "app/morvane_version.h"
#include "container/write_filter.h"
#include "kit/bgl_builder.h"
#include "kit/navaid_records.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"
#include "kit/sample.h"
#include "output/platform.h"

namespace morvane {
namespace {

using kit::BglFile;
using kit::Blob;

// These three texts are compared byte for byte with what the program prints, so a change of
// wording there has to be made here too.
const std::string kUsage = "Usage: Morvane [options] <inputfile> [<outputfile>]\n";
const std::string kHint = "Try 'Morvane --help' for more information.\n";
const std::string kBanner = "Program Morvane  version 2006-12-30\n";

// Puts a program name in front, since argument 0 is not an option or a name, and passes the count
// with it: {"-q", "a.bgl"} becomes a count of 3. The vector is taken by value, so the insertion
// leaves the caller's table row alone. No null pointer follows the last argument, so the parser
// has to go by the count.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "Morvane");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ParsesOptionsBeforeBetweenAndAfterTheNames) {
  struct Case {
    std::vector<const char*> args;
    CommandLine want;
  };
  // Starts from a default CommandLine and lets the row change only the fields it is about. The
  // fields a row leaves out are compared as well, so an option that also switched on another one
  // would fail its row.
  auto with = [](auto set) {
    CommandLine line;
    set(line);
    return line;
  };
  // In a joined word the letters are taken in turn, and j takes the rest of the word or, if
  // nothing is left, the next argument: -qj4 is quiet with 4 jobs, and so is -qj 4. In -j4x the
  // rest is 4x, which is refused as a whole and not read as 4.
  const Case cases[] = {
      {{"-h"}, with([](CommandLine& l) { l.help = true; })},
      {{"--help"}, with([](CommandLine& l) { l.help = true; })},
      {{"--version"}, with([](CommandLine& l) { l.version = true; })},
      {{"-f", "a.bgl"}, with([](CommandLine& l) { l.force = true, l.names = {"a.bgl"}; })},
      {{"--force", "a.bgl"}, with([](CommandLine& l) { l.force = true, l.names = {"a.bgl"}; })},
      {{"-q", "a.bgl"}, with([](CommandLine& l) { l.quiet = true, l.names = {"a.bgl"}; })},
      {{"--quiet", "a.bgl", "b.xml"}, with([](CommandLine& l) {
         l.quiet = true, l.names = {"a.bgl", "b.xml"};
       })},
      {{"-j", "4", "dir"}, with([](CommandLine& l) { l.jobs = 4, l.names = {"dir"}; })},
      {{"--jobs", "12", "dir"}, with([](CommandLine& l) { l.jobs = 12, l.names = {"dir"}; })},
      {{"-j3", "dir"}, with([](CommandLine& l) { l.jobs = 3, l.names = {"dir"}; })},
      {{"--jobs=2", "dir"}, with([](CommandLine& l) { l.jobs = 2, l.names = {"dir"}; })},
      {{"--list", "dir"}, with([](CommandLine& l) { l.list = true, l.names = {"dir"}; })},
      {{"--svg", "a.bgl"}, with([](CommandLine& l) { l.svg = true, l.names = {"a.bgl"}; })},
      {{"-q", "-f", "--svg", "a.bgl"},
       with([](CommandLine& l) { l.quiet = l.force = l.svg = true, l.names = {"a.bgl"}; })},
      // "--" ends the options; a name that begins with '-' follows it.
      {{"--", "-a.bgl"}, with([](CommandLine& l) { l.names = {"-a.bgl"}; })},
      {{"-q", "--", "--help", "-f"}, with([](CommandLine& l) {
         // After "--" even --help and -f are names, so help and force are expected to stay false,
         // while the -q before it still counts.
         l.quiet = true, l.names = {"--help", "-f"};
       })},
      {{"a.bgl", "--", "-q"}, with([](CommandLine& l) {
         // "--" may also follow a name, and it is not itself kept as one.
         l.names = {"a.bgl", "-q"};
       })},
      {{"./-q"}, with([](CommandLine& l) { l.names = {"./-q"}; })},
      // Options after and between the names; "-" alone is a name.
      {{"a.bgl", "-q"}, with([](CommandLine& l) { l.quiet = true, l.names = {"a.bgl"}; })},
      {{"a.bgl", "b.xml", "-q"}, with([](CommandLine& l) {
         l.quiet = true, l.names = {"a.bgl", "b.xml"};
       })},
      {{"a.bgl", "-f", "b.xml", "--svg"}, with([](CommandLine& l) {
         l.force = l.svg = true, l.names = {"a.bgl", "b.xml"};
       })},
      {{"dir", "-j", "2"}, with([](CommandLine& l) { l.jobs = 2, l.names = {"dir"}; })},
      {{"a.bgl", "-"}, with([](CommandLine& l) {
         l.names = {"a.bgl", "-"};
       })},
      {{"-", "-q"}, with([](CommandLine& l) { l.quiet = true, l.names = {"-"}; })},
      {{}, CommandLine()},
      // Short options joined, a number of jobs joined to them or not.
      {{"-qf", "a.bgl"},
       with([](CommandLine& l) { l.quiet = l.force = true, l.names = {"a.bgl"}; })},
      {{"-fq", "a.bgl"},
       with([](CommandLine& l) { l.quiet = l.force = true, l.names = {"a.bgl"}; })},
      {{"-qj4", "dir"},
       with([](CommandLine& l) { l.quiet = true, l.jobs = 4, l.names = {"dir"}; })},
      {{"-qj", "4", "dir"},
       with([](CommandLine& l) { l.quiet = true, l.jobs = 4, l.names = {"dir"}; })},
      {{"-fhq"}, with([](CommandLine& l) { l.force = l.help = l.quiet = true; })},
      // Errors.
      {{"-x", "a.bgl"}, with([](CommandLine& l) { l.error = "Error: unknown option -x"; })},
      {{"a.bgl", "-x"}, with([](CommandLine& l) { l.error = "Error: unknown option -x"; })},
      {{"-qx", "a.bgl"}, with([](CommandLine& l) { l.error = "Error: unknown option -x"; })},
      {{"-m.bgl"}, with([](CommandLine& l) { l.error = "Error: unknown option -m.bgl"; })},
      {{"--bogus"}, with([](CommandLine& l) { l.error = "Error: unknown option --bogus"; })},
      {{"--help=1"}, with([](CommandLine& l) { l.error = "Error: unknown option --help=1"; })},
      {{"--quiet=yes"},
       with([](CommandLine& l) { l.error = "Error: unknown option --quiet=yes"; })},
      {{"-j"}, with([](CommandLine& l) { l.error = "Error: option -j needs a number of jobs"; })},
      {{"dir", "-qj"},
       with([](CommandLine& l) { l.error = "Error: option -j needs a number of jobs"; })},
      {{"-j4x", "dir"}, with([](CommandLine& l) { l.error = "Error: invalid number of jobs 4x"; })},
      {{"--jobs"},
       with([](CommandLine& l) { l.error = "Error: option --jobs needs a number of jobs"; })},
      {{"-j", "0", "dir"},
       with([](CommandLine& l) { l.error = "Error: invalid number of jobs 0"; })},
      {{"-j", "four", "dir"},
       with([](CommandLine& l) { l.error = "Error: invalid number of jobs four"; })},
      {{"--jobs=-2", "dir"},
       with([](CommandLine& l) { l.error = "Error: invalid number of jobs -2"; })},
      {{"-j", "99999999999", "dir"},
       with([](CommandLine& l) { l.error = "Error: invalid number of jobs 99999999999"; })},
      // Airports to find: repeated, as a list, in any case.
      {{"--find", "ksea,,KBFI,", "dir", "--find=EGLL"}, with([](CommandLine& l) {
         // The list is split at commas, empty pieces are dropped and letters are raised to upper
         // case: "ksea,,KBFI," gives KSEA and KBFI. The second --find adds EGLL to them and does
         // not replace them.
         l.find = {"KSEA", "KBFI", "EGLL"}, l.names = {"dir"};
       })},
      {{"dir", "--find"},
       with([](CommandLine& l) { l.error = "Error: option --find needs an airport identifier"; })},
      {{"--find=,", "dir"},
       with([](CommandLine& l) { l.error = "Error: option --find needs an airport identifier"; })},
      {{"a", "b", "c"}, with([](CommandLine& l) { l.error = "Error: too many names"; })},
      {{"a", "-q", "b", "c"}, with([](CommandLine& l) { l.error = "Error: too many names"; })},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    CommandLine got = Parse(c.args);
    EXPECT_EQ(got.error, c.want.error) << shown;
    // After an error the other fields mean nothing, so the parser is free to leave them half
    // filled, and they are not compared.
    if (!c.want.error.empty()) continue;
    EXPECT_EQ(got.help, c.want.help) << shown;
    EXPECT_EQ(got.version, c.want.version) << shown;
    EXPECT_EQ(got.force, c.want.force) << shown;
    EXPECT_EQ(got.quiet, c.want.quiet) << shown;
    EXPECT_EQ(got.list, c.want.list) << shown;
    EXPECT_EQ(got.svg, c.want.svg) << shown;
    EXPECT_EQ(got.jobs, c.want.jobs) << shown;
    EXPECT_EQ(got.names, c.want.names) << shown;
    EXPECT_EQ(got.find, c.want.find) << shown;
  }
}

TEST(CommandLine, AirportsAndKindsOfElements) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> airports;
    // A set of bits, one per kind, joined with OR; 0 is expected when no --only was given.
    unsigned kinds;
    std::string error;
  };
  // Begins with a space because the refused word stands before it. For "airports," that word is
  // the empty piece after the comma, so the expected line has two spaces between "kind" and "for".
  const std::string kKinds =
      " for --only (airports, navaids, waypoints, objects, models, boundaries, exclusions)";
  // Two rules differ from their neighbours. --airport keeps the case as typed, so kjfk stays kjfk,
  // where --find raises it to upper case. --airport skips empty pieces of its list, but --only
  // refuses them, and its kinds must match in case and in the plural form: Airports and navaid are
  // both unknown.
  const Case cases[] = {
      {{"--airport", "KJFK", "a.bgl"}, {"KJFK"}, 0, ""},
      {{"a.bgl", "--airport=kjfk"}, {"kjfk"}, 0, ""},
      {{"--airport", "KJFK,EGLL", "--airport", "LFPG", "a.bgl"}, {"KJFK", "EGLL", "LFPG"}, 0, ""},
      {{"--airport", ",KJFK,,", "a.bgl"}, {"KJFK"}, 0, ""},
      {{"--only", "navaids", "a.bgl"}, {}, kNavaidElements, ""},
      {{"--only=airports,models", "--only", "exclusions", "a.bgl"},
       {},
       kAirportElements | kModelElements | kExclusionElements,
       ""},
      {{"--only", "objects,waypoints,boundaries", "a.bgl"},
       {},
       kObjectElements | kWaypointElements | kBoundaryElements,
       ""},
      // Errors.
      {{"--airport"}, {}, 0, "Error: option --airport needs an airport identifier"},
      {{"--airport", ",", "a.bgl"}, {}, 0, "Error: option --airport needs an airport identifier"},
      {{"--airport="}, {}, 0, "Error: option --airport needs an airport identifier"},
      {{"--only"}, {}, 0, "Error: option --only needs a list of kinds"},
      {{"--only", "navaid", "a.bgl"}, {}, 0, "Error: unknown kind navaid" + kKinds},
      {{"--only", "airports,", "a.bgl"}, {}, 0, "Error: unknown kind " + kKinds},
      {{"--only", "Airports", "a.bgl"}, {}, 0, "Error: unknown kind Airports" + kKinds},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    CommandLine got = Parse(c.args);
    EXPECT_EQ(got.error, c.error) << shown;
    if (!c.error.empty()) continue;
    EXPECT_EQ(got.airports, c.airports) << shown;
    EXPECT_EQ(got.onlyKinds, c.kinds) << shown;
    // Holds for the whole table because the rows without an error name just a.bgl, before or after
    // the options. A row with another name would need its own field.
    EXPECT_EQ(got.names, std::vector<std::string>{"a.bgl"}) << shown;
  }
}

TEST(CommandLine, EveryFormOfTheNumberOfJobsIsTheSame) {
  // The last two forms also join -q with the number of jobs, and one of them gives -q twice, which
  // is not an error. The option may stand on either side of the name.
  const std::vector<std::vector<const char*>> forms = {
      {"-j4", "dir"}, {"-j", "4", "dir"},  {"--jobs", "4", "dir"}, {"--jobs=4", "dir"},
      {"dir", "-j4"}, {"dir", "--jobs=4"}, {"-qj4", "dir", "-q"},  {"-q", "dir", "-qj", "4"},
  };
  for (const auto& form : forms) {
    CommandLine got = Parse(form);
    EXPECT_EQ(got.error, "") << form[0];
    EXPECT_EQ(got.jobs, 4u) << form[0];
    EXPECT_EQ(got.names, std::vector<std::string>{"dir"}) << form[0];
  }
}

// A third name is a run over several files only when every name is a
// scenery file.
TEST(CommandLine, ThreeNamesMustAllBeSceneryFiles) {
  std::string dir = kit::ScratchDir("three-names");
  std::string a = dir + "/a.bgl", b = dir + "/b.bgl";
  // All three files hold the same valid, empty scenery file. The one named .dat can therefore only
  // be recognised by its header, not by its name.
  for (const std::string& name : {a, b, dir + "/scenery.dat"}) {
    kit::WriteFile(name, BglFile().Build());
  }
  // The earlier generation's header begins with the word 1.
  const std::vector<uint8_t> older = {0x01, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  // The same bytes go under two names, so only the name can make the difference: Old.BGL counts as
  // scenery and old.dat does not. It also shows that the extension is matched in any case.
  kit::WriteFile(dir + "/Old.BGL", older);
  kit::WriteFile(dir + "/old.dat", older);
  kit::WriteFile(dir + "/text.bgl", {'h', 'i', '\n'});
  kit::WriteFile(dir + "/t.txt", {'h', 'i', '\n', 0});
  std::filesystem::create_directories(dir + "/folder.bgl");
  struct Case {
    std::string name;
    bool scenery;
  };
  // A vector and not an array, since the FIFO rows are added only where FIFOs exist. The row for
  // missing.bgl shows that a name ending in .bgl counts even if no such file exists, so a mistyped
  // scenery name is still treated as an input.
  std::vector<Case> cases = {
      {a, true},
      {dir + "/scenery.dat", true},  // by its header
      {dir + "/Old.BGL", true},      // by its name, whatever it holds
      {dir + "/text.bgl", true},
      {dir + "/missing.bgl", true},
      {dir + "/old.dat", false},
      {dir + "/t.txt", false},
      {dir + "/missing.dat", false},
      {dir + "/folder.bgl", false},  // a folder is never one
  };
#ifndef _WIN32
  // A FIFO is looked at without waiting for a writer.
  ASSERT_EQ(mkfifo((dir + "/fifo.bgl").c_str(), 0644), 0);
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // does here, so a plain open would hang the test. The one without the extension is expected not
  // to be a scenery file.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  cases.push_back({dir + "/fifo.bgl", true});
  cases.push_back({dir + "/fifo", false});
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(IsSceneryFile(c.name), c.scenery) << c.name;
    const std::string error = c.scenery ? "" : "Error: too many names";
    // The name under test is put last here and first in the next line, with an option in between,
    // so its place must not matter. For the row of a.bgl the same file is named twice, which is
    // accepted.
    EXPECT_EQ(Parse({a.c_str(), b.c_str(), c.name.c_str()}).error, error) << c.name;
    EXPECT_EQ(Parse({c.name.c_str(), "-q", a.c_str(), b.c_str()}).error, error) << c.name;
  }
  // Help and version are answered whatever follows them.
  EXPECT_EQ(Parse({"--help", "x", "y", "z"}).error, "");
  // None of x, y and z is a scenery file, so without the leading option this line would end in
  // "too many names".
  EXPECT_EQ(Parse({"--version", "x", "y", "z"}).error, "");
}

TEST(Program, HelpListsEveryOptionAndExitCode) {
  for (const char* option : {"-h", "--help"}) {
    kit::KitRun r = kit::RunProgram({option});
    EXPECT_EQ(r.exitCode, 0) << option;
    EXPECT_EQ(r.err, "") << option;
    ASSERT_TRUE(r.out.starts_with(kUsage)) << r.out;
    // One line per option, and one per exit code.
    const char* const lines[] = {
        "Options (anywhere on the line; -- ends them, so that a name such as -q\n"
        "follows it, or is given as ./-q; short ones join, as in -qf or -qj4):\n",
        "  -f, --force      also replace a document and model files Morvane did not write\n",
        "  -q, --quiet      do not print the progress lines, only warnings and errors\n",
        "  -j N, --jobs N   library mode: decompile N files at once (default: one per\n",
        "  --list           write no file; the airport table of the folder or of the\n",
        "                   files, also of one file, goes to standard output\n",
        "  --find IDENT     library mode: print every definition of the airport IDENT\n",
        "  --svg            also draw each airport as an SVG picture beside the document\n",
        "  --airport IDENT  of the airports write only that one, with everything it\n",
        "  --only KINDS     write only these kinds of elements, a list of airports,\n",
        "  --version        print the version and exit\n",
        "  -h, --help       print this text and exit\n",
        "  0  the document was written and the run printed no warning or error\n",
        "  1  no document was written: an error of the command line, the input or the output\n",
        "  2  the document was written, but part of the input was not decoded or not matched\n",
    };
    // A substring search: the order of the lines and the text between them are not checked. Some
    // entries are only the first line of a description that runs on.
    for (const char* line : lines) EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // The help has to end with the line for exit code 2, so that line must stay the last entry of
    // the table.
    EXPECT_TRUE(r.out.ends_with(lines[std::size(lines) - 1]));
  }
  // -q does not silence the help.
  EXPECT_TRUE(kit::RunProgram({"-q", "--help"}).out.starts_with(kUsage));
}

TEST(Program, VersionIsOneLine) {
  kit::KitRun r = kit::RunProgram({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  // regex_match has to match the whole output, so a second line or a missing line end fails. The
  // pattern fixes the form, three numbers with dots, and the comparison below ties it to the
  // number the build defines.
  EXPECT_TRUE(std::regex_match(r.out, std::regex("Morvane [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
  // The one version number of the build.
  EXPECT_EQ(r.out, std::string("Morvane ") + MORVANE_VERSION + "\n");
}

// Every way in which the driver stops before a document is written ends
// with exit code 1 and leaves no document.
TEST(Program, DriverErrorsEndWithExitCodeOne) {
  std::string dir = kit::ScratchDir("driver-errors");
  std::string good = dir + "/good.bgl";
  // Type 24 is the marker section. A subsection is given as a number, the count of records it
  // claims, and its bytes; the tests further down make the count wrong on purpose to bring out
  // warnings.
  kit::WriteFile(good, BglFile().Section(24, {{0, 1, kit::MarkerRecord({})}}).Build());
  std::vector<uint8_t> wrongMagic = BglFile().Build();
  // One changed byte in an otherwise well-formed empty file, so this run can stop only because of
  // the header's mark and not because of its length. The four bytes of short.bgl test the length
  // instead.
  wrongMagic[2] = 0x93;
  kit::WriteFile(dir + "/magic.bgl", wrongMagic);
  kit::WriteFile(dir + "/short.bgl", {0x01, 0x02, 0x92, 0x19});
  std::filesystem::create_directories(dir + "/folder.bgl");
  struct Case {
    std::vector<std::string> args;
    std::string out;  // written by hand; "" when no banner
    std::string err;
    // Set for a message that ends in a reason from the system, whose wording this table does not
    // fix.
    bool errBegins = false;  // err is the start of the line, before its reason
  };
  // Ends with the folder; the rows add the slash, the file name and the reason.
  const std::string bad =
      "Error: BGL is not of a type that can be disassembled by this program: " + dir;
  // The empty or banner-only outputs show how far a run came. Errors of the command line are found
  // before the banner is printed, while a file that cannot be opened or read is reported after it,
  // and -q leaves the banner out there too. With no name at all the usage is printed alone,
  // without an error line or the hint.
  const Case cases[] = {
      {{}, "", kUsage},
      {{"-q"}, "", kUsage},
      {{"-x", good}, "", kUsage + "Error: unknown option -x\n" + kHint},
      {{good, "--quite"}, "", kUsage + "Error: unknown option --quite\n" + kHint},
      {{good, dir + "/out.xml", "extra"}, "", kUsage + "Error: too many names\n" + kHint},
      {{"--list", good, dir + "/out.xml"},
       "",
       "Error: option --list takes a folder or scenery files, not an output name\n"},
      {{dir + "/missing.bgl"},
       kBanner,
       "Error: unable to open input file " + dir + "/missing.bgl",
       true},
      // A folder is a library run: here one without a scenery file.
      {{dir + "/folder.bgl"}, "", "Error: no scenery file found in " + dir + "/folder.bgl\n"},
      {{dir + "/magic.bgl"}, kBanner, bad + "/magic.bgl: not a BGL file\n"},
      {{dir + "/short.bgl"}, kBanner, bad + "/short.bgl: too short for a header\n"},
      {{dir + "/short.bgl", "-q"}, "", bad + "/short.bgl: too short for a header\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    kit::KitRun r = kit::RunProgram(c.args);
    EXPECT_EQ(r.exitCode, 1) << shown;
    EXPECT_EQ(r.out, c.out) << shown;
    if (c.errBegins) {
      // The only line end must be the last character, so exactly one line was printed. An empty
      // output already fails the first half of the condition.
      EXPECT_TRUE(r.err.starts_with(c.err) && r.err.find('\n') == r.err.size() - 1)
          << shown << r.err;
    } else {
      EXPECT_EQ(r.err, c.err) << shown;
    }
  }
  // Both names occur in the rows above, out.xml as an output name and good.xml as the document
  // that good.bgl would get, so either file would show that a refused run had started writing.
  EXPECT_FALSE(kit::FileExists(dir + "/out.xml"));
  EXPECT_FALSE(kit::FileExists(dir + "/good.xml"));

  // A missing output folder.
  kit::KitRun noFolder = kit::RunProgram({good, dir + "/no/such/out.xml"});
  // The program does not create missing folders for its output: the run fails although the input
  // is good.
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_TRUE(noFolder.err.starts_with("Error: unable to open output file")) << noFolder.err;
}

// Two names that are both scenery files ask for a run over several files:
// each is decompiled beside itself, and neither is written over.
TEST(Program, TwoSceneryFilesAreNotTakenAsInputAndOutput) {
  std::string dir = kit::ScratchDir("two-scenery");
  // Both files get the same bytes, kept here so that the inputs can be compared after the run. Had
  // b.bgl been taken as the output name, it would now hold XML.
  std::vector<uint8_t> bytes = BglFile().Section(24, {{0, 1, kit::MarkerRecord({})}}).Build();
  kit::WriteFile(dir + "/a.bgl", bytes);
  kit::WriteFile(dir + "/b.bgl", bytes);
  kit::KitRun r = kit::RunProgram({dir + "/a.bgl", dir + "/b.bgl"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(kit::ReadFile(dir + "/a.bgl"), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(kit::ReadFile(dir + "/b.bgl"), std::string(bytes.begin(), bytes.end()));
  EXPECT_NE(kit::ReadFile(dir + "/a.xml").find("<Marker"), std::string::npos);
  EXPECT_NE(kit::ReadFile(dir + "/b.xml").find("<Marker"), std::string::npos);
}

TEST(Program, DoubleDashLetsANameBeginWithADash) {
  std::string dir = kit::ScratchDir("dash-name");
  kit::WriteFile(dir + "/-m.bgl", BglFile().Section(24, {{0, 1, kit::MarkerRecord({})}}).Build());
  // Runs inside the folder, because with a path in front the argument would begin with that path
  // and not with a dash.
  kit::KitRun bare = kit::RunProgram({"-m.bgl"}, dir);
  EXPECT_EQ(bare.exitCode, 1);
  // The whole word is shown, since already its first letter is no option. In -qx, where q is
  // known, the parser names just -x.
  EXPECT_EQ(bare.err, kUsage + "Error: unknown option -m.bgl\n" + kHint);
  EXPECT_FALSE(kit::FileExists(dir + "/-m.xml"));

  kit::KitRun r = kit::RunProgram({"--", "-m.bgl"}, dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The file is named as it was typed, without the "--" and without the folder.
  EXPECT_EQ(r.out, kBanner +
                       "Analyzing file -m.bgl\n"
                       "File contains marker data\n"
                       "Disassembling marker section ...\n");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(kit::ReadFile(dir + "/-m.xml").find("<Marker"), std::string::npos);
}

// The names in a folder (not below it), sorted.
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(kit::Path(dir))) {
    names.push_back(e.path().filename().string());
  }
  // A directory iterator gives names in no fixed order, so they are sorted to make them comparable
  // with a written list. The order is by character code, in which '-' and '.' come before letters:
  // "-q", "-q.xml", "c3.bgl". Expected lists have to be written in that order.
  std::sort(names.begin(), names.end());
  return names;
}

// Command lines as users type them, each in a fresh folder that holds
// c3.bgl: where the document goes, what is printed, and that the input and
// every other file stay as they were.
TEST(Program, CommandLinesAsUsersTypeThem) {
  const std::vector<uint8_t> c3 = BglFile().Section(24, {{0, 1, kit::MarkerRecord({})}}).Build();
  const std::string c3Bytes(c3.begin(), c3.end());
  const std::string mine = "<FSData><!-- my own source --></FSData>\n";
  auto copyNamedDashQ = [&](const std::string& dir) { kit::WriteFile(dir + "/-q", c3); };
  // Puts a document that Morvane did not write at the output name. A run may replace it only with
  // -f, which is why the row that does so has -fq.
  auto handWritten = [&](const std::string& dir) {
    kit::WriteFile(dir + "/out.xml", {mine.begin(), mine.end()});
  };
  const std::string unknownX = kUsage + "Error: unknown option -x\n" + kHint;
  struct Case {
    const char* what;
    // Null when the folder needs nothing beyond c3.bgl. The loop tests it first, because calling
    // an empty std::function throws.
    std::function<void(const std::string&)> setup;
    std::vector<std::string> args;  // in the folder
    int exitCode;
    std::string out, err;
    // The complete list, so a stray file fails the row as surely as a missing one.
    std::vector<std::string> after;      // the folder's names afterwards
    std::vector<std::string> documents;  // those that hold c3's document
  };
  const Case cases[] = {
      {"a flag after the name",
       nullptr,
       {"c3.bgl", "-q"},
       0,
       "",
       "",
       {"c3.bgl", "c3.xml"},
       {"c3.xml"}},
      {"a flag after both names",
       nullptr,
       {"c3.bgl", "out.xml", "-q"},
       0,
       "",
       "",
       {"c3.bgl", "out.xml"},
       {"out.xml"}},
      {"a flag between the names",
       nullptr,
       {"c3.bgl", "--quiet", "out.xml"},
       0,
       "",
       "",
       {"c3.bgl", "out.xml"},
       {"out.xml"}},
      {"joined flags after the names",
       handWritten,
       {"c3.bgl", "out.xml", "-fq"},
       0,
       "",
       "",
       {"c3.bgl", "out.xml"},
       {"out.xml"}},
      {"-qj4", nullptr, {"-qj4", "c3.bgl"}, 0, "", "", {"c3.bgl", "c3.xml"}, {"c3.xml"}},
      {"-j 4 after the name",
       nullptr,
       {"c3.bgl", "-j", "4", "-q"},
       0,
       "",
       "",
       {"c3.bgl", "c3.xml"},
       {"c3.xml"}},
      {"--jobs=4",
       nullptr,
       {"--jobs=4", "c3.bgl", "-q"},
       0,
       "",
       "",
       {"c3.bgl", "c3.xml"},
       {"c3.xml"}},
      {"a file named -q after --",
       copyNamedDashQ,
       {"-q", "--", "-q"},
       0,
       "",
       "",
       {"-q", "-q.xml", "c3.bgl"},
       {"-q.xml"}},
      {"a file named -q as ./-q",
       copyNamedDashQ,
       {"./-q", "-q"},
       0,
       "",
       "",
       {"-q", "-q.xml", "c3.bgl"},
       {"-q.xml"}},
      {"-q alone is the option", copyNamedDashQ, {"-q"}, 1, "", kUsage, {"-q", "c3.bgl"}, {}},
      {"an unknown option after the names",
       handWritten,
       {"c3.bgl", "out.xml", "-x"},
       1,
       "",
       unknownX,
       {"c3.bgl", "out.xml"},
       {}},
      {"too many names",
       nullptr,
       {"c3.bgl", "a.xml", "b.xml"},
       1,
       "",
       kUsage + "Error: too many names\n" + kHint,
       {"c3.bgl"},
       {}},
      // Never c3's document in a file named missing.bgl.
      {"a mistyped second scenery name",
       nullptr,
       {"-q", "c3.bgl", "missing.bgl"},
       2,
       "failed missing.bgl: Error: unable to open input file missing.bgl: No such file or "
       "directory\n"
       "2 scenery files: 1 clean, 0 with problems, 1 not decompiled, 0 not of this kind\n",
       "",
       {"c3.bgl", "c3.xml"},
       {"c3.xml"}},
  };
  for (const Case& c : cases) {
    // The same name is used for each row, so ScratchDir has to hand back an empty folder every
    // time; otherwise the documents of the row before would turn up in the list of names.
    const std::string dir = kit::ScratchDir("as-typed");
    kit::WriteFile(dir + "/c3.bgl", c3);
    if (c.setup) c.setup(dir);
    kit::KitRun r = kit::RunProgram(c.args, dir);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(NamesIn(dir), c.after) << c.what;
    EXPECT_EQ(kit::ReadFile(dir + "/c3.bgl"), c3Bytes) << c.what;
    for (const std::string& name : c.documents) {
      std::string doc = kit::ReadFile(dir + "/" + name);
      EXPECT_TRUE(doc.starts_with("<?xml version=\"1.0\"?>\r\n")) << c.what;
      EXPECT_NE(doc.find("<Marker"), std::string::npos) << c.what;
    }
    // A hand-written out.xml that no document replaced is as it was.
    if (kit::FileExists(dir + "/out.xml") &&
        std::find(c.documents.begin(), c.documents.end(), "out.xml") == c.documents.end()) {
      // This is what the row with the unknown option -x is for: the error must come before the
      // output file is opened, or the hand-written text would be lost.
      EXPECT_EQ(kit::ReadFile(dir + "/out.xml"), mine) << c.what;
    }
  }
}

// An existing folder as the output name takes the document, named after the
// input's last path component, and its model files beside it.
TEST(Program, AFolderAsOutputTakesTheDocument) {
  // The sample holds two models, so each run is expected to write _00.mdl and _01.mdl beside the
  // document.
  BglFile withModels;
  kit::AddSampleModels(withModels);
  const std::vector<uint8_t> bytes = withModels.Build();
  struct Case {
    std::string input, output;  // as typed in the folder
    std::string document;       // the document, below the folder
    std::string stem;           // the model files' names before "_00.mdl"
  };
  // Only the last extension of the last path component is removed: x.y.bgl gives x.y.xml. In
  // pkg.old/scenery the dot belongs to the folder, so the name scenery is kept whole and gets
  // .xml.
  const Case cases[] = {
      {"a/b.bgl", "out", "out/b.xml", "out/b"},
      {"a/b.bgl", "out/", "out/b.xml", "out/b"},
      {"a/x.y.bgl", "out", "out/x.y.xml", "out/x.y"},
      {"pkg.old/scenery", "out", "out/scenery.xml", "out/scenery"},
  };
  for (const Case& c : cases) {
    const std::string dir = kit::ScratchDir("folder-output");
    std::filesystem::create_directories(kit::Path(dir + "/out"));
    // Makes the input's own folder, the part before the first slash: "a" for a/b.bgl. The inputs
    // of this table have exactly one slash, and the last check of the loop cuts the name in the
    // same way.
    std::filesystem::create_directories(
        kit::Path(dir + "/" + c.input.substr(0, c.input.find('/'))));
    kit::WriteFile(dir + "/" + c.input, bytes);
    kit::KitRun r = kit::RunProgram({"-q", c.input, c.output}, dir);
    EXPECT_EQ(r.exitCode, 0) << c.input << r.err;
    EXPECT_EQ(r.err, "") << c.input;
    // Drops the leading "out/", four characters, so "out/x.y" gives "x.y". The stems in the table
    // must all begin with it.
    const std::string leaf = c.stem.substr(4);
    // Already in the order NamesIn sorts by, where '.' comes before '_'.
    std::vector<std::string> inOut = {leaf + ".xml", leaf + "_00.mdl", leaf + "_01.mdl"};
    EXPECT_EQ(NamesIn(dir + "/out"), inOut) << c.input;
    std::string doc = kit::ReadFile(dir + "/" + c.document);
    // The folder as typed and the name joined by the system's separator.
    const std::string stem = (c.output.back() == '/' ? c.output : c.output + kHostSeparator) + leaf;
    EXPECT_NE(doc.find("  sourceFile=\"" + stem + "_00.mdl\"\r\n"), std::string::npos) << c.input;
    EXPECT_NE(doc.find("  sourceFile=\"" + stem + "_01.mdl\"\r\n"), std::string::npos) << c.input;
    // Nothing beside the input.
    EXPECT_EQ(NamesIn(dir + "/" + c.input.substr(0, c.input.find('/'))).size(), 1u) << c.input;
  }
}

#ifdef __linux__
// On a terminal (standard input, output and error one pseudo-terminal that
// nobody types into) a file with an unknown VOR type is decompiled to its
// end: the message never waits for a key.
TEST(Program, AnUnknownVorTypeOnATerminalDoesNotWait) {
  const std::string dir = kit::ScratchDir("vor-terminal");
  kit::StationSpec odd;
  odd.type = 7;
  odd.ident = "ODD";
  // A second station with the same unknown type. If the run stopped at the first one, only one
  // message would appear and ODR would be absent from the document.
  kit::StationSpec odder = odd;
  odder.ident = "ODR";
  kit::WriteFile(
      dir + "/vor.bgl",
      BglFile()
          .Section(19, {{0, 2, Blob(kit::StationRecord(odd)).Append(kit::StationRecord(odder))}})
          .Build());
  // Fetched before the fork, so that the child has nothing left to do but change the folder and
  // start the program.
  const std::string program = kit::ProgramPath();
  int terminal = -1;
  // Gives the child one pseudo-terminal as its standard input, output and error, and the parent
  // the other end in terminal. A pipe would not do, because the program could tell that it is no
  // terminal.
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Returns only if the program could not be started; the child then leaves with 127, or 126
    // when the folder was the trouble. _exit is used so that the child does not run the exit
    // handlers or flush the buffers it shares a copy of with the test process.
    execl(program.c_str(), "Morvane", "-q", "vor.bgl", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Read what the run shows until it closes the terminal, for at most a
  // minute.
  std::string shown;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    // Waits at most 200 ms at a time, so the deadline is looked at again even when the program
    // shows nothing. A timeout or an interrupted call just goes round the loop.
    pollfd fd{terminal, POLLIN, 0};
    if (poll(&fd, 1, 200) <= 0) continue;
    char buffer[512];
    ssize_t n = read(terminal, buffer, sizeof buffer);
    // Once the child's side is closed, Linux reports a read error here and not an end of file, so
    // 0 and -1 both count as the end.
    if (n <= 0) {
      closed = true;
    } else {
      shown.append(buffer, static_cast<size_t>(n));
    }
  }
  int status = 0;
  // A child still waiting for a key would keep waitpid from returning. It is killed first, and the
  // child is collected and the terminal closed before the assertions, since a failed ASSERT leaves
  // the test at once.
  if (!closed) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  close(terminal);
  ASSERT_TRUE(closed) << "the run waited on the terminal; it showed:\n" << shown;
  ASSERT_TRUE(WIFEXITED(status));
  // The document was written, but the two error lines make it a run with problems.
  EXPECT_EQ(WEXITSTATUS(status), 2);
  // The terminal turns each line end into CR LF.
  EXPECT_EQ(shown, "Error: unknown VOR Type\r\nError: unknown VOR Type\r\n");
  std::string doc = kit::ReadFile(dir + "/vor.xml");
  EXPECT_NE(doc.find("ident=\"ODR\""), std::string::npos);
  EXPECT_TRUE(doc.ends_with("</FSData>\r\n"));
}
#endif

// The exit code of runs that write their document: 0 when only progress
// lines were printed, 2 when any other line was.
TEST(Program, ExitCodeTellsACleanRunFromOneWithProblems) {
  std::string dir = kit::ScratchDir("exit-codes");
  Blob marker = kit::MarkerRecord({});
  // Two markers are claimed and the last 10 bytes are cut off. The subsection starts at 0x5c (92)
  // and claims 52 bytes, two records of 26, so the second record starts at 92 + 26 = 118, or 0x76,
  // and is the one that loses its end. Both offsets appear in the expected messages.
  std::vector<uint8_t> cut = BglFile().Section(24, {{0, 2, Blob(marker).Append(marker)}}).Build();
  cut.resize(cut.size() - 10);
  Blob unknown;
  unknown.U32(7);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::string> options;
    int exitCode;
    std::string out;  // after the banner and "Analyzing file"
    std::string err;
  };
  // Problems are reported on standard output in some rows and on standard error in the last one,
  // and either gives 2. The "forced" row shows that -f by itself prints nothing and leaves the
  // code at 0.
  const Case cases[] = {
      {"only progress lines",
       BglFile().Section(24, {{0, 1, marker}}).Build(),
       {},
       0,
       "File contains marker data\nDisassembling marker section ...\n",
       ""},
      {"forced",
       BglFile().Section(24, {{0, 1, marker}}).Build(),
       {"-f"},
       0,
       "File contains marker data\nDisassembling marker section ...\n",
       ""},
      {"a section warning",
       BglFile().Section(24, {{0, 1, Blob(marker).Append(marker)}}).Build(),
       {},
       2,
       "File contains marker data\nDisassembling marker section ...\n"
       "Warning: more records in Marker section than expected\n",
       ""},
      {"no section of a known type",
       BglFile().Section(26, {{1, 1, unknown}}).Build(),
       {},
       2,
       "Warning: no section of this file can be disassembled by this program\n",
       ""},
      {"no section at all",
       BglFile().Build(),
       {},
       2,
       "Warning: no section of this file can be disassembled by this program\n",
       ""},
      {"a damaged file",
       cut,
       {},
       2,
       "File contains marker data\nDisassembling marker section ...\n"
       "Error: subsection entry at 0x4c points at 0x5c, 52 bytes, past the end of the file\n"
       "Error: marker record at 0x76 runs past the end of its subsection\n",
       ""},
      {"an airport without its name list",
       BglFile().Section(3, {}).Build(),
       {},
       2,
       "File contains airport data\nDisassembling airport section ...\n",
       "Error: airport record without namelist cannot be disassembled\n"},
  };
  for (const Case& c : cases) {
    std::string in = dir + "/in.bgl";
    // The rows share one input name, so from the second row on in.xml already exists. It is
    // replaced without -f because Morvane wrote it.
    kit::WriteFile(in, c.bytes);
    std::vector<std::string> args = c.options;
    args.push_back(in);
    kit::KitRun r = kit::RunProgram(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(r.out, kBanner + "Analyzing file " + in + "\n" + c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    std::string doc = kit::ReadFile(dir + "/in.xml");
    // Also for the damaged file: a problem in the input must not leave the document cut short or
    // badly formed.
    EXPECT_TRUE(doc.ends_with("</FSData>\r\n")) << c.what;
    EXPECT_EQ(kit::XmlProblem(doc), "") << c.what;
  }
}

// The document without the time stamp of its comment line.
std::string WithoutTimeStamp(const std::string& doc) {
  // Cuts from this phrase up to the " -->" that closes the comment, so "<!-- a disassembled by
  // Morvane T -->" becomes "<!-- a -->". Without the phrase the text comes back unchanged. With
  // it, a " -->" has to follow, since substr throws for a position that was not found.
  size_t at = doc.find(" disassembled by Morvane ");
  if (at == std::string::npos) return doc;
  size_t end = doc.find(" -->", at);
  return doc.substr(0, at) + doc.substr(end);
}

TEST(Program, QuietWritesTheSameDocumentAndProblemLines) {
  std::string dir = kit::ScratchDir("quiet");
  Blob marker = kit::MarkerRecord({});
  kit::NdbSpec owned;
  owned.airport = "KXYZ";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The middle file has problems on both streams: the airport section without subsections gives an
  // error on standard error, and the marker section that claims one record but holds two gives a
  // warning on standard output. Quiet must keep both.
  const Case cases[] = {
      {"clean", BglFile().Section(24, {{0, 1, marker}}).Build()},
      {"warnings on both streams", BglFile()
                                       .Section(3, {})
                                       .Section(23, {{0, 1, kit::NdbRecord(owned)}})
                                       .Section(24, {{0, 1, Blob(marker).Append(marker)}})
                                       .Build()},
      {"no known section", BglFile().Build()},
  };
  for (const Case& c : cases) {
    kit::WriteFile(dir + "/in.bgl", c.bytes);
    // Three runs on one input with separate output names, so that the documents can be compared
    // side by side. Only the first one prints progress lines.
    kit::KitRun loud = kit::RunProgram({"in.bgl", "loud.xml"}, dir);
    kit::KitRun quiet = kit::RunProgram({"-q", "in.bgl", "quiet.xml"}, dir);
    kit::KitRun longForm = kit::RunProgram({"--quiet", "in.bgl", "long.xml"}, dir);
    EXPECT_EQ(quiet.exitCode, loud.exitCode) << c.what;
    EXPECT_EQ(longForm.exitCode, loud.exitCode) << c.what;
    // SectionMessages has to reduce the loud output to the lines that are not progress; what is
    // left must be exactly what the quiet run prints, in the same order.
    EXPECT_EQ(quiet.out, kit::SectionMessages(loud.out)) << c.what;
    EXPECT_EQ(longForm.out, quiet.out) << c.what;
    EXPECT_EQ(quiet.err, loud.err) << c.what;
    std::string doc = WithoutTimeStamp(kit::ReadFile(dir + "/loud.xml"));
    // Without this, three empty documents would agree with each other and the test would pass.
    EXPECT_NE(doc, "");
    EXPECT_EQ(WithoutTimeStamp(kit::ReadFile(dir + "/quiet.xml")), doc) << c.what;
    EXPECT_EQ(WithoutTimeStamp(kit::ReadFile(dir + "/long.xml")), doc) << c.what;
  }
}

// The console counts the lines that are not progress lines and keeps the
// first of them.
TEST(Console, CountsProblemLinesAndKeepsTheFirst) {
  // Keeps both streams in memory, so nothing reaches the test's own output and the text can be
  // read back at the end.
  CConsole console = CConsole::InMemory();
  console.Progress("Analyzing file a.bgl");
  EXPECT_EQ(console.ProblemCount(), 0u);
  EXPECT_EQ(console.FirstProblem(), "");
  console.Out("Warning: first");
  console.Err("Error: second");
  console.Progress("Disassembling marker section ...");
  // The two lines went to different streams, yet they share one count and one first line. The
  // progress lines before and after them add nothing.
  EXPECT_EQ(console.ProblemCount(), 2u);
  EXPECT_EQ(console.FirstProblem(), "Warning: first");
  // Quiet takes effect from here on: the next progress line is dropped, while the warning after it
  // is still printed and counted, which makes 3.
  console.SetQuiet(true);
  console.Progress("File contains marker data");
  console.Out("Warning: third");
  EXPECT_EQ(console.ProblemCount(), 3u);
  // The progress lines printed before SetQuiet are still there; "File contains marker data" is the
  // only line missing.
  EXPECT_EQ(console.CapturedOut(),
            "Analyzing file a.bgl\nWarning: first\nDisassembling marker section ...\n"
            "Warning: third\n");
  EXPECT_EQ(console.CapturedErr(), "Error: second\n");
}

}  // namespace
}  // namespace morvane
