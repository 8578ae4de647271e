/*
 * Carries out the recorded steps of an undo on a partial set. Remove and select operations keep
 * only indices and selections in memory. Edit and insert operations write flattened partials into
 * their cache file at Record and seek back to read them at Perform. Record must come first,
 * because Perform uses the index, offset, count or selections that Record stored.
 */
#include "editing/DataOperation.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool ZTDataRemoveOperation::Record(ZT_ParSet*, int index) {
  index_ = index;
  return true;
}

bool ZTDataRemoveOperation::Perform(ZT_ParSet* set) {
  // An index that no longer lies inside the set is skipped, and this still counts as success.
  if (index_ < 0 || index_ >= set->count) return true;
  // The pointer is taken before RemoveElem, so the partial can still be deleted once it has left
  // the set.
  ZT_Par* par = set->Partial(index_);
  set->RemoveElem(index_);
  delete par;
  return true;
}

bool ZTDataEditOperation::Record(ZT_ParSet* set, int index) {
  count_ = 0;
  // Records are appended at the file's current position, and ReadBack later seeks to this offset.
  offset_ = std::ftell(file_);
  if (offset_ < 0) {
    wxLogError("ZTDataEditOperation::Record ftell error: %s", std::strerror(errno));
    return false;
  }
  auto write = [&](int i) {
    if (!set->Partial(i)->Flatten(i, file_)) return false;
    ++count_;
    return true;
  };
  // With one index, an index past the end writes nothing and succeeds with count_ 0. A negative
  // index of -1 writes only the partials with a selection, and any other negative index writes
  // every partial.
  if (index >= 0) return index >= set->count || write(index);
  for (int i = 0; i < set->count; ++i) {
    if (index == -1 && set->Partial(i)->selection.empty()) continue;
    if (!write(i)) return false;
  }
  return true;
}

bool ZTDataEditOperation::ReadBack(ZT_ParSet* set, bool replace, const char* name) {
  if (std::fseek(file_, offset_, SEEK_SET) != 0) {
    wxLogError("%s fseek error: %s", name, std::strerror(errno));
    return false;
  }
  const int result = set->UnFlattenInsertReplace(file_, count_, replace);
  // A stream that was read must be repositioned before it is written again.
  if (std::fseek(file_, 0, SEEK_CUR) != 0) {
    wxLogError("%s fseek current: %s", name, std::strerror(errno));
    return false;
  }
  // It fails when the number of records taken back differs from the number Record wrote.
  if (result != count_) wxLogError("UnFlattenInsertReplace: resultP %d editCount %d", result, count_);
  return result == count_;
}

bool ZTDataEditOperation::Perform(ZT_ParSet* set) { return ReadBack(set, true, "ZTDataEditOperation::Perform"); }

bool ZTDataInsertOperation::Perform(ZT_ParSet* set) { return ReadBack(set, false, "ZTDataInsertOperation::Perform"); }

bool ZTDataSelectOperation::Record(ZT_ParSet* set, int) {
  selections_.clear();
  for (int i = 0; i < set->count; ++i) {
    const ZT_Par* par = set->Partial(i);
    if (!par->selection.empty()) selections_.emplace_back(i, par->selection);
  }
  return true;
}

bool ZTDataSelectOperation::Perform(ZT_ParSet* set) {
  // lo starts at endTime and hi at startTime, so each restored selection can only widen the range.
  // For a set spanning 0 to 10 s and one selection from 2 to 3 s, lo = min(10, 2) = 2 and hi =
  // max(0, 3) = 3. If nothing is restored, selStartTime ends up above selEndTime.
  float lo = set->endTime, hi = set->startTime;
  for (const auto& entry : selections_) {
    if (entry.first >= set->count || entry.second.empty()) continue;
    ZT_Par* par = set->Partial(entry.first);
    // A selection that reaches past the partial's current breakpoint count is dropped whole, not
    // clipped.
    if (entry.second.back_end() > static_cast<unsigned>(par->count)) continue;
    par->selection = entry.second;
    float first = lo, last = hi;
    par->GetSelectionMinMaxTime(first, last);
    lo = std::min(lo, first);
    hi = std::max(hi, last);
    set->hasSelection = true;
  }
  set->selStartTime = lo;
  set->selEndTime = hi;
  return true;
}
