#pragma once
// The statistics report of a partial set, written to the log with
// wxLogMessage: the document information entries (when info is given and
// not empty), partial and breakpoint counts, the storage estimate, the
// shortest and longest partials in breakpoints, how many partials last
// under 0.5 s, 0.5-1 s and longer, and the largest noise value when the
// breakpoints carry one. Shown after an analysis (info null) and after an
// import, and printed by `zolta-cli info`. Main thread.

#include "model/PartialSet.h"
#include "model/PropertyMap.h"

void PrintStatistics(const ZT_ParSet& set, const ZTPropertyMap* info);
