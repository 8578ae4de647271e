#pragma once
// A whole copy of a partial set: every partial with its rows, cached
// statistics and selection, and the set's spacing, selection summary and
// time index. Unlike CopyFrom it records no undo and keeps the selection.
// Front ends that hand out the rows of a set (the Python module's arrays)
// edit such a copy while the rows they handed out are still in use.

#include "model/PartialSet.h"

#include <memory>

std::unique_ptr<ZT_ParSet> CopyWholeSet(const ZT_ParSet& set);
