// Library runs over a generated installation's scenery.cfg: which areas are
// read, where the documents go, what the tables say of each file's area,
// and the configuration's own problems.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kit/installation_kit.h"
#include "kit/run_kit.h"
#include "kit/tree_kit.h"
#include "output/platform.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using kit::Host;
using kit::Names;
using kit::Snapshot;
using kit::Tree;

// Stores the areas' files and the list under `root` and returns the list's path. The tests use
// that path twice: as the program's argument and as the prefix of the expected messages about the
// configuration, so both must be the same string.
std::string Write(const std::string& root, const std::vector<kit::GeneratedArea>& areas,
                  const std::string& cfg) {
  kit::WriteInstallation(root, areas, cfg);
  return root + "/scenery.cfg";
}

// A '\' of a name as the console shows it: doubled where it cannot be a
// separator.
const std::string kShownBackslash = kHostSeparator == '\\' ? "\\" : "\\\\";

// The UTF-8 byte-order mark. The CSV tables are compared byte for byte and must start with it;
// morvane-log.txt is expected without it.
const std::string kBom = "\xEF\xBB\xBF";

// The header ends in CR LF like each row under it. When no definition is in effect, the
// `in_effect` cell and the four `delete_` cells of a row are empty, so such a row ends in four
// commas.
const std::string kConflictHeader =
    "ident,definitions,in_effect,priority,delete_runways,delete_starts,delete_frequencies,"
    "delete_all\r\n";

// The last console line of a library run. `top` must be the output folder exactly as it was passed
// to the program.
std::string Written(const std::string& top) {
  return "Tables written in " + top +
         ": morvane-index.csv, morvane-airports.csv, morvane-conflicts.csv, morvane-log.txt\n";
}

// The rows of a table (after its header), each as the cells of `columns`
// joined by '|'. The tables read here hold no quoted cell.
std::vector<std::string> AirportColumns(const std::string& table, std::vector<size_t> columns) {
  // Every row must end in CR LF, the last one too, because the next row's start is worked out as
  // `end + 2`.
  std::vector<std::string> rows;
  size_t at = table.find("\r\n") + 2;
  while (at < table.size()) {
    size_t end = table.find("\r\n", at);
    std::string line = table.substr(at, end - at);
    at = end + 2;
    std::vector<std::string> cells;
    size_t from = 0;
    // Each comma closes one cell. What follows the last comma is added after the loop, so "a,,b"
    // gives "a", "" and "b".
    for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1) {
      cells.push_back(line.substr(from, comma - from));
    }
    cells.push_back(line.substr(from));
    std::string row;
    for (size_t c : columns) {
      // The separator goes in only once the row holds some text, so an empty first cell would
      // leave no leading '|'. The callers ask first for an identifier or a file name, which their
      // rows always fill.
      if (!row.empty()) row += '|';
      // A row with too few cells yields "?" for the column, so the comparison fails with a
      // readable row and nothing is read past the end of `cells`.
      row += c < cells.size() ? cells[c] : "?";
    }
    rows.push_back(row);
  }
  return rows;
}

// Expected rows are written with '/' in their paths; Host is applied to each whole row so that
// they match the paths the tables hold on the platform running the test.
std::vector<std::string> HostRows(std::vector<std::string> rows) {
  for (std::string& row : rows) row = Host(row);
  return rows;
}

// Opens the console output of an ordinary run. The runs with -q are expected to start without it,
// and so are the --find runs, which don't pass -q.
const std::string kBanner = "Program Morvane  version 2006-12-30\n";

// The message has no line end, since it is used in three places that end differently: a console
// line, a cell of the index and an indented line of the log. Its fixed text holds no comma, so it
// can stand in the index unquoted.
std::string NotThisKind(const std::string& root, const std::string& file) {
  return "Error: BGL is not of a type that can be disassembled by this program: " + root +
         Host("/" + file) + ": not a BGL file";
}

// Counting from 0, `file` is column 0, `area_title` 17 and `layer` 18; the test of encodings picks
// its cells by these numbers. The ten columns from `Airport` to `ModelData` are counts.
const std::string kIndexHeader =
    "file,status,exit,document,Airport,Vor,Ndb,Marker,Waypoint,Boundary,Geopol,"
    "ExclusionRectangle,SceneryObject,ModelData,problems,first_problem,area,area_title,layer\r\n";

// One run over the default installation, with its console text, output tree, tables and log each
// compared in full. A change to the generated areas therefore shows up in several of the
// expectations below.
TEST(SceneryLibrary, ActiveAreasIntoOutputFolder) {
  std::string root = kit::ScratchDir("scenery-cfg-out");
  std::vector<kit::GeneratedArea> areas = kit::PlanInstallation({});
  std::string cfg = Write(root + "/FS9", areas, kit::SceneryCfgText(areas));
  std::string fs9 = root + "/FS9";
  // Taken before the run so that the installation can be shown to be untouched afterwards. The
  // output folder lies beside FS9, not in it, so the comparison sees only the input.
  Tree before = Snapshot(fs9);

  kit::KitRun r = kit::RunProgram({"-j", "2", cfg, root + "/out"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "");
  // The text is compared as one string, so its order counts too: banner, remarks on the
  // configuration, files of another kind, totals, airports and the tables. The six files are four
  // clean ones and the two TRN files; the file of the area that is switched off is not among them.
  EXPECT_EQ(r.out,
            kBanner + cfg + ": area 005 \"Switched Off\" is not active: not read\n" + cfg +
                ": area 004 \"Addon 1B\" line 30: layer 3 is also area 003 \"Addon 1A\"'s\n" +
                Host("other-kind Scenery/Region01/scenery/TRN0100.bgl: ") +
                NotThisKind(fs9, "Scenery/Region01/scenery/TRN0100.bgl") + "\n" +
                Host("other-kind Scenery/Region02/scenery/TRN0200.bgl: ") +
                NotThisKind(fs9, "Scenery/Region02/scenery/TRN0200.bgl") +
                "\n"
                "6 scenery files: 4 clean, 0 with problems, 0 not decompiled, 2 not of "
                "this kind\n"
                "2 airports defined more than once: K000, K001\n" +
                Written(root + "/out"));
  EXPECT_EQ(Snapshot(fs9), before);

  Tree out = Snapshot(root + "/out");
  std::vector<std::string> layout = {"Addon Scenery",
                                     "Addon Scenery/Addon1A",
                                     "Addon Scenery/Addon1A/scenery",
                                     "Addon Scenery/Addon1A/scenery/AF2_K000.xml",
                                     "Addon Scenery/Addon1B",
                                     "Addon Scenery/Addon1B/scenery",
                                     "Addon Scenery/Addon1B/scenery/AF2_K001.xml",
                                     "Scenery",
                                     "Scenery/Region01",
                                     "Scenery/Region01/scenery",
                                     "Scenery/Region01/scenery/APX01.xml",
                                     "Scenery/Region02",
                                     "Scenery/Region02/scenery",
                                     "Scenery/Region02/scenery/APX02.xml",
                                     "morvane-airports.csv",
                                     "morvane-conflicts.csv",
                                     "morvane-index.csv",
                                     "morvane-log.txt"};
  // A document keeps its file's path below the installation's folder. The TRN files have no
  // document, and the area that was not read has not even a folder.
  EXPECT_EQ(Names(out), layout);
  // Rows are ordered by path, not by area number, so areas 003 and 004 come before 001. A file of
  // another kind has an empty document cell, ten zero counts and one problem. NotThisKind stays
  // outside the Host calls because it converts its own path and must keep `fs9` as it was passed.
  EXPECT_EQ(out["morvane-index.csv"],
            kBom + kIndexHeader +
                Host("Addon Scenery/Addon1A/scenery/AF2_K000.bgl,ok,0,"
                     "Addon Scenery/Addon1A/scenery/AF2_K000.xml,2,0,0,0,0,0,0,0,0,0,0,,"
                     "003,Addon 1A,3\r\n"
                     "Addon Scenery/Addon1B/scenery/AF2_K001.bgl,ok,0,"
                     "Addon Scenery/Addon1B/scenery/AF2_K001.xml,1,0,0,0,0,0,0,0,0,0,0,,"
                     "004,Addon 1B,3\r\n"
                     "Scenery/Region01/scenery/APX01.bgl,ok,0,Scenery/Region01/scenery/APX01.xml,"
                     "3,0,0,0,0,0,0,0,0,0,0,,001,Region 1,1\r\n"
                     "Scenery/Region01/scenery/TRN0100.bgl,other-kind,1,,"
                     "0,0,0,0,0,0,0,0,0,0,1,") +
                NotThisKind(fs9, "Scenery/Region01/scenery/TRN0100.bgl") + ",001,Region 1,1\r\n" +
                Host("Scenery/Region02/scenery/APX02.bgl,ok,0,Scenery/Region02/scenery/APX02.xml,"
                     "3,0,0,0,0,0,0,0,0,0,0,,002,Region 2,2\r\n"
                     "Scenery/Region02/scenery/TRN0200.bgl,other-kind,1,,"
                     "0,0,0,0,0,0,0,0,0,0,1,") +
                NotThisKind(fs9, "Scenery/Region02/scenery/TRN0200.bgl") + ",002,Region 2,2\r\n");

  // The log repeats the console's remarks with CR LF line ends. A file gets a heading with its
  // exit code and its lines indented by two blanks; clean files leave no entry.
  EXPECT_EQ(out["morvane-log.txt"],
            "Lines printed by the files of a library run of Morvane\r\n" + cfg +
                ": area 005 \"Switched Off\" is not active: not read\r\n" + cfg +
                ": area 004 \"Addon 1B\" line 30: layer 3 is also area 003 \"Addon 1A\"'s\r\n" +
                Host("Scenery/Region01/scenery/TRN0100.bgl: exit code 1\r\n  ") +
                NotThisKind(fs9, "Scenery/Region01/scenery/TRN0100.bgl") + "\r\n" +
                Host("Scenery/Region02/scenery/TRN0200.bgl: exit code 1\r\n  ") +
                NotThisKind(fs9, "Scenery/Region02/scenery/TRN0200.bgl") + "\r\n");
  // The inactive area's definition of K000 is not counted; K001 ties in
  // layer 3.
  const std::vector<std::string> airports = {
      "K000|Addon Scenery/Addon1A/scenery/AF2_K000.bgl|yes|003|Addon 1A|3",
      "K001|Addon Scenery/Addon1A/scenery/AF2_K000.bgl|undefined|003|Addon 1A|3",
      "K001|Addon Scenery/Addon1B/scenery/AF2_K001.bgl|undefined|004|Addon 1B|3",
      "K000|Scenery/Region01/scenery/APX01.bgl|no|001|Region 1|1",
      "K001|Scenery/Region01/scenery/APX01.bgl|no|001|Region 1|1",
      "K002|Scenery/Region01/scenery/APX01.bgl|yes|001|Region 1|1",
      "K003|Scenery/Region02/scenery/APX02.bgl|yes|002|Region 2|2",
      "K004|Scenery/Region02/scenery/APX02.bgl|yes|002|Region 2|2",
      "K005|Scenery/Region02/scenery/APX02.bgl|yes|002|Region 2|2",
  };
  // Columns 10 to 14 are file, in_effect, area, area_title and layer. Rows follow the file's path,
  // then the identifier, so the definitions of K000 don't stand together.
  EXPECT_EQ(AirportColumns(out["morvane-airports.csv"], {0, 10, 11, 12, 13, 14}),
            HostRows(airports));
  // This also fixes the column numbers used just above: a column inserted before `layer` would
  // shift them.
  EXPECT_TRUE(out["morvane-airports.csv"].starts_with(
      kBom +
      "ident,region,country,state,city,name,lat,lon,alt,runways,file,in_effect,area,area_title,"
      "layer\r\n"));
  // The priority cell lists the definitions as layer:file, highest layer first. K000 has a single
  // definition in layer 3, which wins over the one in layer 1. K001 has two in layer 3, so none is
  // in effect and the cells that depend on a winner stay empty.
  EXPECT_EQ(out["morvane-conflicts.csv"],
            kBom + kConflictHeader +
                Host("K000,2,Addon Scenery/Addon1A/scenery/AF2_K000.bgl,"
                     "3:Addon Scenery/Addon1A/scenery/AF2_K000.bgl | "
                     "1:Scenery/Region01/scenery/APX01.bgl,1,0,0,Starts\r\n"
                     "K001,3,,3:Addon Scenery/Addon1A/scenery/AF2_K000.bgl | "
                     "3:Addon Scenery/Addon1B/scenery/AF2_K001.bgl | "
                     "1:Scenery/Region01/scenery/APX01.bgl,,,,\r\n"));

  // The documents are those of single runs of the same files.
  fs::rename(root + "/out", root + "/library");
  // The library's output has been moved aside, so these runs write to the same paths the library
  // run used. A document can hold output paths, as the `sourceFile` of ModelData does, and
  // different folders would then make a difference of their own.
  for (const char* file :
       {"Addon Scenery/Addon1A/scenery/AF2_K000", "Addon Scenery/Addon1B/scenery/AF2_K001",
        "Scenery/Region01/scenery/APX01", "Scenery/Region02/scenery/APX02"}) {
    std::string name = file;
    // Snapshot records folders as well as files, so the tree built here needs the same folders as
    // the library's, and no others.
    fs::create_directories(fs::path(root + "/out/" + name).parent_path());
    kit::KitRun single = kit::RunProgram(
        {fs9 + Host("/" + name + ".bgl"), root + "/out" + Host("/" + name + ".xml")});
    EXPECT_EQ(single.exitCode, 0) << name;
  }
  Tree library = Snapshot(root + "/library");
  // Only the library run writes these four files. Without them the two trees must be equal in
  // names and contents.
  library.erase("morvane-index.csv");
  library.erase("morvane-airports.csv");
  library.erase("morvane-conflicts.csv");
  library.erase("morvane-log.txt");
  EXPECT_EQ(Snapshot(root + "/out"), library);
}

// Where the areas' own folders are not as the list writes them: in another
// case, outside the root, missing, given as Remote only; a layer taken
// twice and a line that is no INI line.
TEST(SceneryLibrary, ProblemsOfTheConfigurationAreReported) {
  std::string root = kit::ScratchDir("scenery-cfg-problems");
  std::string fs9 = root + "/FS9";
  // Without addon pairs and terrain files each region is left with one file, APX01 or APX02, and
  // all files of this run are clean. What is reported then comes from the configuration alone.
  kit::InstallationSpec shape;
  shape.addonPairs = 0;
  shape.terrainPerRegion = 0;
  std::vector<kit::GeneratedArea> areas = kit::PlanInstallation(shape);
  // Region 2 is installed outside the root.
  kit::WriteInstallation(root + "/Elsewhere", {areas[1]}, "");
  // Region 1 again, as the Remote folder of an area above it.
  kit::GeneratedArea net = areas[0];
  // The copy keeps Region 1's files, so APX01 is present in two folders and its airports K000,
  // K001 and K002 are each defined twice.
  net.local = "Addon Scenery\\Net";
  kit::WriteInstallation(fs9, {net}, "");
  std::string cfg =
      "[General]\r\nTitle=FS Scenery\r\n\r\n"
      "[Area.001]\r\nTitle=Region 1\r\nLocal=SCENERY\\region01\r\nLayer=1\r\nActive=TRUE\r\n"
      "; a comment\r\n"
      "[Area.002]\r\nTitle=Region 2\r\nLocal=" +
      root + Host("/elsewhere/Scenery/Region02") +
      "\r\nLayer=2\r\nActive=TRUE\r\n"
      "this line is no setting\r\n"
      "[Area.003]\r\nTitle=Gone\r\nLocal=Addon Scenery\\Gone\r\nLayer=2\r\nActive=TRUE\r\n"
      "[Area.004]\r\nTitle=Net\r\nRemote=addon scenery\\net\r\nLayer=4\r\nActive=TRUE\r\n";
  // Only Region 1 goes under the root now; Region 2 lies in Elsewhere and Net is already written.
  // This call comes last, so the list it stores is the one the program reads.
  areas.erase(areas.begin() + 1, areas.end());
  std::string file = Write(fs9, areas, cfg);

  kit::KitRun r = kit::RunProgram({"-q", file, root + "/out"});
  // All three files are clean, yet the exit code is 2: problems of the configuration are enough
  // for it. They don't stop the run, and the areas that can be found are still read.
  EXPECT_EQ(r.exitCode, 2);
  // The remarks don't follow the order of the list: the area read from its Remote folder comes
  // first, then the line that cannot be parsed. A shared layer is reported at the later area, with
  // the line of that area's header.
  EXPECT_EQ(
      r.out,
      file + ": area 004 \"Net\" has no Local folder: read from its Remote folder addon scenery" +
          kShownBackslash + "net\n" + file +
          " line 15: unable to parse: this line is no setting\n" + file +
          ": area 003 \"Gone\" line 16: layer 2 is also area 002 \"Region 2\"'s\n" + file +
          ": area 003 \"Gone\": folder not found: " + "Addon Scenery" + kShownBackslash + "Gone" +
          "\n" +
          "3 scenery files: 3 clean, 0 with problems, 0 not decompiled, 0 not of this kind\n"
          "3 airports defined more than once: K000, K001, K002\n" +
          Written(root + "/out"));
  Tree out = Snapshot(root + "/out");
  std::vector<std::string> layout = {"Addon Scenery",
                                     "Addon Scenery/Net",
                                     "Addon Scenery/Net/scenery",
                                     "Addon Scenery/Net/scenery/APX01.xml",
                                     "Area.002",
                                     "Area.002/scenery",
                                     "Area.002/scenery/APX02.xml",
                                     "Scenery",
                                     "Scenery/Region01",
                                     "Scenery/Region01/scenery",
                                     "Scenery/Region01/scenery/APX01.xml",
                                     "morvane-airports.csv",
                                     "morvane-conflicts.csv",
                                     "morvane-index.csv",
                                     "morvane-log.txt"};
  // Folders take their names from the disk, not from the list: "SCENERY\region01" becomes
  // Scenery/Region01. An area outside the root has no path below it, so its documents go into a
  // folder named after its section, Area.002.
  EXPECT_EQ(Names(out), layout);
}

// With pictures, the page of a run over the list of areas shows beside each
// airport which definition is in effect and the file's area and layer.
TEST(SceneryLibrary, ThePageShowsTheLayerAndTheDefinitionInEffect) {
  std::string root = kit::ScratchDir("scenery-page");
  std::vector<kit::GeneratedArea> areas = kit::PlanInstallation({});
  std::string cfg = Write(root + "/FS9", areas, kit::SceneryCfgText(areas));
  kit::KitRun r = kit::RunProgram({"-q", "--svg", cfg, root + "/out"});
  EXPECT_EQ(r.exitCode, 2);
  const std::string page = kit::ReadFile(root + "/out/morvane-airports.html");
  // The page numbers its columns one higher than the zero-based positions in morvane-airports.csv:
  // `file` is 10 there and 11 here, `layer` 14 and 15. The Document column is added after them.
  EXPECT_NE(page.find("<th data-column=\"11\">file</th><th data-column=\"12\">in_effect</th>"
                      "<th data-column=\"13\">area</th><th data-column=\"14\">area_title</th>"
                      "<th data-column=\"15\">layer</th><th data-column=\"16\">Document</th>"),
            std::string::npos);
  // The file's cell, then in_effect, area, area title and layer.
  const std::pair<const char*, const char*> rows[] = {
      {"Addon1A/scenery/AF2_K000.bgl", "</td><td>yes</td><td>003</td><td>Addon 1A</td><td>3</td>"},
      {"Addon1B/scenery/AF2_K001.bgl",
       "</td><td>undefined</td><td>004</td><td>Addon 1B</td><td>3</td>"},
      {"Region01/scenery/APX01.bgl", "</td><td>no</td><td>001</td><td>Region 1</td><td>1</td>"},
  };
  // Joining the end of the file name to the cells after it means that they must stand side by side
  // in one row. Only the file name passes through Host, as the '/' of the closing tags must stay.
  // One matching row is enough: AF2_K000.bgl also has a row for K001, which is undefined.
  for (const auto& [file, cells] : rows) {
    EXPECT_NE(page.find(Host(file) + cells), std::string::npos) << file;
  }
}

// --find prints the definitions, the one in effect first, and writes
// nothing; an identifier defined nowhere makes the exit code 1.
TEST(SceneryLibrary, FindPrintsEveryDefinition) {
  std::string root = kit::ScratchDir("scenery-find");
  std::vector<kit::GeneratedArea> areas = kit::PlanInstallation({});
  std::string cfg = Write(root + "/FS9", areas, kit::SceneryCfgText(areas));
  // The snapshot covers the whole scratch folder, so it would also show an output folder created
  // by either run.
  Tree before = Snapshot(root);

  // An identifier may be given in lower case, and several may be joined by a comma. The answers
  // follow the order asked, and within one identifier the highest layer comes first. K001 has no
  // definition in effect but is defined, so the exit code is still 0.
  kit::KitRun found = kit::RunProgram({cfg, "--find", "k000,K001"});
  EXPECT_EQ(found.exitCode, 0);
  EXPECT_EQ(found.out, Host("K000  layer 3  Addon Scenery/Addon1A/scenery/AF2_K000.bgl  in effect\n"
                            "K000  layer 1  Scenery/Region01/scenery/APX01.bgl  not in effect\n"
                            "K001  layer 3  Addon Scenery/Addon1A/scenery/AF2_K000.bgl  undefined\n"
                            "K001  layer 3  Addon Scenery/Addon1B/scenery/AF2_K001.bgl  undefined\n"
                            "K001  layer 1  Scenery/Region01/scenery/APX01.bgl  not in effect\n"));
  EXPECT_EQ(found.err, "");

  // The option may be repeated and may come before the list. One unknown identifier gives exit
  // code 1, yet K005 is still answered. The output folder named here must not be created.
  kit::KitRun missing = kit::RunProgram({"--find", "KZZZ", "--find", "K005", cfg, root + "/out"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, Host("KZZZ  defined nowhere\n"
                              "K005  layer 2  Scenery/Region02/scenery/APX02.bgl  in effect\n"));
  EXPECT_EQ(Snapshot(root), before);
}

// The list saved by editors in other encodings reads the same; a file name
// that is not UTF-8 is U+FFFD in the tables.
TEST(SceneryLibrary, EncodingsOfTheListAndOfNames) {
  std::string root = kit::ScratchDir("scenery-encodings");
  kit::InstallationSpec shape;
  shape.regions = 1;
  shape.addonPairs = 0;
  shape.terrainPerRegion = 0;
  std::vector<kit::GeneratedArea> areas = kit::PlanInstallation(shape);
  // The title is the one place where the encodings differ in more than zero bytes: U+00E9 is C3 A9
  // in UTF-8, E9 00 in UTF-16 LE and 00 E9 in UTF-16 BE.
  areas[0].title = "R\xC3\xA9gion";
  const std::string text = kit::SceneryCfgText(areas);
  // Both texts start with the byte-order mark of their encoding.
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
  // The text is ASCII but for the one "\xC3\xA9" (U+00E9).
  for (size_t i = 0; i < text.size(); ++i) {
    // The length 2 is needed because the literals hold a zero byte: without it the first would
    // lose its second byte and the second would be empty. The extra `++i` passes over A9, the
    // other half of the character.
    if (text[i] == '\xC3') {
      utf16le += std::string("\xE9\0", 2);
      utf16be += std::string("\0\xE9", 2);
      ++i;
      continue;
    }
    // An ASCII character is its own byte and a zero byte, in that order for LE and reversed for
    // BE: 'R' is 52 00 or 00 52.
    utf16le += text[i];
    utf16le += '\0';
    utf16be += '\0';
    utf16be += text[i];
  }
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text},
               {"UTF-16 LE", utf16le},
               {"UTF-16 BE", utf16be}};
  for (const Case& c : cases) {
    // Clears the previous case's output, so that its index cannot be taken for this one's.
    fs::remove_all(root + "/out");
    std::string cfg = Write(root + "/FS9", areas, c.bytes);
    kit::KitRun r = kit::RunProgram({"-q", cfg, root + "/out"});
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.out;
    // One expected row serves the three cases: the title is UTF-8 in the table whatever the
    // encoding of the list.
    EXPECT_EQ(AirportColumns(kit::ReadFile(root + "/out/morvane-index.csv"), {0, 17, 18}),
              HostRows({"Scenery/Region01/scenery/APX01.bgl|R\xC3\xA9gion|1"}))
        << c.what;
  }
#ifndef _WIN32
  // (Windows names are UTF-16 and cannot hold such a byte.)
  kit::WriteFile(root + "/FS9/Scenery/Region01/scenery/caf\xE9.bgl",
                 kit::PlanInstallation(shape)[0].files[0].second);
  // The list on disk is still the last case's, in UTF-16 BE, and the output folder still holds
  // that case's results.
  kit::KitRun r = kit::RunProgram({"-q", "-f", root + "/FS9/scenery.cfg", root + "/out"});
  std::string index = kit::ReadFile(root + "/out/morvane-index.csv");
  // The leading CR LF ties the match to the start of a row. The single byte E9 becomes EF BF BD,
  // which is U+FFFD in UTF-8, in both the file and the document cell.
  EXPECT_NE(index.find("\r\nScenery/Region01/scenery/caf\xEF\xBF\xBD.bgl,ok,0,"
                       "Scenery/Region01/scenery/caf\xEF\xBF\xBD.xml,"),
            std::string::npos)
      << index;
  // The replacement is for the table's text only; the document on disk keeps the byte of its
  // file's name.
  EXPECT_TRUE(kit::FileExists(root + "/out/Scenery/Region01/scenery/caf\xE9.xml"));
#endif
}

// A folder run of the same installation knows no layers: every airport
// defined more than once is undefined, the inactive area's files read
// like any other.
TEST(SceneryLibrary, FolderRunWithoutLayers) {
  std::string root = kit::ScratchDir("scenery-folder");
  std::vector<kit::GeneratedArea> areas = kit::PlanInstallation({});
  // The returned path is not needed, as the program is given the folder and not the list.
  Write(root + "/FS9", areas, kit::SceneryCfgText(areas));
  kit::KitRun r = kit::RunProgram({"-q", root + "/FS9", root + "/out"});
  EXPECT_EQ(r.exitCode, 2);
  // Only the end of the output is compared, so the lines before the summary are left open here.
  EXPECT_TRUE(
      r.out.ends_with("2 airports defined more than once: K000, K001\n" + Written(root + "/out")))
      << r.out;
  // K000 now has three definitions, since AF2_OFF.bgl is read as well. With no layers the part
  // before each colon is empty, and the definitions stand in path order.
  EXPECT_EQ(kit::ReadFile(root + "/out/morvane-conflicts.csv"),
            kBom + kConflictHeader +
                Host("K000,3,,:Addon Scenery/Addon1A/scenery/AF2_K000.bgl | "
                     ":Addon Scenery/Off/scenery/AF2_OFF.bgl | "
                     ":Scenery/Region01/scenery/APX01.bgl,,,,\r\n"
                     "K001,3,,:Addon Scenery/Addon1A/scenery/AF2_K000.bgl | "
                     ":Addon Scenery/Addon1B/scenery/AF2_K001.bgl | "
                     ":Scenery/Region01/scenery/APX01.bgl,,,,\r\n"));
  // Ten rows, one more than in the run over the list: the fourth, K000, is from AF2_OFF.bgl. An
  // airport defined once is in effect even without a layer.
  std::vector<std::string> effects = {
      "K000|undefined", "K001|undefined", "K001|undefined", "K000|undefined", "K000|undefined",
      "K001|undefined", "K002|yes",       "K003|yes",       "K004|yes",       "K005|yes"};
  EXPECT_EQ(AirportColumns(kit::ReadFile(root + "/out/morvane-airports.csv"), {0, 11}), effects);
  // The empty texture folders of the input have no folder in the output.
  EXPECT_FALSE(fs::exists(root + "/out/Scenery/Region01/texture"));
}

}  // namespace
}  // namespace morvane
