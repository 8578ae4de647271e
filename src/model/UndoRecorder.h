#pragma once
// ZTUndoRecorder: what a partial set needs of an undo history to record the
// changes it makes itself (CopyFrom, SplitSelectionInto). The undo manager
// implements it and makes itself current; the set records into the current
// recorder, if any, so the model knows nothing of how steps are kept.
//
// side 0: undo side, any other: redo side; each call is made once per side
// at the moment the change happens, as the undo manager describes. Main
// thread only.

class ZT_ParSet;

class ZTUndoRecorder {
public:
  // The recorder that partial sets record into: the one set current, when
  // it can record; nullptr otherwise.
  static ZTUndoRecorder* Current();
  // Makes recorder current (nullptr: none).
  static void SetCurrent(ZTUndoRecorder* recorder);

  virtual void DoRecordRemovePartial(ZT_ParSet* set, int index, int side) = 0;
  virtual void DoRecordInsertPartial(ZT_ParSet* set, int index, int side) = 0;
  virtual void DoRecordEditPartial(ZT_ParSet* set, int index, int side) = 0;
  virtual void DoRecordDataSelection(ZT_ParSet* set, int side) = 0;

protected:
  ZTUndoRecorder() = default;
  // A recorder that is destroyed stops being current.
  virtual ~ZTUndoRecorder();
  ZTUndoRecorder(const ZTUndoRecorder&) = delete;
  ZTUndoRecorder& operator=(const ZTUndoRecorder&) = delete;

  // False while the recorder cannot record at all (its storage could not be
  // made); Current() then answers nullptr.
  virtual bool CanRecord() const = 0;

private:
  static ZTUndoRecorder* sCurrent;
};
