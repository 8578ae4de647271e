#pragma once
// Pickling a partial set: the partials in the core's compact record form
// (ZT_Par::Flatten: a header and the rows in native byte order), the set's
// breakpoint spacing and selection, its information entries, sample rate
// and source. Sets travel this way to processes and cluster workers of the
// same byte order.

#include "python/PySet.h"

py::tuple SetState(const ZTPySet& set);
std::unique_ptr<ZTPySet> SetFromState(const py::tuple& state);

// Whether two sets hold the same partials (rows compared bit for bit, and
// harmonic numbers), at the same sample rate.
bool SameSets(const ZTPySet& a, const ZTPySet& b);
