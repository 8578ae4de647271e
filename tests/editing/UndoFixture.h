#pragma once
// A current undo manager over one partial set for the duration of a test,
// and the check that one recorded step undoes and redoes exactly.

#include "editing/UndoManager.h"
#include "model/ModelBuilders.h"
#include "model/PartialSet.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class UndoTest : public ::testing::Test {
protected:
  void SetUp() override {
    undo = std::make_unique<ZTUndoManager>(nullptr);
    ASSERT_TRUE(undo->IsValid());
    ZTUndoManager::SetCurrentManager(undo.get());
  }
  void TearDown() override { ZTUndoManager::SetCurrentManager(nullptr); }

  // Appends a partial of n rows every dt seconds from t0 with the given
  // selection.
  ZT_Par* Add(int n, float t0, float dt, const zt_test::Ranges& selection = {}, int width = 4) {
    auto par = zt_test::MakeRamp(n, t0, dt, width, 100.0f * (set.count + 1));
    zt_test::Select(*par, selection);
    ZT_Par* raw = par.release();
    set.AppendElem(raw);
    return raw;
  }

  // Brings the index and the selection summary up to date, as the edit
  // commands do after every change.
  void Settle() {
    set.UpdateTimeSet();
    set.UpdateSelectionStats();
  }

  // Runs edit as one step (bracketed here unless it brackets itself); undo
  // must give back the state before it, redo the state after it, twice over.
  void ExpectUndoRedoRestores(const std::function<void()>& edit, bool bracket = true) {
    Settle();
    const zt_test::SetSnapshot before = zt_test::Snap(set);
    if (bracket) undo->StartRecord();
    edit();
    if (bracket) undo->StopRecord();
    Settle();
    const zt_test::SetSnapshot after = zt_test::Snap(set);
    ASSERT_TRUE(TestHost().errors.empty()) << TestHost().errors.front().message;
    ASSERT_NE(before, after) << "the edit changed nothing";
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(undo->PerformUndo(&set));
      EXPECT_EQ(zt_test::Snap(set), before) << "after undo, round " << round;
      ASSERT_TRUE(undo->PerformRedo(&set));
      EXPECT_EQ(zt_test::Snap(set), after) << "after redo, round " << round;
    }
    EXPECT_TRUE(TestHost().logs.empty()) << TestHost().AllLogs();
  }

  std::unique_ptr<ZTUndoManager> undo;
  ZT_ParSet set;
};
