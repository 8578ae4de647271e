#pragma once
// A partial set as one flat table, one row per breakpoint, and back.

#include "python/PySet.h"

#include <pybind11/numpy.h>

// The columns "partial" (int64, the partial's index), "time", "frequency",
// "amplitude" and, where any partial has them, "phase" and "noise"
// (float32, NaN for a partial without the value), and, where any partial
// has a harmonic number, "harmonic" (int32, 0 for none): a dict of new arrays, ready
// for pandas.DataFrame.
py::dict SetToTable(const ZTPySet& set);

// A set from columns of equal length (already converted: partial int64,
// the others float64, phase, noise and harmonic optional; harmonic int64,
// one number for all rows of a partial). Rows are grouped by
// partial index in ascending order (indices need not be contiguous) and
// ordered by time within a partial. Raises ValueError for columns of
// different lengths, values that are not finite, a negative partial index,
// two breakpoints of one partial at the same time, a harmonic number out
// of 0..kMaxHarmonicNumber or differing within a partial, or more partials or
// breakpoints than a set holds.
std::unique_ptr<ZT_ParSet> SetFromColumns(const py::array_t<long long>& partial,
                                          const py::array_t<double>& time,
                                          const py::array_t<double>& frequency,
                                          const py::array_t<double>& amplitude, const py::object& phase,
                                          const py::object& noise, const py::object& harmonic);
