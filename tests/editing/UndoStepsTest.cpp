// Undo and redo of every kind of set change restore the set exactly:
// partials, every breakpoint value, selections and the time index.

#include "editing/UndoFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace zt_test;

// Four partials of width 4: two selected in part, one wholly, one not.
class UndoStepsTest : public UndoTest {
protected:
  void SetUp() override {
    UndoTest::SetUp();
    Add(10, 0.0f, 0.125f, {{2, 5}});
    Add(6, 0.5f, 0.25f, {{0, 2}, {4, 6}});
    Add(8, 1.0f, 0.125f);
    Add(5, 0.25f, 0.25f, {{0, 5}});
  }

  // Records partial i leaving the set, then removes it.
  void RemovePartial(int i) {
    undo->DoRecordInsertPartial(&set, i, 0);
    undo->DoRecordRemovePartial(&set, i, 1);
    delete set.Partial(i);
    set.RemoveElem(i);
  }
};

TEST_F(UndoStepsTest, ValueEditOfTheSelection) {
  ExpectUndoRedoRestores([&] {
    RecordEditUndoRedo(&set, 0, false);
    for (int i = 0; i < set.count; ++i) {
      set.Partial(i)->DataScaleSelected(0.5f, 2);
      set.Partial(i)->FrequencyScaleSelected(1.5f, 0.1f);
    }
    RecordEditUndoRedo(&set, 1, false);
  }, false);
}

TEST_F(UndoStepsTest, ValueEditOfAllPartials) {
  ExpectUndoRedoRestores([&] {
    RecordEditUndoRedo(&set, 0, true);
    for (int i = 0; i < set.count; ++i) set.Partial(i)->TimeShift(2.0f);
    RecordEditUndoRedo(&set, 1, true);
  }, false);
}

TEST_F(UndoStepsTest, TimeStretchOfTheSelection) {
  ExpectUndoRedoRestores([&] {
    RecordEditUndoRedo(&set, 0, false);
    for (int i = 0; i < set.count; ++i) set.Partial(i)->TimeScaleSelected(3.0f, true, 0.0f);
    RecordEditUndoRedo(&set, 1, false);
  }, false);
}

TEST_F(UndoStepsTest, Removals) {
  ExpectUndoRedoRestores([&] {
    undo->DoRecordDataSelection(&set, 0);
    RemovePartial(3);
    RemovePartial(1);
    set.UpdateSelectionStats();
    undo->DoRecordDataSelection(&set, 1);
  });
}

TEST_F(UndoStepsTest, RemovingThreeThenOneReturnsBothToTheirIndices) {
  set.SelectNone();
  const SetSnapshot before = Snap(set);
  undo->StartRecord();
  RemovePartial(3);
  RemovePartial(1);
  undo->StopRecord();
  ASSERT_EQ(set.count, 2);
  ASSERT_TRUE(undo->PerformUndo(&set));
  ASSERT_EQ(set.count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Snap(*set.Partial(i)), before.partials[i]) << "partial " << i;
}

struct SplitUse {
  const char* name;
  bool intoSelf;
  bool extend;
  bool intoOther;
};

void PrintTo(const SplitUse& u, std::ostream* out) { *out << u.name; }

class UndoSplitTest : public UndoStepsTest, public ::testing::WithParamInterface<SplitUse> {};

TEST_P(UndoSplitTest, RestoresTheSetExactly) {
  const SplitUse& use = GetParam();
  ZT_ParSet clipboard;
  ExpectUndoRedoRestores([&] {
    set.SplitSelectionInto(use.intoSelf ? &set : use.intoOther ? &clipboard : nullptr, use.extend);
  });
}

INSTANTIATE_TEST_SUITE_P(Uses, UndoSplitTest,
                         ::testing::Values(SplitUse{"Clear", false, false, false}, SplitUse{"Cut", false, false, true},
                                           SplitUse{"Slice", true, false, false},
                                           SplitUse{"Split", true, true, false}));

TEST_F(UndoStepsTest, UndoingACutRemovesTheGapPartialsAndNothingElse) {
  Settle();
  const SetSnapshot before = Snap(set);
  ZT_ParSet clipboard;
  undo->StartRecord();
  set.SplitSelectionInto(&clipboard, false);
  undo->StopRecord();
  ASSERT_GT(clipboard.count, 0);
  const int clipped = clipboard.count;
  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_EQ(Snap(set), before);
  EXPECT_EQ(clipboard.count, clipped); // the clipboard is not part of the step
}

TEST_F(UndoStepsTest, PasteOfSelectedCopies) {
  ZT_ParSet clipboard;
  clipboard.CopyFrom(set, true, false, false, 0.0f, false); // a copy is no step
  ASSERT_FALSE(undo->UndoAvailable());
  ExpectUndoRedoRestores([&] {
    undo->DoRecordDataSelection(&set, 0); // the copies replace the selection
    set.CopyFrom(clipboard, false, true, true, 3.0f, true);
  });
}

TEST_F(UndoStepsTest, CopyOfPiecesIntoTheSameWidth) {
  ZT_ParSet source;
  source.AppendElem(MakeRamp(6, 2.0f, 0.5f, 5).release());
  Select(*source.Partial(0), {{1, 3}, {4, 6}});
  source.UpdateTimeSet();
  source.UpdateSelectionStats();
  ExpectUndoRedoRestores([&] {
    undo->DoRecordDataSelection(&set, 0); // undo clears the selection first
    set.CopyFrom(source, true, false, false, 0.0f, false);
  });
}

// A seeded random sequence of mixed steps; then every step is undone back
// to the start, each compared with the snapshot taken after the step
// before it, and redone to the end the same way.
TEST_F(UndoStepsTest, LongChainOfMixedStepsUndoesAndRedoesExactly) {
  std::mt19937 random(20261213);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto reselect = [&] {
    for (int i = 0; i < set.count; ++i) {
      ZT_Par* par = set.Partial(i);
      par->selection.clear();
      if (par->count == 0 || uniform(0, 2) == 0) continue;
      const int a = uniform(0, par->count - 1);
      par->selection.insert(a, uniform(a + 1, par->count));
      if (uniform(0, 3) == 0) {
        const int b = uniform(0, par->count - 1);
        par->selection.insert(b, b + 1);
      }
    }
    set.UpdateSelectionStats();
  };
  auto removeOne = [&] {
    undo->DoRecordDataSelection(&set, 0);
    RemovePartial(uniform(0, set.count - 1));
    set.UpdateSelectionStats();
    undo->DoRecordDataSelection(&set, 1);
  };

  Settle();
  std::vector<SetSnapshot> snapshots{Snap(set)};
  std::vector<int> kinds;
  const int kSteps = 200;
  for (int step = 0; step < kSteps; ++step) {
    // Every other step draws a new selection for the next one to work on.
    int kind = step % 2 == 0 ? 0 : uniform(1, 8);
    const bool needsSelection = kind >= 3 && kind <= 7;
    if (needsSelection && !set.hasSelection) kind = 0;
    if (set.count > 30 && (kind == 3 || kind == 6 || kind == 7)) kind = 4; // keep the set small
    if (set.count < 4 && kind != 0) kind = 9; // replenish
    kinds.push_back(kind);

    // The clipboard is filled before the step: copying is no step, and a
    // copy made inside one would be recorded as a change of this set.
    ZT_ParSet clipboard;
    if (kind == 3) clipboard.CopyFrom(set, true, false, false, 0.0f, false);
    if (kind == 9) clipboard.AppendElem(MakeRamp(uniform(1, 12), uniform(0, 8) * 0.25f, 0.125f, 4).release());
    const bool bracketsItself = kind == 1 || kind == 2;
    if (!bracketsItself) undo->StartRecord();
    switch (kind) {
    case 0: // only the selection changes
      undo->DoRecordDataSelection(&set, 0);
      reselect();
      undo->DoRecordDataSelection(&set, 1);
      break;
    case 1: { // selected values
      RecordEditUndoRedo(&set, 0, false);
      const float factor = 0.5f + uniform(0, 100) / 50.0f;
      for (int i = 0; i < set.count; ++i) {
        set.Partial(i)->DataScaleSelectedRamp(1.0f, factor, 0.5f, uniform(0, 1) == 1, 2);
        set.Partial(i)->FrequencyShiftSelected(static_cast<float>(uniform(-20, 20)));
      }
      RecordEditUndoRedo(&set, 1, false);
      break;
    }
    case 2: // all values
      RecordEditUndoRedo(&set, 0, true);
      for (int i = 0; i < set.count; ++i) set.Partial(i)->FrequencyScale(uniform(0, 1) ? 1.25f : 0.75f);
      RecordEditUndoRedo(&set, 1, true);
      break;
    case 3: // paste the selected pieces, at a random time or their own
      undo->DoRecordDataSelection(&set, 0);
      set.CopyFrom(clipboard, false, true, uniform(0, 1) == 1, uniform(0, 8) * 0.25f, true);
      break;
    case 4: // clear
      set.SplitSelectionInto(nullptr, false);
      break;
    case 5: // cut
      set.SplitSelectionInto(&clipboard, false);
      break;
    case 6: // slice
      set.SplitSelectionInto(&set, false);
      break;
    case 7: // split
      set.SplitSelectionInto(&set, true);
      break;
    case 8:
      removeOne();
      break;
    case 9: // a drawn partial is added, selected
      clipboard.UpdateTimeSet();
      undo->DoRecordDataSelection(&set, 0);
      set.CopyFrom(clipboard, false, true, false, 0.0f, true);
      break;
    }
    if (!bracketsItself) undo->StopRecord();
    ASSERT_TRUE(TestHost().errors.empty()) << "step " << step << " kind " << kind;
    Settle();
    snapshots.push_back(Snap(set));
  }
  ASSERT_TRUE(TestHost().logs.empty()) << TestHost().AllLogs();
  // The sequence must exercise every kind of step, not a few.
  for (int kind = 0; kind <= 9; ++kind)
    EXPECT_GE(std::count(kinds.begin(), kinds.end(), kind), 5) << "kind " << kind;

  for (int step = kSteps; step > 0; --step) {
    ASSERT_TRUE(undo->PerformUndo(&set));
    ASSERT_EQ(Snap(set), snapshots[step - 1]) << "undoing step " << step - 1 << " kind " << kinds[step - 1];
  }
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_FALSE(undo->PerformUndo(&set));
  for (int step = 0; step < kSteps; ++step) {
    ASSERT_TRUE(undo->PerformRedo(&set));
    ASSERT_EQ(Snap(set), snapshots[step + 1]) << "redoing step " << step << " kind " << kinds[step];
  }
  EXPECT_FALSE(undo->RedoAvailable());
  EXPECT_TRUE(TestHost().logs.empty()) << TestHost().AllLogs();
}

} // namespace
