// Undo and redo across a chain of mixed edit commands, compared with
// snapshots of every state; and edits that stop partway still leave one
// complete step.

#include "editing/EditScopes.h"
#include "editing/SelectionCommands.h"
#include "editing/StructuralEdits.h"
#include "editing/Transforms.h"
#include "editing/UndoFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace zt_test;

class EditHistoryTest : public UndoTest {
protected:
  void SetUp() override {
    UndoTest::SetUp();
    for (int i = 0; i < 6; ++i) Add(12 + i, 0.3f * i, 0.05f * (i + 1));
    Settle();
  }
  void TearDown() override {
    delete clipboard;
    UndoTest::TearDown();
  }
  ZT_ParSet* clipboard = nullptr;
};

TEST_F(EditHistoryTest, MixedChainUndoesAndRedoesToEverySnapshot) {
  struct Step {
    const char* name;
    std::function<void()> select; // not recorded
    std::function<ZTEditResult()> edit;
  };
  const std::vector<Step> steps = {
      {"transpose all", [&] { SelectNoPartials(set); },
       [&] { return RunTransformCommand(set, ZTTransform::Transpose, 7); }},
      {"amplitude of a box",
       [&] { SelectPointsIntersecting(set, 0.2f, 0.9f, 0, 5000, kSelectReplace, false); },
       [&] { return RunTransformCommand(set, ZTTransform::ChangeAmplitude, -3); }},
      {"stretch the selection", [] {}, [&] { return RunTransformCommand(set, ZTTransform::ScaleTime, 1.5); }},
      {"cut", [] {}, [&] { return CutSelection(set, clipboard); }},
      {"paste at 4 s", [] {}, [&] { return PasteClipboard(set, clipboard, 4.0f); }},
      {"fade out the pasted", [] {}, [&] { return RunTransformCommand(set, ZTTransform::FadeOut, 0.2); }},
      {"split at a time band",
       [&] { SelectPointsIntersecting(set, 1.3f, 1.6f, -INFINITY, INFINITY, kSelectReplace, false); },
       [&] { return SplitSelection(set); }},
      {"join", [&] { SelectAllPartials(set); }, [&] { return JoinSelection(set); }},
      {"time shift", [] {}, [&] { return RunTransformCommand(set, ZTTransform::TimeShift, -0.25); }},
      {"slice a time band",
       [&] { SelectPointsIntersecting(set, 1.0f, 2.0f, -INFINITY, INFINITY, kSelectReplace, false); },
       [&] { return SliceSelection(set); }},
      {"flip the rest", [&] { InvertSelection(set); }, [&] { return RunFlipFrequencies(set); }},
      {"clear short partials", [&] { SelectBelowDuration(set, 0.5, kSelectReplace); },
       [&] { return ClearSelection(set); }},
      {"frequency shift all", [&] { SelectNoPartials(set); },
       [&] { return RunTransformCommand(set, ZTTransform::FrequencyShift, 25); }},
  };

  std::vector<SetSnapshot> before, after;
  for (const Step& step : steps) {
    step.select();
    Settle();
    before.push_back(Snap(set));
    const ZTEditResult r = step.edit();
    ASSERT_TRUE(r.done) << step.name;
    ASSERT_TRUE(r.dataChanged) << step.name;
    Settle();
    after.push_back(Snap(set));
    ASSERT_NE(before.back(), after.back()) << step.name;
  }
  ASSERT_TRUE(TestHost().errors.empty()) << TestHost().errors.front().message;

  for (int round = 0; round < 2; ++round) {
    for (size_t k = steps.size(); k-- > 0;) {
      ASSERT_TRUE(UndoEdit(undo.get(), set).dataChanged) << steps[k].name;
      ASSERT_EQ(Snap(set), before[k]) << "undo of " << steps[k].name << ", round " << round;
    }
    EXPECT_FALSE(undo->UndoAvailable());
    EXPECT_FALSE(UndoEdit(undo.get(), set).done);
    for (size_t k = 0; k < steps.size(); ++k) {
      ASSERT_TRUE(RedoEdit(undo.get(), set).done) << steps[k].name;
      ASSERT_EQ(Snap(set), after[k]) << "redo of " << steps[k].name << ", round " << round;
    }
    EXPECT_FALSE(undo->RedoAvailable());
  }
  EXPECT_TRUE(TestHost().logs.empty()) << TestHost().AllLogs();
}

TEST_F(EditHistoryTest, SelectionCommandsAndCopyRecordNothing) {
  SelectAllPartials(set);
  InvertSelection(set);
  SelectBelowAmplitude(set, 0, kSelectAdd);
  SelectBelowDuration(set, 1, kSelectIntersect);
  SelectCompletePartials(set);
  SelectHarmonics(set);
  SelectPointsIntersecting(set, 0, 1, 0, 1000, kSelectAdd, true);
  CopySelection(set, clipboard);
  EXPECT_FALSE(undo->UndoAvailable());
}

TEST_F(EditHistoryTest, NewEditAfterUndoDropsTheRedoSteps) {
  set.SelectAll();
  ASSERT_TRUE(RunTransformCommand(set, ZTTransform::Transpose, 12).done);
  ASSERT_TRUE(RunTransformCommand(set, ZTTransform::Transpose, 12).done);
  ASSERT_TRUE(UndoEdit(undo.get(), set).done);
  EXPECT_TRUE(undo->RedoAvailable());
  set.SelectAll();
  ASSERT_TRUE(ClearSelection(set).done);
  EXPECT_FALSE(undo->RedoAvailable());
  ASSERT_TRUE(UndoEdit(undo.get(), set).done);
  ASSERT_TRUE(UndoEdit(undo.get(), set).done);
  EXPECT_FALSE(undo->UndoAvailable());
}

// An edit interrupted by an exception (out of memory, say) after changing
// part of the set: the scope guards still close the step, and Undo puts
// back the set as it was before.
TEST_F(EditHistoryTest, EditStoppingPartwayLeavesOneCompleteStep) {
  struct Case {
    const char* name;
    std::function<void()> edit; // throws halfway
  } cases[] = {
      {"value edit",
       [&] {
         StEditRecord record(set, true);
         for (int i = 0; i < set.count; ++i) {
           if (i == 3) throw std::bad_alloc();
           set.Partial(i)->FrequencyScale(2.0f);
         }
       }},
      {"structural edit",
       [&] {
         StUndoStep step;
         for (int i = set.count - 1; i >= 0; --i) {
           if (i == 2) throw std::bad_alloc();
           undo->DoRecordInsertPartial(&set, i, 0);
           undo->DoRecordRemovePartial(&set, i, 1);
           delete set.Partial(i);
           set.RemoveElem(i);
         }
       }},
  };
  for (const Case& c : cases) {
    set.SelectNone();
    Settle();
    const SetSnapshot before = Snap(set);
    EXPECT_THROW(c.edit(), std::bad_alloc) << c.name;
    EXPECT_FALSE(undo->IsRecording()) << c.name;
    Settle();
    const SetSnapshot partway = Snap(set);
    ASSERT_NE(partway, before) << c.name;
    ASSERT_TRUE(UndoEdit(undo.get(), set).done) << c.name;
    EXPECT_EQ(Snap(set), before) << c.name;
    ASSERT_TRUE(RedoEdit(undo.get(), set).done) << c.name;
    EXPECT_EQ(Snap(set), partway) << c.name;
    ASSERT_TRUE(UndoEdit(undo.get(), set).done) << c.name;
  }
  EXPECT_TRUE(TestHost().errors.empty());
}

TEST_F(EditHistoryTest, WithoutACurrentManagerEditsAreNotRecorded) {
  ZTUndoManager::SetCurrentManager(nullptr);
  set.SelectAll();
  ASSERT_TRUE(RunTransformCommand(set, ZTTransform::Transpose, 12).done);
  ASSERT_TRUE(SplitSelection(set).done);
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_FALSE(UndoEdit(nullptr, set).done);
}

} // namespace
