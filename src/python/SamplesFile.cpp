/*
 * Turns a function's sound argument into a file the core can open. An array is checked (floating
 * point, one or two dimensions, a whole-number rate, 1 to 128 channels, at least one frame),
 * converted to C-ordered float32 and written as a float CAF file with libsndfile. Anything else is
 * taken as a path and checked as a sound input. The file is written with the interpreter lock
 * released, and a write failure becomes a ZoltaError only once the lock is held again.
 */
#include "python/SamplesFile.h"

#include "python/InputChecks.h"
#include "python/PythonHost.h"

#include <pybind11/numpy.h>
#include <sndfile.h>

namespace {

constexpr int kMaxChannels = 128;
constexpr double kMaxSampleRate = 1000000.0;

} // namespace

void WriteSamplesFile(const py::handle& source, const py::object& sampleRate, const std::string& path) {
  py::array array = py::array::ensure(source);
  if (!array) throw py::type_error("samples must be a NumPy array");
  const char kind = array.dtype().kind();
  if (kind != 'f')
    throw py::type_error("samples must be floating point (float32 or float64), not " +
                         py::str(array.dtype()).cast<std::string>());
  if (array.ndim() != 1 && array.ndim() != 2)
    throw py::value_error("samples must be one-dimensional (mono) or two-dimensional (frames, channels)");
  if (sampleRate.is_none()) throw py::value_error("sample_rate is required for an array of samples");
  const double rate = sampleRate.cast<double>();
  // The negated range test also refuses NaN, since every comparison with NaN is false. It runs
  // first, so the int cast only sees values from 1 to 1000000. The round trip refuses fractions:
  // 44100.5 becomes 44100, which differs.
  if (!(rate >= 1.0 && rate <= kMaxSampleRate) || rate != static_cast<double>(static_cast<int>(rate)))
    throw py::value_error("sample_rate must be a whole number of Hz from 1 to 1000000, not " +
                          py::repr(sampleRate).cast<std::string>());
  const py::ssize_t frames = array.shape(0);
  const py::ssize_t channels = array.ndim() == 2 ? array.shape(1) : 1;
  if (channels < 1 || channels > kMaxChannels)
    throw py::value_error("samples must have from 1 to 128 channels, not " + std::to_string(channels));
  if (frames < 1) throw py::value_error("there are no samples to analyse");
  // forcecast makes a new C-contiguous float32 array when the input is float64 or strided. A
  // row-major (frames, channels) block is exactly the interleaved frame order that sf_writef_float
  // expects.
  py::array_t<float, py::array::c_style | py::array::forcecast> samples(array);

  bool written = false;
  std::string reason;
  {
    py::gil_scoped_release released;
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    // When the open fails there is no handle, so sf_strerror(nullptr) gives libsndfile's last open
    // error.
    if (SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info)) {
      // A short write, fewer frames than asked, counts as a failure too.
      written = sf_writef_float(file, samples.data(), frames) == frames;
      if (!written) reason = sf_strerror(file);
      sf_close(file);
    } else {
      reason = sf_strerror(nullptr);
    }
  }
  // This is reached only after the release scope has ended, so the lock is held when the exception
  // is raised.
  if (!written) RaiseZoltaError("could not pass the samples to the analysis: " + reason);
}


ZTSoundArgument::ZTSoundArgument(const py::handle& source, const py::object& sampleRate) {
  if (py::isinstance<py::array>(source)) {
    folder_.emplace();
    path_ = folder_->File(kSamplesFileName);
    WriteSamplesFile(source, sampleRate, path_);
  } else {
    path_ = PathArgument(source);
    CheckInputFile(path_, ZTInputKind::kSound);
  }
}
