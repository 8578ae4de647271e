#pragma once
// ZT_ParSet: the partials of one document (or of the clipboard, an analysis
// result, an import). Owns its partials, summarises the selection across
// them, keeps a quarter-second time index of which partials sound where, and
// carries the lock shared with the audio thread.
//
// The set lock: the main thread acquires it (waiting, re-entrantly) around
// every change of partials, selections or the index; the audio thread only
// try-acquires it and skips the set for a buffer when it is busy, so it
// never waits.
//
// Undo: CopyFrom and SplitSelectionInto record what they change into the
// current ZTUndoRecorder (each partial appended, removed or cut short, and
// the selection after the change; SplitSelectionInto the selection before
// it too), inside the step its caller opened. No other call records
// anything: a caller that changes partials or selections otherwise records
// the change itself.

#include "model/MDataArray.h"
#include "model/Partial.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

class ZT_ParSet : public MDataArray<ZT_Par*> {
public:
  float minTimeSpan = 0.0f;                // breakpoint spacing of the set, seconds
  std::vector<std::vector<int>> timeIndex; // slot k: partials present in [k, k+1) / slotsPerSecond
  float slotsPerSecond = 4.0f;             // set by UpdateTimeSet
  std::atomic<int> busyCount{0};           // holds of the set lock, re-entrant holds included
  float startTime = 0.0f;
  float endTime = 0.0f;
  float selStartTime = 0.0f;
  float selEndTime = 0.0f;
  bool hasSelection = false;

  explicit ZT_ParSet(int initialStorage = 0);
  ~ZT_ParSet() override;

  ZT_Par* Partial(int index) const { return data[index]; }
  // Appends the pointer; the set takes ownership.
  int AppendElem(ZT_Par* partial) { return MDataArray<ZT_Par*>::AppendElem(&partial, 1); }
  using MDataArray<ZT_Par*>::AppendElem;

  // The set lock. Acquire waits (main thread, re-entrant); TryAcquire never
  // waits (audio thread). Each successful acquire is paired with Release.
  bool Acquire();
  bool TryAcquire();
  void Release();

  // Rebuilds timeIndex, slotsPerSecond, startTime and endTime (under the
  // lock). Slot k lists the partials whose [startTime, endTime] touches
  // [k, k+1) / slotsPerSecond; negative times fall in slot 0, infinite ones
  // in the first or last slot, and a partial that ends before it starts is
  // listed where it starts. slotsPerSecond is 4 unless the set's times lie
  // so far apart that quarter seconds would need more slots or entries than
  // a small fixed allowance (4096) plus four per breakpoint and partial:
  // then the slots are longer, so that every finite time stays in the index
  // and the index never costs more than the set's own size, whatever times
  // a damaged file holds.
  void UpdateTimeSet();
  void UpdateSelectionStats();
  void SelectAll();
  void SelectNone();
  void SelectInverse();
  // mode 0 replace, 1 add, 2 subtract, 3 intersect.
  void SelectBelowAmpThresh(float threshold, int mode);

  void CopyFrom(ZT_ParSet& src, bool selectedOnly, bool updateTimeSet, bool shiftTime, float toTime,
                bool selectCopies);
  // dest: nullptr (Clear), another set (Cut), this set (Slice, Split with
  // extendPieces).
  void SplitSelectionInto(ZT_ParSet* dest, bool extendPieces);
  // Reads up to n flattened partials; inserts (replace false) or replaces
  // them at their stored ids. Returns the number of records read.
  int UnFlattenInsertReplace(FILE* file, int n, bool replace);

private:
  std::recursive_mutex lock;
};

// Appends rows [first, last) of src to dst, cutting or zero-extending each
// row from srcWidth to dstWidth values. scratch holds one dstWidth row.
void CopyPartialData(ZT_Par* dst, ZT_Par* src, int first, int last, int dstWidth, int srcWidth,
                     float* scratch);

// Scope guard for the set lock on the main thread.
class StParSetLock {
public:
  explicit StParSetLock(ZT_ParSet& set) : set_(set), held_(set.Acquire()) {}
  ~StParSetLock() {
    if (held_) set_.Release();
  }
  bool Held() const { return held_; }
  StParSetLock(const StParSetLock&) = delete;
  StParSetLock& operator=(const StParSetLock&) = delete;

private:
  ZT_ParSet& set_;
  bool held_;
};
