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
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace zt_test;

// Six partials are added through the fixture's Add with arguments that vary by index, then the
// fixture settles the set.
class EditHistoryTest : public UndoTest {
protected:
  void SetUp() override {
    UndoTest::SetUp();
    for (int i = 0; i < 6; ++i) Add(12 + i, 0.3f * i, 0.05f * (i + 1));
    Settle();
  }
  void TearDown() override {
    // Commands may leave a set in the clipboard; it belongs to the fixture and is deleted before
    // the base tear-down. Deleting nullptr does nothing when no command used it.
    delete clipboard;
    UndoTest::TearDown();
  }
  ZT_ParSet* clipboard = nullptr;
};

TEST_F(EditHistoryTest, MixedChainUndoesAndRedoesToEverySnapshot) {
  // The select step runs before the "before" snapshot and is not expected to record an undo step;
  // only the edit is undone and redone.
  struct Step {
    const char* name;
    std::function<void()> select; // not recorded
    std::function<ZTEditResult()> edit;
  };
  // Transforms, clipboard and structural edits are mixed, with selections changed between them, so
  // each undo must restore data and selection left by very different commands.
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

  // before[k] and after[k] are the snapshots on either side of step k, the targets for undo and
  // redo of that step.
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
    // A step that changed nothing would make its undo check pass trivially.
    ASSERT_NE(before.back(), after.back()) << step.name;
  }
  // gtest evaluates the streamed message only when the assertion fails, so front() is reached only
  // when errors is not empty.
  ASSERT_TRUE(TestHost().errors.empty()) << TestHost().errors.front().message;

  // A second round checks that undo and redo give the same states again after a full redo.
  for (int round = 0; round < 2; ++round) {
    // The k-- > 0 test counts an unsigned index down from size-1 to 0 without wrapping.
    for (size_t k = steps.size(); k-- > 0;) {
      ASSERT_TRUE(UndoEdit(undo.get(), set).dataChanged) << steps[k].name;
      ASSERT_EQ(Snap(set), before[k]) << "undo of " << steps[k].name << ", round " << round;
    }
    EXPECT_FALSE(undo->UndoAvailable());
    // With nothing left to undo, Undo reports not done rather than failing.
    EXPECT_FALSE(UndoEdit(undo.get(), set).done);
    for (size_t k = 0; k < steps.size(); ++k) {
      ASSERT_TRUE(RedoEdit(undo.get(), set).done) << steps[k].name;
      ASSERT_EQ(Snap(set), after[k]) << "redo of " << steps[k].name << ", round " << round;
    }
    EXPECT_FALSE(undo->RedoAvailable());
  }
  EXPECT_TRUE(TestHost().logs.empty()) << TestHost().AllLogs();
}

// None of these selection commands or the copy may create an undo step; selections and the
// clipboard stay outside the history.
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

// After one undo the second transpose is redoable; the new clear discards it, so two undos reach
// the start: the clear, then the first transpose.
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
  // Each case changes part of the set inside a recording scope and then throws.
  struct Case {
    const char* name;
    std::function<void()> edit; // throws halfway
  } cases[] = {
      {"value edit",
       [&] {
         // Partials 0 to 2 are doubled in frequency before the throw at index 3.
         StEditRecord record(set, true);
         for (int i = 0; i < set.count; ++i) {
           if (i == 3) throw std::bad_alloc();
           set.Partial(i)->FrequencyScale(2.0f);
         }
       }},
      {"structural edit",
       [&] {
         // Removing from the last index down keeps the lower indices valid; with six partials, 5,
         // 4 and 3 are removed before the throw at 2.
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
    // The scope object's destructor ends recording while the exception unwinds.
    EXPECT_FALSE(undo->IsRecording()) << c.name;
    Settle();
    const SetSnapshot partway = Snap(set);
    // The partial change must be visible, or undoing it would prove nothing.
    ASSERT_NE(partway, before) << c.name;
    ASSERT_TRUE(UndoEdit(undo.get(), set).done) << c.name;
    EXPECT_EQ(Snap(set), before) << c.name;
    ASSERT_TRUE(RedoEdit(undo.get(), set).done) << c.name;
    EXPECT_EQ(Snap(set), partway) << c.name;
    // The last undo puts the original set back for the next case.
    ASSERT_TRUE(UndoEdit(undo.get(), set).done) << c.name;
  }
  EXPECT_TRUE(TestHost().errors.empty());
}

// Partials as damaged files can leave them: empty with a stale selection,
// one or two values per breakpoint, infinite values, a selection past the
// rows. Every command must run without touching memory it does not own, and
// Undo must bring back the set as it was.
TEST_F(EditHistoryTest, EveryCommandCopesWithDegeneratePartials) {
  const float inf = std::numeric_limits<float>::infinity();
  // Removing from the end keeps each index valid; each append passes the released partial into the
  // set, which this loop deletes on the next build.
  auto build = [&] {
    while (set.count > 0) {
      delete set.Partial(set.count - 1);
      set.RemoveElem(set.count - 1);
    }
    auto empty = std::make_unique<ZT_Par>(3, 0);
    empty->selection.insert(0u, 3u);
    set.AppendElem(empty.release());
    auto times = MakePartial({{0.1f}, {0.2f}, {0.3f}});
    times->SelectAll();
    set.AppendElem(times.release());
    auto twoColumns = MakePartial({{0.0f, 300.0f}, {0.5f, 600.0f}});
    twoColumns->SelectAll();
    set.AppendElem(twoColumns.release());
    auto loud =
        MakePartial({{0.2f, 1e30f, inf, 1.0f}, {0.4f, 200.0f, 0.0f, 2.0f}, {0.6f, 400.0f, 0.5f, 3.0f}});
    Select(*loud, {{1, 9}});
    set.AppendElem(loud.release());
    Add(5, 0.0f, 0.1f, {{0, 2}});
    Settle();
    // Set by hand so commands take the selection path even where no partial selection is valid.
    set.hasSelection = true;
  };
  struct Case {
    const char* name;
    std::function<void()> command;
  } cases[] = {
      {"transpose", [&] { RunTransformCommand(set, ZTTransform::Transpose, 12); }},
      {"amplitude", [&] { RunTransformCommand(set, ZTTransform::ChangeAmplitude, -6); }},
      {"fade in", [&] { RunTransformCommand(set, ZTTransform::FadeIn, 0.3); }},
      {"fade out", [&] { RunTransformCommand(set, ZTTransform::FadeOut, 0.3); }},
      {"time shift", [&] { RunTransformCommand(set, ZTTransform::TimeShift, 1); }},
      {"frequency shift", [&] { RunTransformCommand(set, ZTTransform::FrequencyShift, 10); }},
      {"stretch", [&] { RunTransformCommand(set, ZTTransform::ScaleTime, 3); }},
      {"flip", [&] { RunFlipFrequencies(set); }},
      {"inverse", [&] { InvertSelection(set); }},
      {"below amplitude", [&] { SelectBelowAmplitude(set, -20, kSelectIntersect); }},
      {"below duration", [&] { SelectBelowDuration(set, 0.5, kSelectAdd); }},
      {"complete", [&] { SelectCompletePartials(set); }},
      {"harmonics", [&] { SelectHarmonics(set); }},
      {"averages", [&] { PrintAverageFrequencies(set); }},
      {"area", [&] { SelectPointsIntersecting(set, 0, 1, 100, 1e31f, kSelectIntersect, false); }},
      {"cut", [&] { CutSelection(set, clipboard); }},
      {"copy and paste",
       [&] {
         CopySelection(set, clipboard);
         PasteClipboard(set, clipboard, 0.25f);
       }},
      {"clear", [&] { ClearSelection(set); }},
      {"split", [&] { SplitSelection(set); }},
      {"slice", [&] { SliceSelection(set); }},
      {"join", [&] { JoinSelection(set); }},
      {"new from selection", [&] { EXPECT_NE(NewSetFromSelection(set), nullptr); }},
      {"add partial",
       [&] {
         AddPartialToSet(set, MakePartial({{0.0f}, {1.0f}}));
       }},
  };
  // The values and statistics; selections past the rows are not given back
  // by Undo (they select nothing), so they are left out.
  auto values = [&] {
    std::vector<PartialSnapshot> partials = Snap(set).partials;
    for (auto& p : partials) p.selection.clear();
    return partials;
  };
  for (const Case& c : cases) {
    build();
    const std::vector<PartialSnapshot> before = values();
    // Clearing the history leaves only this command's step; commands that record nothing skip the
    // undo check.
    undo->Clear();
    c.command();
    if (undo->UndoAvailable()) {
      ASSERT_TRUE(UndoEdit(undo.get(), set).done) << c.name;
      EXPECT_EQ(values(), before) << c.name;
    }
  }
}

TEST_F(EditHistoryTest, WithoutACurrentManagerEditsAreNotRecorded) {
  // With no current manager, edits still run and report done, but no step is recorded anywhere,
  // and Undo with a null manager reports not done.
  ZTUndoManager::SetCurrentManager(nullptr);
  set.SelectAll();
  ASSERT_TRUE(RunTransformCommand(set, ZTTransform::Transpose, 12).done);
  ASSERT_TRUE(SplitSelection(set).done);
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_FALSE(UndoEdit(nullptr, set).done);
}

} // namespace
