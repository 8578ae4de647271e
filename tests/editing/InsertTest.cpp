// Insert (paste in time): what moves, what splits and where the clipboard
// lands, for markers before, on, between and after breakpoints; one undo
// step that restores the set exactly.

#include "editing/StructuralEdits.h"
#include "editing/UndoFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zt_test;

// Times are multiples of 1/8 s, exact in single precision, so a marker can
// fall exactly on a breakpoint.
constexpr float kStep = 0.125f;

struct Span {
  float start, end;
  int rows;
  bool selected;
  bool operator==(const Span& o) const {
    return start == o.start && end == o.end && rows == o.rows && selected == o.selected;
  }
};

void PrintTo(const Span& s, std::ostream* out) {
  *out << "[" << s.start << "," << s.end << "] " << s.rows << (s.selected ? " selected" : "");
}

struct InsertCase {
  const char* name;
  float marker;
  std::vector<Span> after; // every partial in set order
};

void PrintTo(const InsertCase& c, std::ostream* out) { *out << c.name; }

// A: 0..1, B: 2..3, C: 0.5..1.5, D: 1..1.25 (rows every 1/8 s); the
// clipboard holds one partial 5..5.5, so the gap is 0.5 s long.
const InsertCase kCases[] = {
    {"OnABreakpoint",
     1.0f,
     {{0, 1, 9, false},        // A ends at the marker: stays
      {2.5f, 3.5f, 9, false},  // B moves
      {0.5f, 1, 5, false},     // C's head, ending on its row at 1 s
      {1.5f, 1.75f, 3, false}, // D starts at the marker: moves whole
      {1.5f, 2, 5, false},     // C's tail from its row at 1 s
      {1, 1.5f, 5, true}}},    // the clipboard, selected
    {"BetweenBreakpoints",
     1.0625f,
     {{0, 1, 9, false},
      {2.5f, 3.5f, 9, false},
      {0.5f, 1.0625f, 6, false},  // C's rows to 1 s and one at the marker
      {1, 1.0625f, 2, false},     // D is split too
      {1.5625f, 2, 5, false},     // C's tail: the marker's row, then 1.125 s on
      {1.5625f, 1.75f, 3, false}, // D's tail
      {1.0625f, 1.5625f, 5, true}}},
    {"AtZeroEverythingMoves",
     0.0f,
     {{0.5f, 1.5f, 9, false},
      {2.5f, 3.5f, 9, false},
      {1, 2, 9, false},
      {1.5f, 1.75f, 3, false},
      {0, 0.5f, 5, true}}},
    {"AfterEverythingNothingMoves",
     10.0f,
     {{0, 1, 9, false},
      {2, 3, 9, false},
      {0.5f, 1.5f, 9, false},
      {1, 1.25f, 3, false},
      {10, 10.5f, 5, true}}},
};

class InsertTest : public UndoTest, public ::testing::WithParamInterface<InsertCase> {
protected:
  void SetUp() override {
    UndoTest::SetUp();
    Add(9, 0.0f, kStep);
    Add(9, 2.0f, kStep);
    Add(9, 0.5f, kStep, {{2, 5}}); // a selection the insert replaces
    Add(3, 1.0f, kStep);
    Settle();
    clipboard.AppendElem(MakeRamp(5, 5.0f, kStep, 4, 900.0f).release());
    clipboard.UpdateTimeSet();
  }
  std::vector<Span> Spans() const {
    std::vector<Span> spans;
    for (int i = 0; i < set.count; ++i) {
      const ZT_Par& p = *set.Partial(i);
      spans.push_back({p.startTime, p.endTime, p.count, !p.selection.empty()});
    }
    return spans;
  }
  ZT_ParSet clipboard;
};

TEST_P(InsertTest, OpensAGapThenPastesIntoItInOneStep) {
  const InsertCase& c = GetParam();
  const PartialSnapshot c0 = Snap(*set.Partial(2));
  ExpectUndoRedoRestores(
      [&] {
        const ZTEditResult r = InsertClipboard(set, &clipboard, c.marker);
        ASSERT_TRUE(r.done);
        EXPECT_TRUE(r.dataChanged);
        EXPECT_TRUE(r.timeLimitsChanged);
      },
      false);
  EXPECT_EQ(Spans(), c.after);
  EXPECT_TRUE(set.hasSelection);
  EXPECT_EQ(set.selStartTime, c.marker);
  EXPECT_EQ(set.selEndTime, c.marker + 0.5f);
  EXPECT_EQ(clipboard.count, 1) << "the clipboard stays to be inserted again";
  if (std::string(c.name) == "BetweenBreakpoints") {
    // Both sides of the gap carry C's values at the marker, so nothing of
    // the partial is lost: the head's last row and the tail's first are
    // the same row, the tail's shifted by the gap.
    const ZT_Par& head = *set.Partial(2);
    const ZT_Par& tail = *set.Partial(4);
    const float* end = head.Elem(head.count - 1);
    const float* start = tail.Elem(0);
    EXPECT_EQ(start[0], end[0] + 0.5f);
    for (int col = 1; col < head.dataTypeCount; ++col) EXPECT_EQ(start[col], end[col]) << "column " << col;
    EXPECT_FLOAT_EQ(end[1], 0.5f * (c0.rows[4][1] + c0.rows[5][1])); // halfway between 1 s and 1.125 s
    for (int k = 1; k < tail.count; ++k) EXPECT_EQ(RowsOf(tail)[k][1], c0.rows[4 + k][1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Markers, InsertTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class InsertRefusalTest : public InsertTest {};

TEST_F(InsertRefusalTest, BadTimesAndNoClipboardChangeNothing) {
  const SetSnapshot before = Snap(set);
  for (float at : {-0.5f, NAN, INFINITY}) {
    const ZTEditResult r = InsertClipboard(set, &clipboard, at);
    EXPECT_TRUE(r.Refused()) << at;
    EXPECT_NE(r.error.Find("0 or later"), wxNOT_FOUND) << r.error;
  }
  ZT_ParSet empty;
  EXPECT_FALSE(InsertClipboard(set, nullptr, 1.0f).done);
  EXPECT_FALSE(InsertClipboard(set, &empty, 1.0f).done);
  EXPECT_FALSE(InsertClipboard(set, &set, 1.0f).done);
  EXPECT_EQ(Snap(set), before);
  EXPECT_FALSE(undo->UndoAvailable());
}

TEST_F(InsertRefusalTest, IntoAnEmptySetTheClipboardLandsAtTheMarker) {
  ZT_ParSet target;
  ASSERT_TRUE(InsertClipboard(target, &clipboard, 2.0f).done);
  ASSERT_EQ(target.count, 1);
  EXPECT_EQ(target.Partial(0)->startTime, 2.0f);
  EXPECT_EQ(target.Partial(0)->dataTypeCount, 4);
}

} // namespace
