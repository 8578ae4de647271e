/*
 * Builds an independent copy of a set. Each partial's rows, time and frequency bounds and
 * selection go into a new partial owned by the new set, and then the set-level fields are copied
 * across.
 */
#include "model/SetCopy.h"

std::unique_ptr<ZT_ParSet> CopyWholeSet(const ZT_ParSet& set) {
  auto copy = std::make_unique<ZT_ParSet>(set.count);
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par* from = set.Partial(i);
    auto par = std::make_unique<ZT_Par>(from->GetDataTypeCount(), from->count);
    par->AddElems(from->data, from->GetDataTypeCount(), from->count, 0);
    par->startTime = from->startTime;
    par->endTime = from->endTime;
    par->minFreq = from->minFreq;
    par->maxFreq = from->maxFreq;
    par->selection = from->selection;
    // Once the partial is appended, the set owns it, so release keeps the unique_ptr from deleting
    // it as well.
    copy->AppendElem(par.get()); // owned by the set once appended
    par.release();
  }
  copy->minTimeSpan = set.minTimeSpan;
  copy->timeIndex = set.timeIndex;
  copy->slotsPerSecond = set.slotsPerSecond;
  copy->startTime = set.startTime;
  copy->endTime = set.endTime;
  copy->selStartTime = set.selStartTime;
  copy->selEndTime = set.selEndTime;
  copy->hasSelection = set.hasSelection;
  return copy;
}
