#pragma once
// zolta.Partial: one partial of a set, its columns as NumPy arrays that
// view the set's rows without copying.

#include "python/PySet.h"

#include <pybind11/numpy.h>

// A partial as the set held it when it was taken: the rows are shared with
// the set (see PySet.h), so the partial and its arrays stay valid whatever
// the set does later.
struct ZTPyPartial {
  std::shared_ptr<ZTSetRows> rows;
  const ZT_Par* par = nullptr;
  int index = 0;
};

// Read-only array of one column of par's rows (strided, no copy), or None
// when the rows have no such column.
py::object ColumnView(const std::shared_ptr<ZTSetRows>& rows, const ZT_Par* par, int column);

// Marks a NumPy array read-only.
void MakeReadOnly(py::array& array);

void BindPartial(py::module_& m);
