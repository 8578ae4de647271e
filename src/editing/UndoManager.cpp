#include "editing/UndoManager.h"

#include "host/HostServices.h"
#include "model/PartialSet.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Creates an empty temporary file whose name begins with prefix in the
// system's temporary folder, opens it for reading and writing and removes
// its name at once: the open stream keeps the file alive until it is
// closed, and nothing is left in the folder however the process ends.
// The descriptor the name was created with is the one opened, so nobody
// can swap the file in between. path receives the name under which the
// process itself still reaches the open file. Null (and errno set) on
// failure.
FILE* CreateCacheFile(const wxString& prefix, wxString& path) {
  errno = 0;
  wxFile file;
  wxString name;
  {
    wxLogNull quiet; // our own message below says what failed
    name = wxFileName::CreateTempFileName(prefix, &file);
  }
  path.clear();
  if (name.empty() || !file.IsOpened()) {
    if (errno == 0) errno = ENOENT;
    return nullptr;
  }
  const int removed = unlink(name.fn_str());
  const int removeError = errno;
  FILE* stream = removed == 0 ? fdopen(file.fd(), "w+b") : nullptr;
  if (!stream) {
    const int error = removed == 0 ? errno : removeError;
    file.Close();
    if (removed != 0) wxRemoveFile(name);
    errno = error;
    return nullptr;
  }
  file.Detach();
  path = wxString::Format("/proc/self/fd/%d", fileno(stream));
  return stream;
}

// The time index and the selection summary after a step, in that order:
// the restored selection's span is clamped to the set's span, which is only
// right once the index has been rebuilt for the restored partials.
void RefreshAfterStep(ZT_ParSet* set) {
  set->UpdateTimeSet();
  set->UpdateSelectionStats();
}

void CloseCacheFile(FILE*& file, wxString& path) {
  if (!file) return;
  std::fclose(file);
  file = nullptr;
  path.clear();
}

} // namespace

ZTUndoManager::ZTUndoManager(ZTDocument* document) : document(document) {
  undoPos = undoGroups.end();
  redoPos = redoGroups.end();
  undoFile = CreateCacheFile("ZOLTA_Undo_cache", undoPath);
  if (!undoFile) wxLogError("Undo cache fopen error: %s", std::strerror(errno));
  redoFile = CreateCacheFile("ZOLTA_Redo_cache", redoPath);
  if (!redoFile) wxLogError("Redo cache fopen error: %s", std::strerror(errno));
}

ZTUndoManager::~ZTUndoManager() {
  CloseCacheFile(undoFile, undoPath);
  CloseCacheFile(redoFile, redoPath);
}

ZTUndoManager* ZTUndoManager::Current() {
  // Partial sets record into the same current recorder.
  return dynamic_cast<ZTUndoManager*>(ZTUndoRecorder::Current());
}

void ZTUndoManager::SetCurrentManager(ZTUndoManager* manager) { ZTUndoRecorder::SetCurrent(manager); }

bool ZTUndoManager::UndoAvailable() const { return !undoGroups.empty() && undoPos != undoGroups.begin(); }

bool ZTUndoManager::RedoAvailable() const { return !redoGroups.empty() && redoPos != redoGroups.end(); }

void ZTUndoManager::StartRecord() {
  if (!IsValid()) return;
  // New records go where the first dropped step's records began, or after
  // everything; with no steps at all nothing in the file is live.
  auto seekAndDrop = [](FILE* file, std::list<Group>& groups, std::list<Group>::iterator pos) {
    int result = 0;
    if (groups.empty()) result = std::fseek(file, 0, SEEK_SET);
    else if (pos == groups.end()) result = std::fseek(file, 0, SEEK_END);
    else result = std::fseek(file, pos->second, SEEK_SET);
    if (result != 0) wxLogError("ZTUndoManager::StartRecord fseek error: %s", std::strerror(errno));
    groups.erase(pos, groups.end());
  };
  seekAndDrop(undoFile, undoGroups, undoPos);
  seekAndDrop(redoFile, redoGroups, redoPos);
  undoPos = undoGroups.end();
  redoPos = redoGroups.end();

  const long undoOffset = std::ftell(undoFile);
  const long redoOffset = undoOffset < 0 ? -1 : std::ftell(redoFile);
  if (undoOffset < 0 || redoOffset < 0) {
    wxLogError("ZTUndoManager::StartRecord ftell error: %s", std::strerror(errno));
    return;
  }
  pendingUndo = Group(OpList(), undoOffset);
  pendingRedo = Group(OpList(), redoOffset);
  recording = true;
  stepSet = nullptr;
}

void ZTUndoManager::StopRecord() {
  // Records still in the stream's buffer are not safe yet: a full disk
  // shows up only when they are flushed.
  if (recording && (std::fflush(undoFile) != 0 || std::fflush(redoFile) != 0)) {
    wxLogError("ZTUndoManager::StopRecord fflush error: %s", std::strerror(errno));
    recording = false;
  }
  if (recording) {
    undoGroups.push_back(std::move(pendingUndo));
    redoGroups.push_back(std::move(pendingRedo));
    undoPos = undoGroups.end();
    redoPos = redoGroups.end();
  } else {
    ShowErrorDialog("Error! Undo/Redo information could not be properly recorded.", " ");
  }
  pendingUndo = Group(OpList(), 0);
  pendingRedo = Group(OpList(), 0);
  recording = false;
  stepSet = nullptr;
}

void ZTUndoManager::RecordOp(boost::shared_ptr<ZTDataOperation> op, ZT_ParSet* set, int index, int side) {
  if (!stepSet) stepSet = set;
  if (set != stepSet) return;
  if (!op->Record(set, index)) {
    recording = false;
    return;
  }
  AppendOp(op, side);
}

void ZTUndoManager::DoRecordRemovePartial(ZT_ParSet* set, int index, int side) {
  if (recording) RecordOp(boost::shared_ptr<ZTDataOperation>(new ZTDataRemoveOperation), set, index, side);
}

void ZTUndoManager::DoRecordInsertPartial(ZT_ParSet* set, int index, int side) {
  if (recording)
    RecordOp(boost::shared_ptr<ZTDataOperation>(new ZTDataInsertOperation(FileFor(side))), set, index, side);
}

void ZTUndoManager::DoRecordEditPartial(ZT_ParSet* set, int index, int side) {
  if (recording) RecordOp(boost::shared_ptr<ZTDataOperation>(new ZTDataEditOperation(FileFor(side))), set, index, side);
}

void ZTUndoManager::DoRecordEditSelection(ZT_ParSet* set, int side) {
  if (recording) RecordOp(boost::shared_ptr<ZTDataOperation>(new ZTDataEditOperation(FileFor(side))), set, -1, side);
}

void ZTUndoManager::DoRecordEditAll(ZT_ParSet* set, int side) {
  if (recording) RecordOp(boost::shared_ptr<ZTDataOperation>(new ZTDataEditOperation(FileFor(side))), set, -2, side);
}

void ZTUndoManager::DoRecordDataSelection(ZT_ParSet* set, int side) {
  if (recording) RecordOp(boost::shared_ptr<ZTDataOperation>(new ZTDataSelectOperation), set, -1, side);
}

void ZTUndoManager::AppendOp(boost::shared_ptr<ZTDataOperation>& op, int side) {
  (side == 0 ? pendingUndo : pendingRedo).first.push_back(op);
}

bool ZTUndoManager::PerformUndo(ZT_ParSet* set) {
  if (!UndoAvailable()) return false;
  StParSetLock guard(*set);
  if (!guard.Held()) return false;
  set->SelectNone();
  --undoPos;
  --redoPos;
  const OpList& ops = undoPos->first;
  for (auto it = ops.rbegin(); it != ops.rend(); ++it) (*it)->Perform(set);
  RefreshAfterStep(set);
  return true;
}

bool ZTUndoManager::PerformRedo(ZT_ParSet* set) {
  if (!RedoAvailable()) return false;
  StParSetLock guard(*set);
  if (!guard.Held()) return false;
  set->SelectNone();
  for (const auto& op : redoPos->first) op->Perform(set);
  ++undoPos;
  ++redoPos;
  RefreshAfterStep(set);
  return true;
}

void ZTUndoManager::Clear() {
  if (recording) return;
  if (undoFile) std::rewind(undoFile);
  if (redoFile) std::rewind(redoFile);
  undoGroups.clear();
  redoGroups.clear();
  undoPos = undoGroups.end();
  redoPos = redoGroups.end();
}

void RecordEditUndoRedo(ZT_ParSet* set, int phase, bool all) {
  ZTUndoManager* undo = ZTUndoManager::Current();
  if (!set || !undo) return;
  if (phase == 0) {
    undo->StartRecord();
    if (set->hasSelection) undo->DoRecordDataSelection(set, 0);
  }
  if (all) undo->DoRecordEditAll(set, phase);
  else undo->DoRecordEditSelection(set, phase);
  if (phase == 1) {
    if (set->hasSelection) undo->DoRecordDataSelection(set, 1);
    undo->StopRecord();
  }
}
