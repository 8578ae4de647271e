#include "model/PartialSet.h"

#include "model/UndoRecorder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <system_error>

namespace {

// Entries reserved per time-index slot, so that rebuilding the index after
// an edit rarely reallocates. A slot never lists more partials than the set
// holds, so a small set reserves no more than it can use.
constexpr size_t kSlotReserve = 1024;
// The index's own resolution: quarter seconds.
constexpr double kSlotsPerSecond = 4.0;
// Slots and entries the index may always use (a little over 17 minutes of
// quarter seconds); beyond that it may use four per breakpoint and per
// partial. Times come from files: a set whose times lie further apart than
// its breakpoints can fill gets longer slots instead of more of them, so the
// index costs no more than the set's own size, a corrupt time can neither
// demand millions of slots nor push breakpoints out of the index, and a
// short hostile file is indexed in no time. A set keeps quarter seconds
// while it holds at least one breakpoint per second up to its latest time.
constexpr double kBaseSlots = 4096.0;

int SlotOf(double scaled, double maxSlots) {
  if (!(scaled > 0.0)) return 0; // negative and NaN
  return static_cast<int>(std::min(scaled, maxSlots));
}

// Slots per second for the set: kSlotsPerSecond unless the slots or the
// entries that would need exceed the budget, then slower, so that both stay
// within half of it. Non-finite times are left out: they fall in the first
// or last slot.
// What the index takes from one partial: its cached times and its count.
// Read once into one array, the partials (scattered over memory) are
// visited once however many passes the index makes.
struct PartialSpan {
  float startTime, endTime;
  int count;
};

double IndexRate(const std::vector<PartialSpan>& spans) {
  double breakpoints = 0.0, slots = 0.0, entries = 0.0;
  for (const PartialSpan& par : spans) {
    breakpoints += par.count;
    const double start = std::isfinite(par.startTime) ? std::max(0.0, double(par.startTime)) : 0.0;
    const double end = std::isfinite(par.endTime) ? std::max(0.0, double(par.endTime)) : 0.0;
    slots = std::max(slots, std::max(start, end) * kSlotsPerSecond + 1.0);
    entries += std::max(0.0, end - start) * kSlotsPerSecond + 1.0;
  }
  const double budget = kBaseSlots + 4.0 * (breakpoints + static_cast<double>(spans.size()));
  const double need = std::max(slots, entries);
  if (need <= budget) return kSlotsPerSecond;
  return kSlotsPerSecond * (0.5 * budget / need);
}

// Records that partial index was appended to set, on both sides.
void RecordAppended(ZTUndoRecorder* undo, ZT_ParSet* set, int index) {
  if (!undo) return;
  undo->DoRecordRemovePartial(set, index, 0);
  undo->DoRecordInsertPartial(set, index, 1);
}

// Earliest start and latest end of set's partials into its own fields;
// unchanged for an empty set.
void SpanFromPartials(ZT_ParSet& set) {
  if (set.count == 0) return;
  float lo = set.Partial(0)->startTime, hi = set.Partial(0)->endTime;
  for (int i = 1; i < set.count; ++i) {
    lo = std::min(lo, set.Partial(i)->startTime);
    hi = std::max(hi, set.Partial(i)->endTime);
  }
  set.startTime = lo;
  set.endTime = hi;
}

// A new partial of width holding rows [first, last) of src.
std::unique_ptr<ZT_Par> MakePiece(ZT_Par* src, int first, int last, int width, std::vector<float>& scratch) {
  auto piece = std::make_unique<ZT_Par>(width, std::max(0, last - first));
  CopyPartialData(piece.get(), src, first, last, width, src->dataTypeCount, scratch.data());
  piece->harmonic = src->harmonic;
  piece->UpdateStats();
  return piece;
}

// Appends par to set, which takes ownership; returns it.
ZT_Par* AppendOwned(ZT_ParSet& set, std::unique_ptr<ZT_Par> par) {
  set.AppendElem(par.get());
  return par.release();
}

} // namespace

ZT_ParSet::ZT_ParSet(int initialStorage) : MDataArray<ZT_Par*>(1, initialStorage) {}

ZT_ParSet::~ZT_ParSet() {
  for (int i = 0; i < count; ++i) delete data[i];
}

// The set lock is a recursive mutex with busyCount counting the holds. A
// counter-and-semaphore lock whose try-acquire backs out on failure has a
// race: when the trying thread backs out while the holder releases, the
// holder signals the semaphore for a waiter that no longer exists, and
// that stray signal later admits a second thread while the set is held.
// The mutex has no such state to leak. Re-entrancy on the main thread comes
// from the mutex being recursive; the audio thread only ever calls
// try_lock, so it never waits.
bool ZT_ParSet::Acquire() {
  try {
    lock.lock();
  } catch (const std::system_error&) {
    return false;
  }
  busyCount.fetch_add(1);
  return true;
}

bool ZT_ParSet::TryAcquire() {
  if (!lock.try_lock()) return false;
  busyCount.fetch_add(1);
  return true;
}

void ZT_ParSet::Release() {
  busyCount.fetch_sub(1);
  lock.unlock();
}

void ZT_ParSet::UpdateTimeSet() {
  StParSetLock guard(*this);
  if (!guard.Held()) return;
  for (auto& slot : timeIndex) slot.clear();

  std::vector<PartialSpan> spans(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const ZT_Par* par = Partial(i);
    spans[static_cast<size_t>(i)] = {par->startTime, par->endTime, par->count};
  }
  slotsPerSecond = static_cast<float>(IndexRate(spans));
  const double perSecond = slotsPerSecond;
  // Slots up to the last one that a finite time reaches; infinite times are
  // listed there.
  double maxSlots = 0.0;
  for (const PartialSpan& par : spans) {
    for (const float t : {par.startTime, par.endTime})
      if (std::isfinite(t)) maxSlots = std::max(maxSlots, std::floor(t * perSecond + 1.0));
  }
  maxSlots = std::max(maxSlots, 1.0);
  float lo = count > 0 ? spans[0].startTime : 0.0f;
  float hi = count > 0 ? spans[0].endTime : 0.0f;
  int slotsUsed = 0;
  std::vector<int> first(static_cast<size_t>(count)), end(static_cast<size_t>(count));
  double entries = 0.0;
  for (int i = 0; i < count; ++i) {
    const PartialSpan& par = spans[static_cast<size_t>(i)];
    lo = std::min(lo, par.startTime);
    hi = std::max(hi, par.endTime);
    first[i] = SlotOf(std::floor(par.startTime * perSecond), maxSlots - 1.0);
    end[i] = SlotOf(std::floor(par.endTime * perSecond + 1.0), maxSlots);
    if (par.endTime == std::numeric_limits<float>::infinity()) end[i] = static_cast<int>(maxSlots);
    // A partial that ends before it starts or before time 0 is still listed
    // where it starts, so that whoever walks the index meets its breakpoints
    // (one without times is not listed).
    if (!std::isnan(par.startTime) && !std::isnan(par.endTime)) end[i] = std::max(end[i], first[i] + 1);
    slotsUsed = std::max(slotsUsed, end[i]);
    entries += std::max(0, end[i] - first[i]);
  }
  if (static_cast<size_t>(slotsUsed) > timeIndex.size()) timeIndex.resize(static_cast<size_t>(slotsUsed));
  // Reserve what a slot holds on average, at most kSlotReserve, and never
  // more than the set has partials.
  const size_t reserve = std::min({kSlotReserve, static_cast<size_t>(count),
                                   static_cast<size_t>(2.0 * entries / std::max(1, slotsUsed)) + 16});
  for (int i = 0; i < count; ++i) {
    for (int s = first[i]; s < end[i]; ++s) {
      auto& slot = timeIndex[static_cast<size_t>(s)];
      if (slot.capacity() < reserve) slot.reserve(reserve);
      slot.push_back(i);
    }
  }
  if (static_cast<size_t>(slotsUsed) < timeIndex.size()) timeIndex.resize(slotsUsed);
  startTime = lo;
  endTime = hi;
}

void ZT_ParSet::UpdateSelectionStats() {
  float lo = endTime, hi = startTime;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const ZT_Par* par = Partial(i);
    if (par->selection.empty()) continue;
    float first = lo, last = hi;
    par->GetSelectionMinMaxTime(first, last);
    lo = std::min(lo, first);
    hi = std::max(hi, last);
    any = true;
  }
  hasSelection = any;
  selStartTime = any ? lo : 0.0f;
  selEndTime = any ? hi : 0.0f;
}

void ZT_ParSet::SelectAll() {
  StParSetLock guard(*this);
  if (!guard.Held() || count == 0) return;
  for (int i = 0; i < count; ++i) Partial(i)->SelectAll();
  hasSelection = true;
  selStartTime = startTime;
  selEndTime = endTime;
}

void ZT_ParSet::SelectNone() {
  StParSetLock guard(*this);
  if (!guard.Held() || count == 0) return;
  for (int i = 0; i < count; ++i) Partial(i)->selection.clear();
  hasSelection = false;
  selStartTime = selEndTime = 0.0f;
}

void ZT_ParSet::SelectInverse() {
  StParSetLock guard(*this);
  if (!guard.Held()) return;
  for (int i = 0; i < count; ++i) {
    ZT_Par* par = Partial(i);
    if (par->selection.empty()) {
      par->SelectAll();
      continue;
    }
    ZT_ParSelection inverse;
    inverse.insert(0u, static_cast<unsigned>(par->count));
    for (const auto& range : par->selection) inverse.erase_range(range.first, range.second);
    par->selection = inverse;
  }
  UpdateSelectionStats();
}

void ZT_ParSet::SelectBelowAmpThresh(float threshold, int mode) {
  StParSetLock guard(*this);
  if (!guard.Held()) return;
  for (int i = 0; i < count; ++i) {
    ZT_Par* par = Partial(i);
    const bool below = par->MaxAmp() < threshold;
    switch (mode) {
    case 0: // replace
      if (below)
        par->SelectAll();
      else
        par->selection.clear();
      break;
    case 1: // add
      if (below) par->SelectAll();
      break;
    case 2: // subtract
      if (below) par->selection.clear();
      break;
    case 3: // intersect
      if (!below)
        par->selection.clear();
      else if (!par->selection.empty())
        par->SelectAll();
      break;
    default:
      break;
    }
  }
  UpdateSelectionStats();
}

void CopyPartialData(ZT_Par* dst, ZT_Par* src, int first, int last, int dstWidth, int srcWidth,
                     float* scratch) {
  first = std::max(first, 0);
  last = std::min(last, src->count);
  if (last <= first) return;
  if (dstWidth == srcWidth) {
    dst->AddElems(src->Elem(first), srcWidth, last - first, dst->count);
    return;
  }
  const int shared = std::min(dstWidth, srcWidth);
  std::fill(scratch, scratch + dstWidth, 0.0f);
  for (int i = first; i < last; ++i) {
    std::copy(src->Elem(i), src->Elem(i) + shared, scratch);
    dst->AddElems(scratch, dstWidth, 1, dst->count);
  }
}

void ZT_ParSet::CopyFrom(ZT_ParSet& src, bool selectedOnly, bool updateTimeSet, bool shiftTime, float toTime,
                         bool selectCopies) {
  if (src.count == 0 || &src == this) return;
  const bool wasEmpty = count == 0;
  const int width = count > 0 ? Partial(0)->dataTypeCount : src.Partial(0)->dataTypeCount;
  float offset = 0.0f;
  if (shiftTime) {
    if (!selectedOnly)
      offset = toTime - src.startTime;
    else if (src.hasSelection)
      offset = toTime - src.selStartTime;
  }

  StParSetLock guard(*this);
  if (!guard.Held()) return;
  if (selectCopies) SelectNone();
  ZTUndoRecorder* undo = ZTUndoRecorder::Current();
  std::vector<float> scratch(width);
  int added = 0;
  auto append = [&](ZT_Par* from, int first, int last) {
    ZT_Par* copy = AppendOwned(*this, MakePiece(from, first, last, width, scratch));
    if (offset != 0.0f) copy->TimeShift(offset);
    copy->UpdateStats();
    RecordAppended(undo, this, count - 1);
    if (selectCopies) copy->SelectAll();
    ++added;
  };
  for (int i = 0; i < src.count; ++i) {
    ZT_Par* par = src.Partial(i);
    if (!selectedOnly) {
      append(par, 0, par->count);
      continue;
    }
    for (const auto& range : par->selection) {
      const int last = static_cast<int>(std::min<unsigned>(range.second, static_cast<unsigned>(par->count)));
      if (static_cast<int>(range.first) < last) append(par, static_cast<int>(range.first), last);
    }
  }

  if (added > 0) {
    if (updateTimeSet)
      UpdateTimeSet();
    else
      SpanFromPartials(*this);
    if (selectCopies) {
      hasSelection = true;
      selStartTime = src.startTime + offset;
      selEndTime = src.endTime + offset;
    }
  }
  if (undo) undo->DoRecordDataSelection(this, 1);
  if (wasEmpty) minTimeSpan = src.minTimeSpan;
}

void ZT_ParSet::SplitSelectionInto(ZT_ParSet* dest, bool extendPieces) {
  if (count == 0 || !hasSelection) return;
  ZTUndoRecorder* undo = ZTUndoRecorder::Current();
  if (undo) undo->DoRecordDataSelection(this, 0);
  StParSetLock guard(*this);
  if (!guard.Held()) return;

  const bool intoSelf = dest == this;
  const bool destWasEmpty = dest && dest->count == 0;
  const int width = Partial(0)->dataTypeCount;
  const int destWidth = dest && dest->count > 0 ? dest->Partial(0)->dataTypeCount : width;
  std::vector<float> scratch(std::max(width, destWidth));

  for (int index = count - 1; index >= 0; --index) {
    ZT_Par* par = Partial(index);
    const int n = par->count;
    par->selection.intersect_range(0u, static_cast<unsigned>(n));
    if (n == 0) par->selection.clear();
    if (par->selection.empty()) continue;

    // The ranges are copied: pieces are cut from par while walking them.
    const std::vector<std::pair<unsigned, unsigned>> ranges(par->selection.begin(), par->selection.end());
    const bool selectedHead = ranges.front().first == 0;
    const int keep = static_cast<int>(selectedHead ? ranges.front().second : ranges.front().first);

    for (size_t k = 0; k < ranges.size(); ++k) {
      const int first = static_cast<int>(ranges[k].first);
      const int next = k + 1 < ranges.size() ? static_cast<int>(ranges[k + 1].first) : n;
      int pieceEnd = static_cast<int>(ranges[k].second);
      if (!(k == 0 && selectedHead)) {
        if (extendPieces) pieceEnd = next;
        if (dest) {
          ZT_Par* piece = AppendOwned(*dest, MakePiece(par, first, pieceEnd, destWidth, scratch));
          if (intoSelf) {
            piece->SelectAll();
            RecordAppended(undo, this, count - 1);
          }
        }
      }
      if (pieceEnd < next) {
        ZT_Par* gap = AppendOwned(*this, MakePiece(par, pieceEnd, next, width, scratch));
        if (extendPieces) gap->SelectAll();
        RecordAppended(undo, this, count - 1);
      }
    }

    const bool selectWhole = (selectedHead && intoSelf) || extendPieces;
    if (!selectedHead || intoSelf) {
      if (n > keep) {
        if (undo) undo->DoRecordEditPartial(this, index, 0);
        par->RemoveElems(keep, n - keep);
        par->UpdateStats();
        if (undo) undo->DoRecordEditPartial(this, index, 1);
      }
      if (selectWhole)
        par->SelectAll();
      else
        par->selection.clear();
      continue;
    }

    // A selected head leaves this set with its partial.
    if (undo) {
      undo->DoRecordInsertPartial(this, index, 0);
      undo->DoRecordRemovePartial(this, index, 1);
    }
    RemoveElem(index);
    std::unique_ptr<ZT_Par> head(par);
    if (!dest) continue;
    head->RemoveElems(keep, n - keep);
    head->UpdateStats();
    if (selectWhole)
      head->SelectAll();
    else
      head->selection.clear();
    if (head->dataTypeCount != destWidth) {
      auto converted = MakePiece(head.get(), 0, head->count, destWidth, scratch);
      converted->selection = head->selection;
      head = std::move(converted);
    }
    AppendOwned(*dest, std::move(head));
  }

  UpdateTimeSet();
  if (!intoSelf) {
    if (dest) SpanFromPartials(*dest);
    hasSelection = false;
    selStartTime = selEndTime = 0.0f;
  } else {
    // The pieces' selections differ from the one split (Split extends them
    // to the next range); the summary follows them.
    UpdateSelectionStats();
  }
  if (undo) undo->DoRecordDataSelection(this, 1);
  if (destWasEmpty) dest->minTimeSpan = minTimeSpan;
}

int ZT_ParSet::UnFlattenInsertReplace(FILE* file, int n, bool replace) {
  const int entryCount = count;
  int read = 0;
  for (; read < n; ++read) {
    auto par = std::make_unique<ZT_Par>(1, 0);
    const int id = par->UnFlatten(file);
    if (id < 0) break;
    if (!replace && id <= entryCount) {
      ZT_Par* raw = par.release();
      AddElem(&raw, 1, std::min(id, count));
    } else if (replace && id < entryCount && id < count) {
      delete data[id];
      data[id] = par.release();
    }
  }
  return read;
}
