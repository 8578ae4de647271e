// A partial set records its own changes into the current ZTUndoRecorder,
// whoever implements it: here a recorder that only writes the calls down.

#include "model/ModelBuilders.h"
#include "model/PartialSet.h"
#include "model/UndoRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zt_test;

namespace {

class CallLog : public ZTUndoRecorder {
public:
  explicit CallLog(bool canRecord = true) : canRecord_(canRecord) {}
  ~CallLog() override = default;

  void DoRecordRemovePartial(ZT_ParSet*, int index, int side) override { Add("remove", index, side); }
  void DoRecordInsertPartial(ZT_ParSet*, int index, int side) override { Add("insert", index, side); }
  void DoRecordEditPartial(ZT_ParSet*, int index, int side) override { Add("edit", index, side); }
  void DoRecordDataSelection(ZT_ParSet*, int side) override { Add("selection", -1, side); }

  std::vector<std::string> calls;

private:
  bool CanRecord() const override { return canRecord_; }
  void Add(const char* what, int index, int side) {
    std::string call = what;
    if (index >= 0) call += " " + std::to_string(index);
    calls.push_back(call + (side == 0 ? " undo" : " redo"));
  }
  bool canRecord_;
};

// The recorder is current for the test's duration only.
class UndoRecorderTest : public ::testing::Test {
protected:
  void TearDown() override { ZTUndoRecorder::SetCurrent(nullptr); }
};

// Six rows, 0.1 s apart; selected is the part of it selected.
void AddPartial(ZT_ParSet& set, const Ranges& selected) {
  auto par = MakeRamp(6, 0.0f, 0.1f);
  Select(*par, selected);
  set.AppendElem(par.release());
}

} // namespace

TEST_F(UndoRecorderTest, ChangesOfASetAreRecordedOnBothSides) {
  struct Case {
    const char* name;
    Ranges selected; // of the one partial of the edited set
    bool split;      // SplitSelectionInto(nullptr) (Clear), else CopyFrom of the set into an empty one
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"copy appends each partial", {}, false,
       {"remove 0 undo", "insert 0 redo", "remove 1 undo", "insert 1 redo", "selection redo"}},
      {"clearing a whole partial removes it", {{0, 6}}, true,
       {"selection undo", "insert 0 undo", "remove 0 redo", "selection redo"}},
      {"clearing a middle cuts the partial short and appends the rest", {{2, 4}}, true,
       {"selection undo", "remove 1 undo", "insert 1 redo", "edit 0 undo", "edit 0 redo", "selection redo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZT_ParSet set;
    AddPartial(set, c.selected);
    if (!c.split) AddPartial(set, c.selected);
    set.UpdateTimeSet();
    set.UpdateSelectionStats();
    CallLog log;
    ZTUndoRecorder::SetCurrent(&log);
    if (c.split) {
      set.SplitSelectionInto(nullptr, false);
    } else {
      ZT_ParSet copy;
      copy.CopyFrom(set, false, true, false, 0.0f, false);
    }
    EXPECT_EQ(log.calls, c.calls);
  }
}

TEST_F(UndoRecorderTest, NothingIsRecordedWithoutARecorderThatCanRecord) {
  CallLog broken(false);
  ZTUndoRecorder::SetCurrent(&broken);
  EXPECT_EQ(ZTUndoRecorder::Current(), nullptr);
  ZT_ParSet set;
  AddPartial(set, {{0, 6}});
  set.UpdateSelectionStats();
  set.SplitSelectionInto(nullptr, false);
  EXPECT_EQ(set.count, 0);
  EXPECT_TRUE(broken.calls.empty());
}

TEST_F(UndoRecorderTest, ADestroyedRecorderIsNoLongerCurrent) {
  {
    CallLog log;
    ZTUndoRecorder::SetCurrent(&log);
    EXPECT_EQ(ZTUndoRecorder::Current(), &log);
  }
  EXPECT_EQ(ZTUndoRecorder::Current(), nullptr);
}
