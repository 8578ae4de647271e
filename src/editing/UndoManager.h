#pragma once
// ZTUndoManager: the unlimited, linear undo history of one document's
// partial set.
//
// Each step is a pair of operation groups: the undo group takes the set back
// to the state before the step (replayed last to first), the redo group
// forward again (replayed first to last). Partial data lives in two
// temporary cache files (undo side, redo side) as flattened partial
// records; only selections and indices stay in memory. The files are
// created in the system's temporary folder with the manager and their names
// removed at once: they live, nameless, exactly as long as the manager's
// open streams, so no cache file outlives the process however it ends.
//
// Recording: a caller brackets one change with StartRecord/StopRecord and,
// in between, records each part of it twice, once per side, at the moment
// it happens (see the DoRecord* calls). Only the current manager is
// recorded into; partial sets reach it through ZTUndoRecorder. Main thread
// only.

#include "editing/DataOperation.h"
#include "model/UndoRecorder.h"

#include <boost/shared_ptr.hpp>
#include <wx/string.h>

#include <cstdio>
#include <list>
#include <utility>
#include <vector>

class ZTDocument; // the owning document window; never dereferenced here
class ZT_ParSet;

class ZTUndoManager : public ZTUndoRecorder {
public:
  using OpList = std::vector<boost::shared_ptr<ZTDataOperation>>;
  // The operations of one side of a step and the cache position where that
  // side's records begin.
  using Group = std::pair<OpList, long>;

  // Creates both cache files; a failure is logged and leaves the manager
  // invalid.
  explicit ZTUndoManager(ZTDocument* document);
  ~ZTUndoManager() override;
  ZTUndoManager(const ZTUndoManager&) = delete;
  ZTUndoManager& operator=(const ZTUndoManager&) = delete;

  bool IsValid() const { return undoFile != nullptr && redoFile != nullptr; }

  // The manager recording callers use: the one set current, when valid.
  static ZTUndoManager* Current();
  static void SetCurrentManager(ZTUndoManager* manager);

  bool UndoAvailable() const;
  bool RedoAvailable() const;

  // Brackets one step. StartRecord drops the steps that could have been
  // redone; StopRecord flushes the caches and adds the step, or shows an
  // error when recording (or the flush) failed on the way.
  void StartRecord();
  void StopRecord();
  bool IsRecording() const { return recording; }

  // side 0: undo side, any other: redo side. Each does nothing unless
  // recording. A step belongs to the set of its first record: records of
  // another set in the same step (a clipboard filled by CopyFrom while the
  // step is open) are ignored, since undo replays the step on one set.
  void DoRecordRemovePartial(ZT_ParSet* set, int index, int side) override;
  void DoRecordInsertPartial(ZT_ParSet* set, int index, int side) override;
  void DoRecordEditPartial(ZT_ParSet* set, int index, int side) override;
  void DoRecordEditSelection(ZT_ParSet* set, int side);
  void DoRecordEditAll(ZT_ParSet* set, int side);
  void DoRecordDataSelection(ZT_ParSet* set, int side) override;
  void AppendOp(boost::shared_ptr<ZTDataOperation>& op, int side);

  // Undo or redo one step under the set's lock; true when a step was done.
  // The set's time index and selection summary are then up to date.
  bool PerformUndo(ZT_ParSet* set);
  bool PerformRedo(ZT_ParSet* set);

  // Forgets the whole history (not while recording).
  void Clear();

  // Where this process reaches each open cache file (under /proc/self/fd);
  // empty when it could not be created.
  const wxString& UndoPath() const { return undoPath; }
  const wxString& RedoPath() const { return redoPath; }
  ZTDocument* Document() const { return document; }

private:
  bool CanRecord() const override { return IsValid(); }
  // Records op with index into the pending group of side, or ends the
  // recording when the capture fails.
  void RecordOp(boost::shared_ptr<ZTDataOperation> op, ZT_ParSet* set, int index, int side);
  FILE* FileFor(int side) const { return side == 0 ? undoFile : redoFile; }

  FILE* undoFile = nullptr;
  FILE* redoFile = nullptr;
  wxString undoPath;
  wxString redoPath;
  bool recording = false;
  ZT_ParSet* stepSet = nullptr; // the set the open step records, once known
  ZTDocument* document;
  Group pendingUndo{OpList(), 0};
  Group pendingRedo{OpList(), 0};
  std::list<Group> undoGroups;
  std::list<Group> redoGroups;
  std::list<Group>::iterator undoPos;
  std::list<Group>::iterator redoPos;
};

// The bracket around a value edit of set's partials: phase 0 before the
// change, phase 1 after it; all: every partial changes, else the selected
// ones. Records into the current manager; nothing without one or a set.
void RecordEditUndoRedo(ZT_ParSet* set, int phase, bool all);
