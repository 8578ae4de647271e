/*
 * Keeps one process-wide current recorder; Current hides it while it cannot record, and its
 * destructor unsets it.
 */
#include "model/UndoRecorder.h"

ZTUndoRecorder* ZTUndoRecorder::sCurrent = nullptr;

ZTUndoRecorder::~ZTUndoRecorder() {
  if (sCurrent == this) sCurrent = nullptr;
}

ZTUndoRecorder* ZTUndoRecorder::Current() { return sCurrent && sCurrent->CanRecord() ? sCurrent : nullptr; }

void ZTUndoRecorder::SetCurrent(ZTUndoRecorder* recorder) { sCurrent = recorder; }
