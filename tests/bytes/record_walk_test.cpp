#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes/damage.h"
#include "kit/bgl_builder.h"

namespace morvane {
namespace {

using kit::Blob;

constexpr uint32_t kAt = 0x200;  // file offset of the container

// Keeps the reported lines.
struct Lines : CLineSink {
  void Out(std::string_view line) override { text += std::string(line) + "\n"; }
  std::string text;
};

ByteView ViewOf(const Blob& blob) { return ByteView(blob.bytes().data(), blob.size(), kAt); }

// What a sub-record table's writers saw: the id and file offset of each
// sub-record handed to them.
struct Seen {
  std::vector<std::pair<uint16_t, uint32_t>> subrecords;
  bool stopAtSeven = false;
  void Write(ByteView sub) { subrecords.push_back({sub.U16(0), sub.FileOffset()}); }
  bool WriteOrStop(ByteView sub) {
    Write(sub);
    return !(stopAtSeven && sub.U16(0) == 7);
  }
};

using MemberKind = SubrecordKind<void (Seen::*)(ByteView)>;
constexpr MemberKind kMemberKinds[] = {
    {5, 10, "five record", &Seen::Write},
    {6, 6, "six record", &Seen::Write},
};

bool WriteFree(Seen& seen, ByteView sub) { return seen.WriteOrStop(sub); }
using FreeKind = SubrecordKind<bool (*)(Seen&, ByteView)>;
constexpr FreeKind kFreeKinds[] = {{7, 8, "seven record", WriteFree}};

TEST(SubrecordTable, FindsRowsById) {
  EXPECT_EQ(FindKind(kMemberKinds, 6), &kMemberKinds[1]);
  EXPECT_EQ(FindKind(kMemberKinds, 7), nullptr);
  static_assert(FindKind(kFreeKinds, 7) == &kFreeKinds[0]);
}

// Each case: the sub-records of one container; what the writers saw; the
// damage lines; how the walk ended.
TEST(SubrecordTable, WalksRowsPassesOverUnknownIdsAndStopsAtDamage) {
  struct Case {
    const char* what;
    Blob container;
    std::vector<std::pair<uint16_t, uint32_t>> seen;
    std::string lines;
    WalkEnd end;
    bool tooShort;
  } cases[] = {
      {"known and unknown ids",
       Blob()
           .Append(kit::Record(5, Blob().Zeros(4)))
           .Append(kit::Record(9, Blob().Zeros(1)))
           .Append(kit::Record(6, Blob())),
       {{5, kAt}, {6, kAt + 17}},
       "",
       WalkEnd::kComplete,
       false},
      {"shorter than its row",
       Blob().Append(kit::Record(5, Blob().Zeros(3))).Append(kit::Record(6, Blob())),
       {},
       "Error: five record at 0x200 has an invalid size of 9 bytes\n",
       WalkEnd::kDamaged,
       true},
      {"size below the header",
       Blob().U16(9).U32(5).Zeros(8),
       {},
       "Error: thing at 0x200 has an invalid size of 5 bytes\n",
       WalkEnd::kDamaged,
       false},
      {"past the container",
       Blob().Append(kit::Record(6, Blob())).U16(5).U32(40).Zeros(10),
       {{6, kAt}},
       "Error: thing at 0x206 runs past the end of its box\n",
       WalkEnd::kDamaged,
       false},
      {"header cut",
       Blob().U16(6).U16(0),
       {},
       "Error: thing at 0x200 runs past the end of its box\n",
       WalkEnd::kDamaged,
       false},
  };
  for (const Case& c : cases) {
    Seen seen;
    Lines lines;
    auto walk = WalkSubrecords(lines, ViewOf(c.container), "thing", "box", kMemberKinds, seen,
                               [](uint16_t) { return true; });
    EXPECT_EQ(seen.subrecords, c.seen) << c.what;
    EXPECT_EQ(lines.text, c.lines) << c.what;
    EXPECT_EQ(walk.end, c.end) << c.what;
    EXPECT_EQ(walk.tooShort != nullptr, c.tooShort) << c.what;
  }
}

// An id without a row is looked at before its size: the walk can end there
// with the caller's own message whatever the size field holds.
TEST(SubrecordTable, UnknownIdCanEndTheWalkBeforeItsSizeIsRead) {
  Blob container = Blob().Append(kit::Record(7, Blob().Zeros(2))).U16(3).U32(0xFFFFFFFF);
  Seen seen;
  Lines lines;
  auto walk =
      WalkSubrecords(lines, ViewOf(container), "thing", "box", kFreeKinds, seen, [&](uint16_t id) {
        lines.Out("unknown " + std::to_string(id));
        return false;
      });
  EXPECT_EQ(seen.subrecords, (std::vector<std::pair<uint16_t, uint32_t>>{{7, kAt}}));
  EXPECT_EQ(lines.text, "unknown 3\n");
  EXPECT_EQ(walk.end, WalkEnd::kStopped);

  // A writer that returns false ends the walk after it.
  seen = {};
  seen.stopAtSeven = true;
  walk = WalkSubrecords(
      lines,
      ViewOf(
          Blob().Append(kit::Record(7, Blob().Zeros(2))).Append(kit::Record(7, Blob().Zeros(2)))),
      "thing", "box", kFreeKinds, seen, [](uint16_t) { return true; });
  EXPECT_EQ(seen.subrecords.size(), 1u);
  EXPECT_EQ(walk.end, WalkEnd::kStopped);
}

// Records whose header is a u16 kind and a u16 size; a record can take the
// bytes that follow it along.
struct ShortHeader {
  static constexpr Field<uint16_t> kId{0};
  static constexpr Field<uint16_t> kSize{2};
  static constexpr size_t kIdAndSize = 4;
  static constexpr size_t kLength = 8;
  static uint32_t Size(ByteView container, size_t at) { return container.Get(kSize, at); }
};

TEST(RecordWalk, OtherHeaderFormsAndRecordsThatTakeWhatFollows) {
  Blob container = Blob()
                       .U16(1)
                       .U16(8)
                       .Zeros(4)
                       .U16(2)
                       .U16(8)
                       .Zeros(4)
                       .Zeros(3)  // taken along by the record of kind 2
                       .U16(1)
                       .U16(6)
                       .Zeros(4);
  std::vector<std::pair<uint16_t, uint32_t>> seen;
  Lines lines;
  WalkEnd end = WalkCheckedRecords<ShortHeader>(
      lines, ViewOf(container), "short record", "box",
      [](uint16_t, ByteView) { return HeaderCheck{}; },
      [&](uint16_t kind, ByteView record) -> std::optional<size_t> {
        seen.push_back({kind, record.FileOffset()});
        return record.size() + (kind == 2 ? 3 : 0);
      });
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, uint32_t>>{{1, kAt}, {2, kAt + 8}}));
  EXPECT_EQ(lines.text, "Error: short record at 0x213 has an invalid size of 6 bytes\n");
  EXPECT_EQ(end, WalkEnd::kDamaged);
}

}  // namespace
}  // namespace morvane
