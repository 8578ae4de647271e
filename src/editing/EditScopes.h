#pragma once
// Undo brackets that close on every exit path, and Undo and Redo as
// commands.
//
// An edit that stops partway (an exception out of an allocation, say) must
// still leave one complete undo step, or the history would hold a step
// whose redo side is missing. These scope guards open the step on entry and
// close it on exit, however the scope is left. Both use the current
// manager (ZTUndoManager::Current()) as it is on entry; without one they do
// nothing. Main thread only.

#include "editing/EditResult.h"

class ZT_ParSet;
class ZTUndoManager;

// StartRecord on entry, StopRecord on exit: the structural edits record
// their own items in between.
class StUndoStep {
public:
  StUndoStep();
  ~StUndoStep();
  StUndoStep(const StUndoStep&) = delete;
  StUndoStep& operator=(const StUndoStep&) = delete;

private:
  ZTUndoManager* manager_;
};

// RecordEditUndoRedo(set, 0, all) on entry and (set, 1, all) on exit: the
// bracket of a value edit (all: every partial changes, else the selected
// ones).
class StEditRecord {
public:
  StEditRecord(ZT_ParSet& set, bool all);
  ~StEditRecord();
  StEditRecord(const StEditRecord&) = delete;
  StEditRecord& operator=(const StEditRecord&) = delete;

private:
  ZT_ParSet& set_;
  bool all_;
  bool open_;
};

// One step back or forward in manager's history of set (null manager:
// nothing). done when a step was taken; a step taken changes the partials
// (dataChanged, so the document counts as modified again) and their time
// span (timeLimitsChanged).
ZTEditResult UndoEdit(ZTUndoManager* manager, ZT_ParSet& set);
ZTEditResult RedoEdit(ZTUndoManager* manager, ZT_ParSet& set);
