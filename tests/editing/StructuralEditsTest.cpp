// The structural edits and the clipboard: what each leaves in the set and
// in the clipboard, and that each is one undo step restoring the set
// exactly.

#include "editing/EditScopes.h"
#include "editing/StructuralEdits.h"
#include "editing/UndoFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace zt_test;

// Times of partial p's rows.
std::vector<float> Times(const ZT_ParSet& set, int p) { return Column(*set.Partial(p), 0); }

class StructuralTest : public UndoTest {
protected:
  // The fixture frees whatever the clipboard points to at the end, including a set a Cut created,
  // before the base teardown runs.
  void TearDown() override {
    delete clipboard;
    UndoTest::TearDown();
  }
  // One partial of 40 rows every 0.1 s from 0, selected as given, plus an
  // unselected one later that no edit may touch.
  void BuildForty(const Ranges& selection) {
    // Rows sit every 0.1 s, so row i is at i/10 s and the 40 rows span 0 to 3.9 s.
    Add(40, 0.0f, 0.1f, selection);
    // The bystander starts at 10 s, the mark Pieces uses to tell it apart.
    Add(5, 10.0f, 0.1f);
    Settle();
  }
  // (first row's index in the 40, row count, selection) of every partial
  // cut from the 40-row one, in set order; the bystander is skipped.
public:
  struct Piece {
    int first, count;
    Ranges selection;
    bool operator==(const Piece& o) const {
      return first == o.first && count == o.count && selection == o.selection;
    }
  };
  // The first-row index is read back from the time: a piece whose first row is at 2.0 s gives
  // lround(20.0) = 20. Partials starting at 10 s or later are skipped as the bystander.
  std::vector<Piece> Pieces(const ZT_ParSet& s) const {
    std::vector<Piece> pieces;
    for (int i = 0; i < s.count; ++i) {
      const ZT_Par& p = *s.Partial(i);
      if (p.startTime >= 10.0f) continue;
      pieces.push_back({static_cast<int>(std::lround(p.Elem(0)[0] * 10.0f)), p.count, RangesOf(p.selection)});
    }
    return pieces;
  }
protected:
  // Null until a Cut or a test puts a set here; commands take it by reference and may replace it.
  ZT_ParSet* clipboard = nullptr;
};

// Lets gtest print a Piece in a failed comparison; only the number of selection ranges is shown.
void PrintTo(const StructuralTest::Piece& p, std::ostream* out) {
  *out << "{" << p.first << "+" << p.count << " sel " << p.selection.size() << "}";
}

struct SplitCase {
  const char* name;
  // The clipboard is passed by pointer reference so a Cut can install a new set; the other
  // wrappers ignore it.
  std::function<ZTEditResult(ZT_ParSet&, ZT_ParSet*&)> command;
  Ranges selection;
  std::vector<StructuralTest::Piece> inSet, inClipboard;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

ZTEditResult Cut(ZT_ParSet& s, ZT_ParSet*& clip) { return CutSelection(s, clip); }
ZTEditResult Clear(ZT_ParSet& s, ZT_ParSet*&) { return ClearSelection(s); }
ZTEditResult Split(ZT_ParSet& s, ZT_ParSet*&) { return SplitSelection(s); }
ZTEditResult Slice(ZT_ParSet& s, ZT_ParSet*&) { return SliceSelection(s); }

const Ranges kWhole = {{0, 40}};
const Ranges kNone = {};

// As the table expects: Slice cuts at both ends of the run and selects only the middle piece;
// Split cuts at each run's start, or at its end when the run starts at row 0, and leaves every
// piece selected whole; Clear and Cut leave unselected remnants; CutTwoRuns' clipboard holds the
// later run first.
const SplitCase kSplitCases[] = {
    {"SliceMiddle", Slice, {{10, 20}}, {{0, 10, kNone}, {10, 10, {{0, 10}}}, {20, 20, kNone}}, {}},
    {"SplitMiddle", Split, {{10, 20}}, {{0, 10, {{0, 10}}}, {10, 30, {{0, 30}}}}, {}},
    {"SplitHead", Split, {{0, 20}}, {{0, 20, {{0, 20}}}, {20, 20, {{0, 20}}}}, {}},
    {"SplitTwoRuns",
     Split,
     {{5, 10}, {20, 25}},
     {{0, 5, {{0, 5}}}, {5, 15, {{0, 15}}}, {20, 20, {{0, 20}}}},
     {}},
    {"ClearHead", Clear, {{0, 10}}, {{10, 30, kNone}}, {}},
    {"ClearMiddle", Clear, {{10, 20}}, {{0, 10, kNone}, {20, 20, kNone}}, {}},
    {"ClearWhole", Clear, kWhole, {}, {}},
    {"CutMiddle", Cut, {{10, 20}}, {{0, 10, kNone}, {20, 20, kNone}}, {{10, 10, kNone}}},
    {"CutWhole", Cut, kWhole, {}, {{0, 40, kNone}}},
    {"CutTwoRuns", Cut, {{0, 5}, {30, 40}}, {{5, 25, kNone}}, {{30, 10, kNone}, {0, 5, kNone}}},
};

class SplitCommandTest : public StructuralTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitCommandTest, CutsAtTheSelectionAndUndoesInOneStep) {
  const SplitCase& c = GetParam();
  BuildForty(c.selection);
  // Partial 1 before the edit is the bystander; afterwards the set must hold exactly one partial
  // equal to this snapshot.
  const PartialSnapshot bystander = Snap(*set.Partial(1));
  ExpectUndoRedoRestores(
      [&] {
        const ZTEditResult r = c.command(set, clipboard);
        ASSERT_TRUE(r.done);
        EXPECT_TRUE(r.dataChanged);
        EXPECT_EQ(Pieces(set), c.inSet);
        // Only the Cut cases leave a clipboard.
        if (clipboard) {
          EXPECT_EQ(Pieces(*clipboard), c.inClipboard);
          // The clipboard's start must equal its earliest partial's start, since Paste places the
          // pieces relative to it.
          float earliest = clipboard->Partial(0)->startTime;
          for (int i = 1; i < clipboard->count; ++i)
            earliest = std::min(earliest, clipboard->Partial(i)->startTime);
          EXPECT_EQ(clipboard->startTime, earliest); // Paste positions by it
        }
        int bystanders = 0;
        for (int i = 0; i < set.count; ++i) bystanders += Snap(*set.Partial(i)) == bystander;
        EXPECT_EQ(bystanders, 1);
      },
      false);
  // A clipboard exists afterwards exactly when the case name starts with Cut.
  EXPECT_EQ(clipboard != nullptr, std::string(c.name).rfind("Cut", 0) == 0);
}

// Each instance is named after its case, so a failure shows which command ran.
INSTANTIATE_TEST_SUITE_P(Commands, SplitCommandTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StructuralTest, CommandsNeedASelection) {
  BuildForty({});
  const SetSnapshot before = Snap(set);
  // A preset clipboard is remembered so the refused Cut and Copy can be shown to keep it rather
  // than replace or clear it.
  clipboard = new ZT_ParSet;
  ZT_ParSet* const kept = clipboard;
  EXPECT_FALSE(CutSelection(set, clipboard).done);
  EXPECT_FALSE(CopySelection(set, clipboard).done);
  EXPECT_FALSE(ClearSelection(set).done);
  EXPECT_FALSE(SplitSelection(set).done);
  EXPECT_FALSE(SliceSelection(set).done);
  EXPECT_FALSE(JoinSelection(set).done);
  EXPECT_EQ(NewSetFromSelection(set), nullptr);
  EXPECT_EQ(clipboard, kept); // the clipboard survives
  EXPECT_EQ(Snap(set), before);
  EXPECT_FALSE(undo->UndoAvailable());
  ZT_ParSet empty;
  // A null clipboard and an empty one are both refused, and neither adds an undo step.
  EXPECT_FALSE(PasteClipboard(set, nullptr, -1).done);
  EXPECT_FALSE(PasteClipboard(set, &empty, -1).done);
  EXPECT_FALSE(undo->UndoAvailable());
}

TEST_F(StructuralTest, CutWholePartialThenPasteWithoutMarkerPutsItBack) {
  BuildForty(kWhole);
  const PartialSnapshot original = Snap(*set.Partial(0));
  ASSERT_TRUE(CutSelection(set, clipboard).done);
  ASSERT_EQ(set.count, 1);
  ASSERT_EQ(clipboard->count, 1);
  EXPECT_TRUE(clipboard->Partial(0)->selection.empty());
  // A -1 marker pastes without a marker, so the partial returns at its own times, selected as it
  // was.
  ExpectUndoRedoRestores([&] { ASSERT_TRUE(PasteClipboard(set, clipboard, -1.0f).done); }, false);
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(Snap(*set.Partial(1)), original); // same times, selected
  EXPECT_EQ(clipboard->count, 1);             // still there to paste again
  // Pasting deselects what was selected before, here the bystander.
  EXPECT_TRUE(set.Partial(0)->selection.empty());
}

TEST_F(StructuralTest, CopyAcrossThreePartialsThenPasteAtTheMarker) {
  // Selections: partial 0 rows 5–9 from 1.5 s, partial 1 whole from 1.2 s, partial 2 rows 0–2 from
  // 2.0 s; partial 3 stays out.
  Add(10, 1.0f, 0.1f, {{5, 10}}); // selected from 1.5 s
  Add(10, 1.2f, 0.1f, {{0, 10}});
  Add(10, 2.0f, 0.1f, {{0, 3}});
  Add(10, 5.0f, 0.1f);
  Settle();
  const SetSnapshot source = Snap(set);
  ASSERT_TRUE(CopySelection(set, clipboard).done);
  EXPECT_EQ(Snap(set), source);
  EXPECT_FALSE(undo->UndoAvailable());
  ASSERT_EQ(clipboard->count, 3);
  // The clipboard starts at the earliest copied piece, 1.2 s, not at partial 0's 1.5 s.
  EXPECT_EQ(clipboard->startTime, 1.2f);

  // Into another set, with its own history: the earliest copy lands on
  // the marker, the others keep their distance to it.
  ZT_ParSet other;
  other.AppendElem(MakeRamp(4, 0.0f, 1.0f, 4).release());
  other.Partial(0)->SelectAll();
  other.UpdateTimeSet();
  other.UpdateSelectionStats();
  ZTUndoManager otherUndo(nullptr);
  // The other set gets its own undo manager as current, so its paste step lands there; the
  // fixture's manager is made current again further down.
  ZTUndoManager::SetCurrentManager(&otherUndo);
  const SetSnapshot otherBefore = Snap(other);
  // Marker 2.0 shifts every piece by 2.0 − 1.2 = 0.8 s: 1.2 → 2.0, 1.5 → 2.3 and 2.0 → 2.8.
  ASSERT_TRUE(PasteClipboard(other, clipboard, 2.0f).done);
  ASSERT_EQ(other.count, 4);
  EXPECT_TRUE(other.Partial(0)->selection.empty());
  std::vector<float> starts;
  for (int i = 1; i < 4; ++i) {
    starts.push_back(other.Partial(i)->startTime);
    EXPECT_FALSE(other.Partial(i)->selection.empty());
  }
  ASSERT_EQ(starts.size(), 3u);
  std::sort(starts.begin(), starts.end());
  EXPECT_FLOAT_EQ(starts[0], 2.0f);
  EXPECT_FLOAT_EQ(starts[1], 2.3f);
  EXPECT_FLOAT_EQ(starts[2], 2.8f);
  EXPECT_FLOAT_EQ(other.selStartTime, 2.0f);
  // Undo brings back the selection the paste replaced.
  ASSERT_TRUE(otherUndo.PerformUndo(&other));
  EXPECT_EQ(Snap(other), otherBefore);
  ZTUndoManager::SetCurrentManager(undo.get());
  // Neither the copy nor the paste into the other set left a step in the fixture's manager.
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_EQ(Snap(set), source);
}

TEST_F(StructuralTest, CopyThatYieldsNothingStillReplacesTheClipboard) {
  Add(10, 0.0f, 0.1f, {{20, 30}}); // a selection past the rows
  // Rows 20–30 lie past the partial's 10 rows and the flag is set by hand, so Copy sees a
  // selection that covers no row.
  set.hasSelection = true;
  clipboard = new ZT_ParSet;
  clipboard->AppendElem(MakeRamp(3, 0.0f, 0.1f).release());
  ASSERT_TRUE(CopySelection(set, clipboard).done);
  ASSERT_NE(clipboard, nullptr);
  // Copy still replaces the preloaded clipboard, here with a set holding nothing.
  EXPECT_EQ(clipboard->count, 0);
}

TEST_F(StructuralTest, PasteConvertsToTheDocumentsWidth) {
  // The document's partials carry 3 values per row and the clipboard's carry 5; pasted partials
  // take the document's width, while the empty set takes the clipboard's.
  Add(4, 0.0f, 0.1f, {}, 3);
  Settle();
  clipboard = new ZT_ParSet;
  clipboard->AppendElem(MakeRamp(2, 0.0f, 0.1f, 5).release());
  clipboard->UpdateTimeSet();
  ASSERT_TRUE(PasteClipboard(set, clipboard, -1.0f).done);
  EXPECT_EQ(set.Partial(1)->dataTypeCount, 3);
  ZT_ParSet empty;
  ASSERT_TRUE(PasteClipboard(empty, clipboard, -1.0f).done);
  EXPECT_EQ(empty.Partial(0)->dataTypeCount, 5);
  // A NaN marker is refused.
  EXPECT_TRUE(PasteClipboard(set, clipboard, std::nanf("")).Refused());
}

struct JoinCase {
  const char* name;
  Rows a, b;
  Rows joined;
  Rows bAfter; // empty: b leaves the set
  // Whether b, when it stays in the set, still has a selection.
  bool bSelectedAfter;
};

void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

// In SilentEndIsDropped, A's last row has amplitude 0 and is left out of the joined rows; in
// PartialInsideTheSpanIsLeftAlone, B lies within A's 0–3 s, so A is unchanged and B stays
// selected.
const JoinCase kJoinCases[] = {
    {"FollowingPartials",
     {{0, 100, 0.1f}, {1, 100, 0.2f}},
     {{1.5f, 200, 0.3f}, {2, 200, 0.4f}},
     {{0, 100, 0.1f}, {1, 100, 0.2f}, {1.5f, 200, 0.3f}, {2, 200, 0.4f}},
     {},
     false},
    {"SilentEndIsDropped",
     {{0, 100, 0.1f}, {1, 100, 0}},
     {{1.5f, 200, 0.3f}, {2, 200, 0.4f}},
     {{0, 100, 0.1f}, {1.5f, 200, 0.3f}, {2, 200, 0.4f}},
     {},
     false},
    // B from A's end on (a breakpoint exactly at 2 s counts); B keeps its
    // head and is deselected.
    {"OverlappingPartials",
     {{0, 100, 0.1f}, {2, 100, 0.2f}},
     {{1, 200, 0.3f}, {2, 200, 0.4f}, {3, 200, 0.5f}},
     {{0, 100, 0.1f}, {2, 100, 0.2f}, {2, 200, 0.4f}, {3, 200, 0.5f}},
     {{1, 200, 0.3f}},
     false},
    {"PartialInsideTheSpanIsLeftAlone",
     {{0, 100, 0.1f}, {3, 100, 0.2f}},
     {{1, 200, 0.3f}, {2, 200, 0.4f}},
     {{0, 100, 0.1f}, {3, 100, 0.2f}},
     {{1, 200, 0.3f}, {2, 200, 0.4f}},
     true},
};

class JoinTest : public StructuralTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinTest, JoinsInOrderOfStartTime) {
  const JoinCase& c = GetParam();
  // B first in the set: the order comes from the start times.
  auto b = MakePartial(c.b);
  b->SelectAll();
  set.AppendElem(b.release());
  auto a = MakePartial(c.a);
  // Only A's first row is selected, yet the join takes A whole.
  Select(*a, {{0, 1}});
  set.AppendElem(a.release());
  Add(3, 5.0f, 0.5f); // not selected: untouched
  Settle();
  ExpectUndoRedoRestores(
      [&] {
        ASSERT_TRUE(JoinSelection(set).done);
        // When B stays, it keeps index 0 and the joined partial follows at 1; when B leaves, the
        // joined partial is first.
        const int aIndex = c.bAfter.empty() ? 0 : 1;
        EXPECT_EQ(set.count, c.bAfter.empty() ? 2 : 3);
        EXPECT_EQ(RowsOf(*set.Partial(aIndex)), c.joined);
        EXPECT_EQ(RangesOf(set.Partial(aIndex)->selection),
                  (Ranges{{0, static_cast<unsigned>(c.joined.size())}}));
        // The joined partial's end time must match its last row's time.
        EXPECT_EQ(set.Partial(aIndex)->endTime, c.joined.back()[0]);
        if (!c.bAfter.empty()) {
          EXPECT_EQ(RowsOf(*set.Partial(0)), c.bAfter);
          EXPECT_EQ(set.Partial(0)->selection.empty(), !c.bSelectedAfter);
        }
      },
      false);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinTest, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StructuralTest, JoinOfOnePartialSelectsItWhole) {
  Add(5, 0.0f, 0.1f, {{1, 2}});
  Settle();
  ASSERT_TRUE(JoinSelection(set).done);
  EXPECT_EQ(RangesOf(set.Partial(0)->selection), (Ranges{{0, 5}}));
}

TEST_F(StructuralTest, JoinOfManyPartialsAsksFirst) {
  // Each partial spans i to i+0.5 s, so none overlap; 513 selected partials trigger the
  // confirmation question.
  for (int i = 0; i < 513; ++i) Add(2, i * 1.0f, 0.5f, {{0, 2}});
  Settle();
  const SetSnapshot before = Snap(set);
  // Answering no refuses the join and leaves the set and the undo history untouched.
  TestHost().questionAnswer = false;
  EXPECT_FALSE(JoinSelection(set).done);
  ASSERT_EQ(TestHost().questions.size(), 1u);
  EXPECT_EQ(TestHost().questions[0],
            "Warning: there are 513 partials selected. Are you sure you want to join all of these partials?");
  EXPECT_EQ(Snap(set), before);
  EXPECT_FALSE(undo->UndoAvailable());
  TestHost().questionAnswer = true;
  ASSERT_TRUE(JoinSelection(set).done);
  EXPECT_EQ(set.count, 1);
  // Answering yes joins every partial into one holding all 2·513 rows.
  EXPECT_EQ(set.Partial(0)->count, 2 * 513);
}

TEST_F(StructuralTest, NewSetFromSelectionStartsAtZero) {
  // Rows 5–7 from 1.5 s and rows 0–1 from 2.0 s are selected; partial 2 is unselected and is not
  // copied.
  Add(10, 1.0f, 0.1f, {{5, 8}}); // from 1.5 s
  Add(10, 2.0f, 0.1f, {{0, 2}});
  Add(10, 0.0f, 0.1f);
  set.minTimeSpan = 0.1f;
  Settle();
  const SetSnapshot source = Snap(set);
  const std::unique_ptr<ZT_ParSet> copy = NewSetFromSelection(set);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->count, 2);
  EXPECT_EQ(Times(*copy, 0).size(), 3u);
  // The copy is shifted so its earliest selected row lands at 0: 1.5 s → 0 and 2.0 s → 0.5 s.
  EXPECT_FLOAT_EQ(copy->Partial(0)->startTime, 0.0f);
  EXPECT_FLOAT_EQ(copy->Partial(1)->startTime, 0.5f);
  EXPECT_FALSE(copy->hasSelection);
  EXPECT_TRUE(copy->Partial(0)->selection.empty());
  EXPECT_FALSE(copy->timeIndex.empty());
  EXPECT_EQ(copy->minTimeSpan, 0.1f);
  EXPECT_EQ(Snap(set), source);
  EXPECT_FALSE(undo->UndoAvailable());
}

// Undo of an edit that shortened the set must measure the restored
// selection against the restored set: measured against the shortened one,
// the selection of the tail 3.0-3.9 s came back from 2.9 s, and a copy of it
// then started at 0.1 s.
TEST_F(StructuralTest, UndoOfAClearOfTheTailGivesBackTheSelectionsSpan) {
  // Rows 30–39 are 3.0 to 3.9 s, the set's tail, so the Clear shortens the set.
  Add(40, 0.0f, 0.1f, {{30, 40}});
  Settle();
  ASSERT_TRUE(ClearSelection(set).done);
  Settle();
  ASSERT_TRUE(UndoEdit(undo.get(), set).done);
  ASSERT_TRUE(set.hasSelection);
  EXPECT_FLOAT_EQ(set.selStartTime, 3.0f);
  EXPECT_FLOAT_EQ(set.selEndTime, 3.9f);
  const std::unique_ptr<ZT_ParSet> copy = NewSetFromSelection(set);
  ASSERT_NE(copy, nullptr);
  // With the restored span measured correctly, a copy of the tail starts at 0.
  EXPECT_FLOAT_EQ(copy->Partial(0)->startTime, 0.0f);
}

TEST_F(StructuralTest, AddedPartialBecomesTheSelection) {
  Add(5, 0.0f, 0.1f, {{0, 2}});
  Settle();
  ExpectUndoRedoRestores(
      [&] {
        // The drawn partial runs from 1 s to 2 s with silent ends.
        auto drawn = MakePartial({{1, 300, 0}, {1.5f, 310, 0.2f}, {2, 320, 0}});
        drawn->startTime = drawn->endTime = 0.0f; // stale: recomputed on the way in
        ASSERT_TRUE(AddPartialToSet(set, std::move(drawn)).done);
        ASSERT_EQ(set.count, 2);
        EXPECT_EQ(set.Partial(1)->startTime, 1.0f);
        EXPECT_EQ(RangesOf(set.Partial(1)->selection), (Ranges{{0, 3}}));
        EXPECT_TRUE(set.Partial(0)->selection.empty());
      },
      false);
  // A null partial is refused.
  EXPECT_FALSE(AddPartialToSet(set, nullptr).done);
}

} // namespace
