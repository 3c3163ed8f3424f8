/*
 * Checks the program from its arguments to its exit code. The first tests call ParseCommandLine
 * directly and compare the fields it fills; the Program tests run the whole program on scenery
 * files built in a scratch folder, then compare its exit code, both output streams and the files
 * it leaves. The last test drives the console object in memory, whose count of problem lines
 * follows the same split between progress and problems that the exit codes show. Tests that run
 * the program write their input first and read the document afterwards.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <regex>

#include "driver/morvane_version.h"
#include "kit/bgl_builder.h"
#include "kit/navaid_records.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

using kit::BglFile;
using kit::Blob;

// Help prints this on standard output, while a rejected command line prints it on standard error,
// followed by the error line if there is one.
const std::string kUsage = "Usage: Morvane <inputfile> [<outputfile>]\n";
// The banner counts as progress: -q drops it, and runs rejected for their command line end before
// it is printed.
const std::string kBanner = "Program Morvane  version 2006-12-30\n";

// Puts a program name in front, as argv[0], so a test lists just the real arguments. The vector
// holds bare pointers, so the caller's strings must outlive the call.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "Morvane");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ParsesEachOptionBeforeTheNames) {
  struct Case {
    std::vector<const char*> args;
    CommandLine want;
  };
  // Starts from a default CommandLine and changes what the row names. Fields a row leaves out are
  // therefore expected to keep their defaults, which catches an option that sets more than its own
  // field.
  auto with = [](auto set) {
    CommandLine line;
    set(line);
    return line;
  };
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
         // After "--" even the spelling of a real option is a name, so help and force must stay
         // false here.
         l.quiet = true, l.names = {"--help", "-f"};
       })},
      // After the first name every argument is a name; "-" alone is a name.
      {{"a.bgl", "-q"}, with([](CommandLine& l) {
         // Options are no longer read after the first name, so quiet must stay false although -q
         // is present.
         l.names = {"a.bgl", "-q"};
       })},
      {{"a.bgl", "-"}, with([](CommandLine& l) {
         l.names = {"a.bgl", "-"};
       })},
      {{"-"}, with([](CommandLine& l) { l.names = {"-"}; })},
      {{}, CommandLine()},
      // Errors.
      {{"-x", "a.bgl"}, with([](CommandLine& l) { l.error = "Error: unknown option -x"; })},
      {{"--bogus"}, with([](CommandLine& l) { l.error = "Error: unknown option --bogus"; })},
      {{"-fq", "a.bgl"}, with([](CommandLine& l) { l.error = "Error: unknown option -fq"; })},
      {{"--help=1"}, with([](CommandLine& l) { l.error = "Error: unknown option --help=1"; })},
      {{"-j"}, with([](CommandLine& l) { l.error = "Error: option -j needs a number of jobs"; })},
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
      {{"a", "b", "c"}, with([](CommandLine& l) { l.error = "Error: too many names"; })},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The joined arguments label a failure, since the rows have no names of their own.
    for (const char* a : c.args) shown += std::string(a) + " ";
    CommandLine got = Parse(c.args);
    EXPECT_EQ(got.error, c.want.error) << shown;
    // A rejected command line is judged by its error text alone; what the parser had filled in
    // before the error is left open.
    if (!c.want.error.empty()) continue;
    EXPECT_EQ(got.help, c.want.help) << shown;
    EXPECT_EQ(got.version, c.want.version) << shown;
    EXPECT_EQ(got.force, c.want.force) << shown;
    EXPECT_EQ(got.quiet, c.want.quiet) << shown;
    EXPECT_EQ(got.list, c.want.list) << shown;
    EXPECT_EQ(got.svg, c.want.svg) << shown;
    EXPECT_EQ(got.jobs, c.want.jobs) << shown;
    EXPECT_EQ(got.names, c.want.names) << shown;
  }
}

// A third name is a run over several files only when every name is an
// existing scenery file.
TEST(CommandLine, ThreeNamesMustAllBeSceneryFiles) {
  // The names differ in kind: three scenery files, a text file, a missing file, a folder and,
  // outside Windows, a FIFO. Apart from the text file all end in .bgl, so the ending alone cannot
  // decide.
  std::string dir = kit::ScratchDir("three-names");
  std::string a = dir + "/a.bgl", b = dir + "/b.bgl", c = dir + "/c.bgl", text = dir + "/t.txt";
  // A file built without a section is enough here, so recognising a scenery file does not depend
  // on it having content to decode.
  for (const std::string& name : {a, b, c}) kit::WriteFile(name, BglFile().Build());
  kit::WriteFile(text, {'h', 'i', '\n', 0});
  std::filesystem::create_directories(dir + "/folder.bgl");
  std::vector<std::string> odds = {text, dir + "/missing.bgl", dir + "/folder.bgl"};
#ifndef _WIN32
  // A FIFO is looked at without waiting for a writer.
  ASSERT_EQ(mkfifo((dir + "/fifo.bgl").c_str(), 0644), 0);
  // The FIFO has no writer, so opening it for a plain blocking read would hang the test instead of
  // failing it.
  odds.push_back(dir + "/fifo.bgl");
#endif

  EXPECT_EQ(Parse({a.c_str(), b.c_str(), c.c_str()}).error, "");
  EXPECT_EQ(Parse({"-q", a.c_str(), b.c_str(), c.c_str()}).names.size(), 3u);
  // The odd name is tried last and first, so a check that looks at one end of the list would be
  // caught.
  for (const std::string& odd : odds) {
    EXPECT_EQ(Parse({a.c_str(), b.c_str(), odd.c_str()}).error, "Error: too many names") << odd;
    EXPECT_EQ(Parse({odd.c_str(), a.c_str(), b.c_str()}).error, "Error: too many names") << odd;
  }
  EXPECT_TRUE(IsSceneryFile(a));
  EXPECT_FALSE(IsSceneryFile(text));
  EXPECT_FALSE(IsSceneryFile(dir + "/folder.bgl"));
  // Help and version are answered whatever follows them.
  EXPECT_EQ(Parse({"--help", "x", "y", "z"}).error, "");
  EXPECT_EQ(Parse({"--version", "x", "y", "z"}).error, "");
}

TEST(Program, HelpListsEveryOptionAndExitCode) {
  for (const char* option : {"-h", "--help"}) {
    kit::KitRun r = kit::RunProgram({option});
    EXPECT_EQ(r.exitCode, 0) << option;
    EXPECT_EQ(r.err, "") << option;
    // An assertion rather than an expectation: without the usage line at the start, the searches
    // below would just add noise.
    ASSERT_TRUE(r.out.starts_with(kUsage)) << r.out;
    // One line per option, and one per exit code.
    const char* const lines[] = {
        "  -f, --force      also replace a document and model files Morvane did not write\n",
        "  -q, --quiet      do not print the progress lines, only warnings and errors\n",
        "  -j N, --jobs N   library mode: decompile N files at once (default: one per\n",
        "  --list           library mode: write no file; the airport table goes to\n",
        "  --svg            also draw each airport as an SVG picture beside the document\n",
        "  --version        print the version and exit\n",
        "  -h, --help       print this text and exit\n",
        "  0  the document was written and the run printed no warning or error\n",
        "  1  no document was written: an error of the command line, the input or the output\n",
        "  2  the document was written, but part of the input was not decoded or not matched\n",
    };
    for (const char* line : lines) EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // The final entry of lines must also be the end of the whole help text, so keep the last
    // printed line last in the array.
    EXPECT_TRUE(r.out.ends_with(lines[std::size(lines) - 1]));
  }
  // -q does not silence the help.
  EXPECT_TRUE(kit::RunProgram({"-q", "--help"}).out.starts_with(kUsage));
}

TEST(Program, VersionIsOneLine) {
  kit::KitRun r = kit::RunProgram({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  // regex_match has to cover the whole output, so a second line or a suffix after the three
  // numbers fails.
  EXPECT_TRUE(std::regex_match(r.out, std::regex("Morvane [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
  // The one version number of the build.
  EXPECT_EQ(r.out, std::string("Morvane ") + MORVANE_VERSION + "\n");
}

// Every way in which the driver stops before a document is written ends
// with exit code 1 and leaves no document.
TEST(Program, DriverErrorsEndWithExitCodeOne) {
  std::string dir = kit::ScratchDir("driver-errors");
  std::string good = dir + "/good.bgl";
  kit::WriteFile(good, BglFile().Section(24, {{0, 1, kit::MarkerRecord({})}}).Build());
  std::vector<uint8_t> wrongMagic = BglFile().Build();
  // One changed byte near the start must be enough for the file to be refused, with the same
  // message as the file of four bytes below.
  wrongMagic[2] = 0x93;
  kit::WriteFile(dir + "/magic.bgl", wrongMagic);
  kit::WriteFile(dir + "/short.bgl", {0x01, 0x02, 0x92, 0x19});
  std::filesystem::create_directories(dir + "/folder.bgl");
  // One row is one run. An empty out means that the run stopped before the banner or was quiet; a
  // row with the banner got as far as the input file.
  struct Case {
    std::vector<std::string> args;
    std::string out;  // written by hand; "" when no banner
    std::string err;
    bool errBegins = false;  // err is the start of the line, before its reason
  };
  const std::string bad = "Error: BGL is not of a type that can be disassembled by this program\n";
  const Case cases[] = {
      {{}, "", kUsage},
      {{"-q"}, "", kUsage},
      {{"-x", good}, "", kUsage + "Error: unknown option -x\n"},
      {{"--quite", good}, "", kUsage + "Error: unknown option --quite\n"},
      {{good, dir + "/out.xml", "extra"}, "", kUsage + "Error: too many names\n"},
      {{"--list", good}, "", "Error: option --list needs a folder or two or more scenery files\n"},
      {{dir + "/missing.bgl"},
       kBanner,
       "Error: unable to open input file " + dir + "/missing.bgl",
       true},
      // A folder is a library run: here one without a scenery file.
      {{dir + "/folder.bgl"}, "", "Error: no scenery file found in " + dir + "/folder.bgl\n"},
      {{dir + "/magic.bgl"}, kBanner, bad},
      {{dir + "/short.bgl"}, kBanner, bad},
      {{"-q", dir + "/short.bgl"}, "", bad},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    kit::KitRun r = kit::RunProgram(c.args);
    EXPECT_EQ(r.exitCode, 1) << shown;
    EXPECT_EQ(r.out, c.out) << shown;
    if (c.errBegins) {
      // The reason after the file name is not compared, but the message must still be one line:
      // the first line feed has to be the last character.
      EXPECT_TRUE(r.err.starts_with(c.err) && r.err.find('\n') == r.err.size() - 1)
          << shown << r.err;
    } else {
      EXPECT_EQ(r.err, c.err) << shown;
    }
  }
  // Several rows above name good.bgl, one of them with out.xml as output. Neither document may
  // exist after those runs.
  EXPECT_FALSE(kit::FileExists(dir + "/out.xml"));
  EXPECT_FALSE(kit::FileExists(dir + "/good.xml"));

  // A missing output folder.
  kit::KitRun noFolder = kit::RunProgram({good, dir + "/no/such/out.xml"});
  // The input is valid here, so the failure comes from the output side and must give the same exit
  // code.
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_TRUE(noFolder.err.starts_with("Error: unable to open output file")) << noFolder.err;
}

// Two names that are both scenery files ask for a run over several files:
// each is decompiled beside itself, and neither is written over.
TEST(Program, TwoSceneryFilesAreNotTakenAsInputAndOutput) {
  std::string dir = kit::ScratchDir("two-scenery");
  // Both files hold the same valid bytes, kept here so the inputs can be compared byte for byte
  // after the run.
  std::vector<uint8_t> bytes = BglFile().Section(24, {{0, 1, kit::MarkerRecord({})}}).Build();
  kit::WriteFile(dir + "/a.bgl", bytes);
  kit::WriteFile(dir + "/b.bgl", bytes);
  // Two names otherwise mean input and output. Read that way, b.bgl would be the document to write
  // and its scenery would be lost.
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
  // The program runs inside the folder so that the name really begins with a dash; with a path in
  // front it would not look like an option.
  kit::KitRun bare = kit::RunProgram({"-m.bgl"}, dir);
  EXPECT_EQ(bare.exitCode, 1);
  EXPECT_EQ(bare.err, kUsage + "Error: unknown option -m.bgl\n");
  // This has to be checked before the second run, which creates that very document.
  EXPECT_FALSE(kit::FileExists(dir + "/-m.xml"));

  kit::KitRun r = kit::RunProgram({"--", "-m.bgl"}, dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kBanner +
                       "Analyzing file -m.bgl\n"
                       "File contains marker data\n"
                       "Disassembling marker section ...\n");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(kit::ReadFile(dir + "/-m.xml").find("<Marker"), std::string::npos);
}

// The exit code of runs that write their document: 0 when only progress
// lines were printed, 2 when any other line was.
TEST(Program, ExitCodeTellsACleanRunFromOneWithProblems) {
  std::string dir = kit::ScratchDir("exit-codes");
  Blob marker = kit::MarkerRecord({});
  // The subsection promises two records of 26 bytes, 52 in all, starting at 0x5c. The second
  // begins at 0x5c + 26 = 0x76, and with the last 10 bytes gone just 16 of its bytes remain, which
  // gives the two error lines expected below.
  std::vector<uint8_t> cut = BglFile().Section(24, {{0, 2, Blob(marker).Append(marker)}}).Build();
  cut.resize(cut.size() - 10);
  Blob unknown;
  unknown.U32(7);
  // Standard output and standard error are compared separately, because problem lines can arrive
  // on either: the warnings here come on the first, the missing name list on the second.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::string> options;
    int exitCode;
    std::string out;  // after the banner and "Analyzing file"
    std::string err;
  };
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
    // Each row overwrites the same input, and its run replaces the document of the row before.
    // That works without -f because the program wrote that document itself.
    kit::WriteFile(in, c.bytes);
    // The file name goes last, since an option after it would be taken as a name.
    std::vector<std::string> args = c.options;
    args.push_back(in);
    kit::KitRun r = kit::RunProgram(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(r.out, kBanner + "Analyzing file " + in + "\n" + c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    std::string doc = kit::ReadFile(dir + "/in.xml");
    // Exit code 2 still promises a complete document: even for damaged input it must be closed
    // properly and be well-formed XML.
    EXPECT_TRUE(doc.ends_with("</FSData>\r\n")) << c.what;
    EXPECT_EQ(kit::XmlProblem(doc), "") << c.what;
  }
}

// The document without the time stamp of its comment line.
std::string WithoutTimeStamp(const std::string& doc) {
  // Cuts from the marker up to the end of its comment, so "x disassembled by Morvane 1 -->"
  // becomes "x -->". Text without the marker comes back unchanged; after a marker there must be a
  // " -->", as substr throws if the search found nothing.
  size_t at = doc.find(" disassembled by Morvane ");
  if (at == std::string::npos) return doc;
  size_t end = doc.find(" -->", at);
  return doc.substr(0, at) + doc.substr(end);
}

TEST(Program, QuietWritesTheSameDocumentAndProblemLines) {
  std::string dir = kit::ScratchDir("quiet");
  Blob marker = kit::MarkerRecord({});
  // A beacon that names the airport KXYZ goes into a file whose airport section is empty.
  kit::NdbSpec owned;
  owned.airport = "KXYZ";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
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
    // The same input goes to three separate documents, so all of them are still there to compare
    // after the runs.
    kit::KitRun loud = kit::RunProgram({"in.bgl", "loud.xml"}, dir);
    kit::KitRun quiet = kit::RunProgram({"-q", "in.bgl", "quiet.xml"}, dir);
    kit::KitRun longForm = kit::RunProgram({"--quiet", "in.bgl", "long.xml"}, dir);
    EXPECT_EQ(quiet.exitCode, loud.exitCode) << c.what;
    EXPECT_EQ(longForm.exitCode, loud.exitCode) << c.what;
    // The loud run supplies the expectation: its output, reduced by SectionMessages, must equal
    // everything the quiet run printed.
    EXPECT_EQ(quiet.out, kit::SectionMessages(loud.out)) << c.what;
    EXPECT_EQ(longForm.out, quiet.out) << c.what;
    EXPECT_EQ(quiet.err, loud.err) << c.what;
    std::string doc = WithoutTimeStamp(kit::ReadFile(dir + "/loud.xml"));
    // Without this check, three empty results would compare equal and the test would pass.
    EXPECT_NE(doc, "");
    EXPECT_EQ(WithoutTimeStamp(kit::ReadFile(dir + "/quiet.xml")), doc) << c.what;
    EXPECT_EQ(WithoutTimeStamp(kit::ReadFile(dir + "/long.xml")), doc) << c.what;
  }
}

// The console counts the lines that are not progress lines and keeps the
// first of them.
TEST(Console, CountsProblemLinesAndKeepsTheFirst) {
  // The in-memory console keeps both streams as strings, so what was printed can be compared along
  // with the count.
  CConsole console = CConsole::InMemory();
  console.Progress("Analyzing file a.bgl");
  EXPECT_EQ(console.ProblemCount(), 0u);
  EXPECT_EQ(console.FirstProblem(), "");
  console.Out("Warning: first");
  console.Err("Error: second");
  console.Progress("Disassembling marker section ...");
  // Out and Err each added one, and the progress line after them added nothing. The first problem
  // stays the earliest one, whichever stream later lines use.
  EXPECT_EQ(console.ProblemCount(), 2u);
  EXPECT_EQ(console.FirstProblem(), "Warning: first");
  // Quiet affects what follows: the next progress line must be missing from the captured output,
  // while the earlier ones remain and the third warning is still printed and counted.
  console.SetQuiet(true);
  console.Progress("File contains marker data");
  console.Out("Warning: third");
  EXPECT_EQ(console.ProblemCount(), 3u);
  EXPECT_EQ(console.CapturedOut(),
            "Analyzing file a.bgl\nWarning: first\nDisassembling marker section ...\n"
            "Warning: third\n");
  EXPECT_EQ(console.CapturedErr(), "Error: second\n");
}

}  // namespace
}  // namespace morvane
