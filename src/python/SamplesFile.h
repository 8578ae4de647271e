#pragma once
// Samples in a NumPy array handed to the core as a float sound file, which
// the core reads like any other; CAF has no size limit short of the disk.

#include "python/TempFolder.h"

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

namespace py = pybind11;

constexpr const char* kSamplesFileName = "samples.caf";

// Writes the samples of array (frames, or frames x channels, floating
// point) at sampleRate (Hz, a whole number; None is refused) as a float
// sound file at path. Raises TypeError or ValueError for samples or a rate
// the core cannot take, ZoltaError when the file cannot be written.
void WriteSamplesFile(const py::handle& array, const py::object& sampleRate, const std::string& path);

// A function's sound argument as the file the core reads: a path as given
// (checked as a sound input), or an array's samples written by
// WriteSamplesFile into a private folder that lives as long as this object.
class ZTSoundArgument {
public:
  ZTSoundArgument(const py::handle& source, const py::object& sampleRate);
  const std::string& Path() const { return path_; }
  bool FromSamples() const { return folder_.has_value(); }

private:
  std::optional<ZTTempFolder> folder_;
  std::string path_;
};
