#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "output/output_files.h"

namespace morvane {
namespace {

using kit::BglFile;
using kit::Blob;

// The document prints each of the four words as eight hex digits, in this order, so {1, 2, 3, 4}
// is 00000001000000020000000300000004. The bytes may hold zeros or be empty.
struct Model {
  std::array<uint32_t, 4> name;
  std::string bytes;
};

// A model subsection: the entry table, then the models' bytes; each entry
// points at its model from the start of the subsection.
kit::Subsection Models(const std::vector<Model>& models) {
  Blob table, data;
  // An entry takes 24 bytes: 16 of name, 4 of start and 4 of length. The size of the table is
  // needed before the loop, because the first model starts right after the last entry.
  const uint32_t tableSize = static_cast<uint32_t>(24 * models.size());
  for (const Model& m : models) {
    for (uint32_t word : m.name) table.U32(word);
    // The start must be taken before this model's bytes are added, while `data.size()` is still
    // the total of the models before it. With two entries and a first model of 3 bytes, the starts
    // are 48 and 51.
    table.U32(tableSize + static_cast<uint32_t>(data.size()))
        .U32(static_cast<uint32_t>(m.bytes.size()));
    data.Str(m.bytes, false);
  }
  // The count is stored apart from the bytes, so a test can raise it without adding entries.
  return {0, static_cast<uint32_t>(models.size()), table.Append(data)};
}

// The file name goes in as given, so a caller whose path holds markup characters must pass it
// escaped. The offset is 0 even where two entries share a file.
std::string ModelData(const std::string& name, const std::string& file) {
  return "<ModelData\n  name=\"" + name + "\"\n  sourceFile=\"" + file +
         "\"\n  fileOffset=\"0\"/>\n";
}

// Collects the console lines that begin with "Error"; the word further along a line doesn't count.
// Each is returned with a line feed, also a last line that had none.
std::string ErrorLines(const std::string& out) {
  std::string errors;
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\n', start);
    // A last line without a line feed ends with the text; `start` then passes the size and the
    // loop stops.
    if (end == std::string::npos) end = out.size();
    if (out.compare(start, 5, "Error") == 0) errors += out.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return errors;
}

// The middle subsection is empty and uses up no number, so the model after it gets 03.
TEST(Models, EachModelGoesToItsOwnFileNumberedAcrossSubsections) {
  const std::string dir = kit::ScratchDir("models-numbered");
  // The explicit lengths keep the zero bytes, which would otherwise end the strings. CR LF, 1A and
  // bytes above 7F show that the file is written as binary, with nothing translated.
  const std::string wing("\x00\x01\xff\r\n\x1aMDL", 9);
  const std::string tail("\x7f\x80 tail\x00", 8);
  const std::string hangar = "RIFF hangar";
  std::vector<uint8_t> bytes =
      BglFile()
          .Section(43, {Models({{{0x01234567, 0x89abcdef, 0x00000000, 0xdeadbeef}, wing},
                                {{1, 2, 3, 4}, ""},
                                {{0xffffffff, 0x10, 0x0a, 0xf00d}, tail}}),
                        Models({}), Models({{{0, 0, 0, 0x2a}, hangar}})})
          .Build();

  kit::KitRun r = kit::Decompile(bytes, dir + "/airport.xml");

  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.Body(), ModelData("0123456789abcdef00000000deadbeef", dir + "/airport_00.mdl") +
                          ModelData("00000001000000020000000300000004", dir + "/airport_01.mdl") +
                          ModelData("ffffffff000000100000000a0000f00d", dir + "/airport_02.mdl") +
                          ModelData("0000000000000000000000000000002a", dir + "/airport_03.mdl"));
  EXPECT_EQ(kit::ReadFile(dir + "/airport_00.mdl"), wing);
  // An empty model must still have its file, so its existence is checked apart from its content.
  EXPECT_TRUE(kit::FileExists(dir + "/airport_01.mdl"));
  EXPECT_EQ(kit::ReadFile(dir + "/airport_01.mdl"), "");
  EXPECT_EQ(kit::ReadFile(dir + "/airport_02.mdl"), tail);
  EXPECT_EQ(kit::ReadFile(dir + "/airport_03.mdl"), hangar);
  EXPECT_FALSE(kit::FileExists(dir + "/airport_04.mdl"));
  EXPECT_EQ(ErrorLines(r.out), "");
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

TEST(Models, AFileNameWithMarkupCharactersKeepsTheDocumentWellFormed) {
#ifdef _WIN32
  // Windows file names may hold '&' but not '<' or '>'.
  const std::string folder = "R&D new", escapedFolder = "R&amp;D new";
#else
  // The raw name is for the disk and the escaped one for the document; the two must be changed
  // together.
  const std::string folder = "R&D <new>", escapedFolder = "R&amp;D &lt;new&gt;";
#endif
  const std::string dir = kit::ScratchDir("models-markup") + "/" + folder;
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> bytes = BglFile().Section(43, {Models({{{0, 0, 0, 1}, "M"}})}).Build();

  kit::KitRun r = kit::Decompile(bytes, dir + "/ap.xml");

  EXPECT_EQ(r.exitCode, 0);
  // Only the last folder of the path is exchanged for its escaped form; the scratch folder before
  // it is left as it is.
  std::string escapedDir = dir.substr(0, dir.size() - folder.size()) + escapedFolder;
  EXPECT_EQ(r.Body(), ModelData("00000000000000000000000000000001", escapedDir + "/ap_00.mdl"));
  EXPECT_EQ(kit::ReadFile(dir + "/ap_00.mdl"), "M");
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

TEST(Models, TheHundredAndFirstModelHasThreeDigitsAndTheStemKeepsADottedDirectory) {
  // The document's name has no extension but its folder has a dot. Cutting the path at its last
  // dot would give "pkg" and put the models in the wrong place.
  const std::string dir = kit::ScratchDir("models-many") + "/pkg.old";
  std::filesystem::create_directories(dir);
  std::vector<Model> models;
  for (uint32_t k = 0; k < 101; ++k)
    models.push_back({{0, 0, 0, k}, std::string(1, char('a' + k % 26))});

  kit::KitRun r = kit::Decompile(BglFile().Section(43, {Models(models)}).Build(), dir + "/scenery");

  EXPECT_EQ(r.exitCode, 0);
  const std::string body = r.Body();
  // The names are in hex, the file numbers in decimal: 0x63 is 99 and 0x64 is 100. Two digits are
  // the least width, not a limit.
  EXPECT_NE(body.find(ModelData("00000000000000000000000000000063", dir + "/scenery_99.mdl") +
                      ModelData("00000000000000000000000000000064", dir + "/scenery_100.mdl")),
            std::string::npos);
  EXPECT_EQ(kit::ReadFile(dir + "/scenery_00.mdl"), "a");
  // Model 100 holds the letter at 100 % 26 = 22 after 'a', which is 'w'.
  EXPECT_EQ(kit::ReadFile(dir + "/scenery_100.mdl"), "w");
  EXPECT_FALSE(kit::FileExists(dir + "/scenery_000.mdl"));
  EXPECT_EQ(ErrorLines(r.out), "");
}

// Everything in the folder but the given names.
std::vector<std::string> OtherEntries(const std::string& dir, std::vector<std::string> known) {
  std::vector<std::string> others;
  // The iterator gives the entries in no fixed order, so the result is suited to a comparison with
  // an empty list, as the callers make.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

TEST(Models, AFileThatCannotBeCreatedFailsTheRunAndLeavesNoFile) {
  const std::string dir = kit::ScratchDir("models-blocked");
  std::filesystem::create_directories(dir + "/doc_01.mdl");  // a directory takes the name
  std::vector<uint8_t> bytes =
      BglFile()
          .Section(
              43, {Models({{{0, 0, 0, 1}, "one"}, {{0, 0, 0, 2}, "two"}, {{0, 0, 0, 3}, "three"}})})
          .Build();

  kit::KitRun r = kit::Decompile(bytes, dir + "/doc.xml");

  // The error goes to the error stream and not among the console's lines, and the exit code is 1,
  // where damaged data in the file gives 2.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "Error: unable to open output file " + dir + "/doc_01.mdl: not a regular file\n");
  EXPECT_EQ(ErrorLines(r.out), "");
  // The first model could be written before the second failed, yet neither its file nor the
  // document remains; only the directory made by the test is there.
  EXPECT_EQ(OtherEntries(dir, {"doc_01.mdl"}), std::vector<std::string>{});
}

TEST(Models, AFailedWriteIsReportedAndEndsTheRunWithAnErrorAndNoFile) {
  const std::string dir = kit::ScratchDir("models-full");
  // The hook refuses writes to the first model's file alone, so the failure cannot come from the
  // document or the second model.
  SetOutputWriteHook(
      [](const std::string& name, size_t) { return !name.ends_with("full_00.mdl"); });
  std::vector<uint8_t> bytes =
      BglFile().Section(43, {Models({{{0, 0, 0, 1}, "lost"}, {{0, 0, 0, 2}, "kept"}})}).Build();

  kit::KitRun r = kit::Decompile(bytes, dir + "/full.xml");
  // Cleared right after the run, before the expectations, so that the hook doesn't act on later
  // tests.
  SetOutputWriteHook({});

  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Error: unable to write output file " + dir + "/full_00.mdl\n");
  // Not even the second model or the document is left, although the hook let their writes through.
  EXPECT_EQ(OtherEntries(dir, {}), std::vector<std::string>{});
}

TEST(Models, EntriesAndModelsOutsideTheirSubsectionAreNotRead) {
  // One section of one subsection: its data starts at 56 + 20 + 16 = 0x5c.
  const std::string dir = kit::ScratchDir("models-damaged");
  struct Case {
    const char* what;
    kit::Subsection subsection;
    std::string error;
  };
  kit::Subsection tooManyEntries = Models({{{0, 0, 0, 1}, "one"}});
  tooManyEntries.count = 3;  // the second entry would start at 0x5c + 24
  kit::Subsection modelPastTheEnd = Models({{{0, 0, 0, 1}, "one"}, {{0, 0, 0, 2}, "two"}});
  // The second model starts at 48 + 3 = 51 and the subsection ends at 54, so a length of 4 is just
  // one byte too many.
  modelPastTheEnd.data.Put32(24 + 20, 4);  // the second model's length
  kit::Subsection startPastTheEnd = Models({{{0, 0, 0, 1}, "one"}, {{0, 0, 0, 2}, "two"}});
  // Start plus length, 0xfffffffe + 3, wraps round to 1 in 32 bits. A bounds check made on that
  // sum would accept the entry.
  startPastTheEnd.data.Put32(24 + 16, 0xfffffffe);
  Case cases[] = {
      {"entry table", tooManyEntries,
       "Error: model entry at 0x74 runs past the end of its subsection\n"},
      {"model length", modelPastTheEnd,
       "Error: model of the entry at 0x74 runs past the end of its subsection\n"},
      {"model start", startPastTheEnd,
       "Error: model of the entry at 0x74 runs past the end of its subsection\n"},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so it is emptied each time; a file left by one case could hide a
    // fault in the next.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    kit::KitRun r = kit::Decompile(BglFile().Section(43, {c.subsection}).Build(), dir + "/d.xml");
    // Damage ends the reading of models but not the run: the first one is still written, and the
    // exit code is 2. In the first case the count promises a third entry as well, but one error is
    // expected.
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_EQ(r.Body(), ModelData("00000000000000000000000000000001", dir + "/d_00.mdl")) << c.what;
    EXPECT_EQ(ErrorLines(r.out), c.error) << c.what;
    EXPECT_EQ(kit::ReadFile(dir + "/d_00.mdl"), "one") << c.what;
    EXPECT_FALSE(kit::FileExists(dir + "/d_01.mdl")) << c.what;
  }
}

// An entry naming exactly the bytes of an earlier model shares its file: its
// own element, its own name, the earlier file, and no number of its own. An
// entry naming part of them, or more, is reported and passed over.
TEST(Models, AnExactShareKeepsItsNameAndAPartialOverlapIsPassedOver) {
  const std::string dir = kit::ScratchDir("models-shared");
  // The short models "x", "y", "z" and "w" only give their entries a place in the table; those
  // entries are pointed elsewhere below.
  kit::Subsection s = Models({{{0, 0, 0, 1}, "shared"},
                              {{0, 0, 0, 2}, "x"},
                              {{0, 0, 0, 3}, "y"},
                              {{0, 0, 0, 4}, "z"},
                              {{0, 0, 0, 5}, "own"},
                              {{0, 0, 0, 6}, "w"}});
  // The data starts at 0x5c; the table of six entries takes 144 bytes, so
  // "shared" lies at 0xec. The second entry names the same six bytes, the
  // third the last two of them, the fourth the same start but one byte more,
  // the sixth the same bytes again after a model of its own.
  const uint32_t shared = 144;
  s.data.Put32(24 + 16, shared).Put32(24 + 20, 6);
  s.data.Put32(48 + 16, shared + 4).Put32(48 + 20, 2);
  // The seventh byte is the "x" stored after "shared", so the range still lies inside the
  // subsection and is refused for the overlap alone.
  s.data.Put32(72 + 16, shared).Put32(72 + 20, 7);
  s.data.Put32(120 + 16, shared).Put32(120 + 20, 6);
  kit::KitRun r = kit::Decompile(BglFile().Section(43, {s}).Build(), dir + "/d.xml");
  EXPECT_EQ(r.exitCode, 2);
  // The third and fourth entries leave no element and use up no number: "own", the fifth, gets 01.
  // The sixth still finds the first model's file although another model came between.
  EXPECT_EQ(r.Body(), ModelData("00000000000000000000000000000001", dir + "/d_00.mdl") +
                          ModelData("00000000000000000000000000000002", dir + "/d_00.mdl") +
                          ModelData("00000000000000000000000000000005", dir + "/d_01.mdl") +
                          ModelData("00000000000000000000000000000006", dir + "/d_00.mdl"));
  EXPECT_EQ(ErrorLines(r.out),
            "Error: model at 0xf0 overlaps data already read in this section\n"
            "Error: model at 0xec overlaps data already read in this section\n");
  EXPECT_EQ(kit::ReadFile(dir + "/d_00.mdl"), "shared");
  EXPECT_EQ(kit::ReadFile(dir + "/d_01.mdl"), "own");
  EXPECT_FALSE(kit::FileExists(dir + "/d_02.mdl"));
}

// Two entries of identical bytes in a file that holds nothing else: both
// elements, one file, and the next subsection numbers on from it. Empty
// models share nothing: each still gets a file.
TEST(Models, TwoEntriesOfTheSameBytesMakeTwoElementsAndOneFile) {
  const std::string dir = kit::ScratchDir("models-twins");
  // Both empty models start at 96 + 4 + 4 = 104 with length 0. Their entries agree in start and
  // length just as those of the twins do, so emptiness must be told apart from sharing.
  kit::Subsection s = Models({{{0xa, 0xb, 0xc, 0xd}, "twin"},
                              {{0x1, 0x2, 0x3, 0x4}, "twin"},
                              {{0, 0, 0, 7}, ""},
                              {{0, 0, 0, 8}, ""}});
  // The second entry points at the first one's bytes, at 96 from the table.
  s.data.Put32(24 + 16, 96);
  std::vector<uint8_t> bytes = BglFile().Section(43, {s, Models({{{0, 0, 0, 9}, "next"}})}).Build();

  kit::KitRun r = kit::Decompile(bytes, dir + "/t.xml");

  EXPECT_EQ(r.exitCode, 0);
  // The twins share 00, the empty models take 01 and 02, and the next subsection goes on with 03.
  EXPECT_EQ(r.Body(), ModelData("0000000a0000000b0000000c0000000d", dir + "/t_00.mdl") +
                          ModelData("00000001000000020000000300000004", dir + "/t_00.mdl") +
                          ModelData("00000000000000000000000000000007", dir + "/t_01.mdl") +
                          ModelData("00000000000000000000000000000008", dir + "/t_02.mdl") +
                          ModelData("00000000000000000000000000000009", dir + "/t_03.mdl"));
  EXPECT_EQ(r.out.find("Error"), std::string::npos);
  EXPECT_EQ(kit::ReadFile(dir + "/t_00.mdl"), "twin");
  EXPECT_EQ(kit::ReadFile(dir + "/t_03.mdl"), "next");
  EXPECT_FALSE(kit::FileExists(dir + "/t_04.mdl"));
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

TEST(Models, ComeBetweenTheGeopolLinesAndTheExclusionRectangles) {
  const std::string dir = kit::ScratchDir("models-together");
  Blob boundary =
      kit::Record(0x20, Blob().U8(5).U8(0).Zeros(24).Append(kit::NameRecord(0x19, "Delta")));
  // The record's length, 24, counts its own header: 2 + 4 + 2 + 16 bytes.
  Blob geopol = Blob().U16(0x23).U32(24).U16(0x4000).Zeros(16);
  Blob exclusion = Blob().U16(8).Zeros(18);
  // The sections are stored in the reverse of the order they are written in.
  std::vector<uint8_t> bytes =
      BglFile()
          .Section(46, {{0, 1, exclusion}})
          .Section(43, {Models({{{0, 0, 0, 7}, "seven"}}), Models({{{0, 0, 0, 8}, "eight"}})})
          .BlockSection(35, {{geopol}})
          .BlockSection(32, {{boundary}})
          .Build();

  kit::KitRun r = kit::Decompile(bytes, dir + "/all.xml");

  EXPECT_EQ(r.exitCode, 0);
  // The document's order is fixed by the kind of section, not by its place in the file. The
  // rectangle's coordinates are all zero in the data, which reads as N90 and W180.
  EXPECT_EQ(r.Body(),
            "<Boundary\n  type=\"CLASS_D\"\n  name=\"Delta\">\n</Boundary>\n\n"
            "<Geopol type=\"BOUNDARY\">\n</Geopol>\n\n" +
                ModelData("00000000000000000000000000000007", dir + "/all_00.mdl") +
                ModelData("00000000000000000000000000000008", dir + "/all_01.mdl") +
                "<ExclusionRectangle\n"
                "  latitudeMinimum=\"N90 0.00000\"\n"
                "  latitudeMaximum=\"N90 0.00000\"\n"
                "  longitudeMinimum=\"W180 0.00000\"\n"
                "  longitudeMaximum=\"W180 0.00000\"\n"
                "  excludeAllObjects=\"TRUE\"/>\n\n");
  EXPECT_EQ(ErrorLines(r.out), "");
  EXPECT_EQ(kit::ReadFile(dir + "/all_00.mdl"), "seven");
  EXPECT_EQ(kit::ReadFile(dir + "/all_01.mdl"), "eight");
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

}  // namespace
}  // namespace morvane
