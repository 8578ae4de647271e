#pragma once
// The parts of the module, each adding its functions (and the PartialSet
// methods of its kind) in its own file.

#include "python/PySet.h"

using ZTPySetClass = py::class_<ZTPySet>;

void BindPartial(py::module_& m);
ZTPySetClass BindPartialSet(py::module_& m);
void BindAnalysis(py::module_& m);
void BindFundamental(py::module_& m);
void BindFiles(py::module_& m, ZTPySetClass& set);
void BindEdit(py::module_& m, ZTPySetClass& set);
void BindSynthesis(py::module_& m, ZTPySetClass& set);
