#pragma once
// Samples in a NumPy array handed to the core as a float sound file, which
// the core reads like any other; CAF has no size limit short of the disk.

#include <pybind11/pybind11.h>

#include <string>

namespace py = pybind11;

constexpr const char* kSamplesFileName = "samples.caf";

// Writes the samples of array (frames, or frames x channels, floating
// point) at sampleRate (Hz, a whole number; None is refused) as a float
// sound file at path. Raises TypeError or ValueError for samples or a rate
// the core cannot take, ZoltaError when the file cannot be written.
void WriteSamplesFile(const py::handle& array, const py::object& sampleRate, const std::string& path);
