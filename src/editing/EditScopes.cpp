/*
 * Each guard pairs its closing call with its opening one: StUndoStep keeps the manager it found,
 * so StopRecord reaches that same manager even if the current one changes.
 */
#include "editing/EditScopes.h"

#include "editing/UndoManager.h"
#include "model/PartialSet.h"

StUndoStep::StUndoStep() : manager_(ZTUndoManager::Current()) {
  if (manager_) manager_->StartRecord();
}

StUndoStep::~StUndoStep() {
  if (manager_) manager_->StopRecord();
}

// open_ records whether a manager existed on entry, and the closing record is made only then.
StEditRecord::StEditRecord(ZT_ParSet& set, bool all)
    : set_(set), all_(all), open_(ZTUndoManager::Current() != nullptr) {
  if (open_) RecordEditUndoRedo(&set_, 0, all_);
}

StEditRecord::~StEditRecord() {
  if (open_) RecordEditUndoRedo(&set_, 1, all_);
}

ZTEditResult UndoEdit(ZTUndoManager* manager, ZT_ParSet& set) {
  ZTEditResult r;
  if (manager && manager->PerformUndo(&set)) r.done = r.dataChanged = r.timeLimitsChanged = true;
  return r;
}

ZTEditResult RedoEdit(ZTUndoManager* manager, ZT_ParSet& set) {
  ZTEditResult r;
  if (manager && manager->PerformRedo(&set)) r.done = r.dataChanged = r.timeLimitsChanged = true;
  return r;
}
