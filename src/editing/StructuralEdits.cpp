#include "editing/StructuralEdits.h"

#include "editing/EditScopes.h"
#include "editing/SelectionCommands.h"
#include "editing/UndoManager.h"
#include "model/PartialSet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kJoinWarnLimit = 512;

bool HasSelectedPartials(const ZT_ParSet& set) { return set.count > 0 && set.hasSelection; }

ZTEditResult Changed(bool timeLimits) {
  ZTEditResult r;
  r.done = r.dataChanged = true;
  r.timeLimitsChanged = timeLimits;
  return r;
}

// Replaces the clipboard with an empty set; the old one goes first.
ZT_ParSet& FreshClipboard(ZT_ParSet*& clipboard) {
  delete clipboard;
  clipboard = nullptr;
  clipboard = new ZT_ParSet;
  return *clipboard;
}

// The first breakpoint of par whose time is not less than t (count when
// none).
int FirstAtOrAfter(const ZT_Par& par, float t) {
  int k = 0;
  par.FindElemIndex(t, 0, k);
  while (k > 0 && par.Elem(k - 1)[0] >= t) --k;
  return k;
}

} // namespace

ZTEditResult CutSelection(ZT_ParSet& set, ZT_ParSet*& clipboard) {
  if (!HasSelectedPartials(set)) return {};
  ZT_ParSet& cut = FreshClipboard(clipboard);
  StUndoStep step;
  set.SplitSelectionInto(&cut, false);
  return Changed(true);
}

ZTEditResult CopySelection(ZT_ParSet& set, ZT_ParSet*& clipboard) {
  if (!HasSelectedPartials(set)) return {};
  FreshClipboard(clipboard).CopyFrom(set, true, false, false, 0.0f, false);
  ZTEditResult r;
  r.done = true;
  return r;
}

ZTEditResult PasteClipboard(ZT_ParSet& set, ZT_ParSet* clipboard, float marker) {
  if (std::isnan(marker) || std::isinf(marker))
    return ZTEditResult::Refuse("The paste time must be a finite number of seconds.");
  if (!clipboard || clipboard->count == 0 || clipboard == &set) return {};
  StUndoStep step;
  // The selection the paste replaces comes back with its undo.
  if (ZTUndoManager* undo = ZTUndoManager::Current()) undo->DoRecordDataSelection(&set, 0);
  set.CopyFrom(*clipboard, false, true, marker >= 0.0f, marker, true);
  return Changed(true);
}

namespace {

// The row of par at time t: the row itself when one lies exactly there,
// else interpolated between its neighbours (phase unwrapped). False when t
// is outside par's rows.
bool RowAt(const ZT_Par& par, float t, std::vector<float>& row) {
  row.assign(par.dataTypeCount, 0.0f);
  bool interpolated = false;
  return par.InterpAllValues(t, row.data(), interpolated);
}

// Opens a gap of length gap at time at in partial i: moves it later, or
// splits it there and appends its moved tail. Records each change.
void OpenGapIn(ZT_ParSet& set, int i, float at, float gap, ZTUndoManager* undo) {
  ZT_Par& par = *set.Partial(i);
  if (par.count == 0 || par.endTime <= at) return;
  if (par.startTime >= at) {
    if (undo) undo->DoRecordEditPartial(&set, i, 0);
    par.TimeShift(gap);
    if (undo) undo->DoRecordEditPartial(&set, i, 1);
    return;
  }
  std::vector<float> split;
  if (!RowAt(par, at, split)) return;
  const int k = FirstAtOrAfter(par, at);
  if (k <= 0 || k >= par.count) return;
  // The tail: the split row, unless a row lies exactly there, then the rows
  // from k on.
  auto tail = std::make_unique<ZT_Par>(par.dataTypeCount, par.count - k + 1);
  if (par.Elem(k)[0] > at) tail->AppendElem(split.data(), par.dataTypeCount);
  tail->AddElems(par.Elem(k), par.dataTypeCount, par.count - k, tail->count);
  tail->UpdateStats();
  tail->TimeShift(gap);

  if (undo) undo->DoRecordEditPartial(&set, i, 0);
  par.RemoveElems(k, par.count - k);
  par.AppendElem(split.data(), par.dataTypeCount);
  par.UpdateStats();
  if (undo) undo->DoRecordEditPartial(&set, i, 1);

  set.AppendElem(tail.get());
  tail.release();
  if (undo) {
    undo->DoRecordRemovePartial(&set, set.count - 1, 0);
    undo->DoRecordInsertPartial(&set, set.count - 1, 1);
  }
}

} // namespace

ZTEditResult InsertClipboard(ZT_ParSet& set, ZT_ParSet* clipboard, float at) {
  if (!std::isfinite(at) || at < 0.0f)
    return ZTEditResult::Refuse("The insert time must be a finite number of seconds, 0 or later.");
  if (!clipboard || clipboard->count == 0 || clipboard == &set) return {};
  const float gap = clipboard->endTime - clipboard->startTime;
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  StUndoStep step;
  ZTUndoManager* undo = ZTUndoManager::Current();
  if (undo) undo->DoRecordDataSelection(&set, 0);
  set.SelectNone();
  if (std::isfinite(gap) && gap > 0.0f) {
    const int existing = set.count; // the tails appended on the way are already in place
    for (int i = 0; i < existing; ++i) OpenGapIn(set, i, at, gap, undo);
  }
  set.CopyFrom(*clipboard, false, true, true, at, true);
  return Changed(true);
}

ZTEditResult ClearSelection(ZT_ParSet& set) {
  if (!HasSelectedPartials(set)) return {};
  StUndoStep step;
  set.SplitSelectionInto(nullptr, false);
  return Changed(true);
}

ZTEditResult SplitSelection(ZT_ParSet& set) {
  if (!HasSelectedPartials(set)) return {};
  StUndoStep step;
  set.SplitSelectionInto(&set, true);
  return Changed(false);
}

ZTEditResult SliceSelection(ZT_ParSet& set) {
  if (!HasSelectedPartials(set)) return {};
  StUndoStep step;
  set.SplitSelectionInto(&set, false);
  return Changed(false);
}

ZTEditResult JoinSelection(ZT_ParSet& set) {
  if (!HasSelectedPartials(set)) return {};
  if (WarnLargeSelection(&set, kJoinWarnLimit, "Are you sure you want to join all of these partials?") == 0)
    return {};

  std::vector<int> order;
  for (int i = 0; i < set.count; ++i)
    if (!set.Partial(i)->selection.empty()) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return set.Partial(a)->startTime < set.Partial(b)->startTime; });

  StParSetLock guard(set);
  if (!guard.Held()) return {};
  StUndoStep step;
  ZTUndoManager* undo = ZTUndoManager::Current();
  const int jIndex = order.front();
  ZT_Par& joined = *set.Partial(jIndex);
  if (undo) {
    undo->DoRecordDataSelection(&set, 0);
    undo->DoRecordEditPartial(&set, jIndex, 0);
  }

  std::vector<int> removals;
  std::vector<float> scratch(joined.dataTypeCount);
  for (size_t n = 1; n < order.size(); ++n) {
    const int pIndex = order[n];
    ZT_Par& p = *set.Partial(pIndex);
    const float g = joined.count > 0 ? joined.Elem(joined.count - 1)[0] : 0.0f;
    if (p.count == 0 || p.endTime <= g) continue;
    const int f = FirstAtOrAfter(p, g);
    if (f >= p.count) continue;
    // A faded-out end would dip to silence before the next partial starts.
    if (joined.count > 1 && joined.HasColumn(2) && joined.Elem(joined.count - 1)[2] == 0.0f)
      joined.RemoveElem(joined.count - 1);
    CopyPartialData(&joined, &p, f, p.count, joined.dataTypeCount, p.dataTypeCount, scratch.data());
    // Pieces of one harmonic stay on it; a partial made of several follows none.
    if (p.harmonic != joined.harmonic) joined.harmonic = 0;
    if (f == 0) {
      removals.push_back(pIndex);
      continue;
    }
    if (undo) undo->DoRecordEditPartial(&set, pIndex, 0);
    p.RemoveElems(f, p.count - f);
    p.UpdateStats();
    p.selection.clear();
    if (undo) undo->DoRecordEditPartial(&set, pIndex, 1);
  }
  joined.UpdateStats();
  if (undo) undo->DoRecordEditPartial(&set, jIndex, 1);

  std::sort(removals.rbegin(), removals.rend());
  for (int index : removals) {
    if (undo) {
      undo->DoRecordInsertPartial(&set, index, 0);
      undo->DoRecordRemovePartial(&set, index, 1);
    }
    delete set.Partial(index);
    set.RemoveElem(index);
  }

  set.UpdateTimeSet();
  joined.SelectAll();
  set.UpdateSelectionStats();
  if (undo) undo->DoRecordDataSelection(&set, 1);
  return Changed(true);
}

std::unique_ptr<ZT_ParSet> NewSetFromSelection(ZT_ParSet& set) {
  if (!HasSelectedPartials(set)) return nullptr;
  auto copy = std::make_unique<ZT_ParSet>();
  copy->CopyFrom(set, true, true, true, 0.0f, false);
  return copy;
}

ZTEditResult AddPartialToSet(ZT_ParSet& set, std::unique_ptr<ZT_Par> partial) {
  if (!partial || partial->count == 0) return {};
  ZT_ParSet drawn;
  partial->UpdateTime();
  drawn.AppendElem(partial.release());
  drawn.UpdateTimeSet();
  StUndoStep step;
  if (ZTUndoManager* undo = ZTUndoManager::Current()) undo->DoRecordDataSelection(&set, 0);
  set.CopyFrom(drawn, false, true, false, 0.0f, true);
  return Changed(true);
}
