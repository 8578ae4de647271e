#pragma once
// The checks of the module's arguments that become Python exceptions
// before any core work: an input file that cannot be read (the reason
// zolta-cli gives), a path argument that is not a path.

#include "soundfile/InputFileCheck.h"

#include <pybind11/pybind11.h>

#include <string>

namespace py = pybind11;

// The path of a str or os.PathLike argument.
std::string PathArgument(const py::handle& path);

// Raises for an input zolta-cli would refuse: FileNotFoundError
// "PATH: no such file", else ZoltaError "PATH: REASON".
void CheckInputFile(const std::string& path, ZTInputKind kind);
