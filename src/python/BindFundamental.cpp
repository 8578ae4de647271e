// zolta._fundamental (zolta.fundamental in __init__.py): the fundamental of
// a sound file, or of samples in a NumPy array, over time, through the
// tracker zolta-cli f0 calls (TrackSoundFundamental) with its options and
// defaults. The tracking releases the interpreter lock.

#include "python/Bindings.h"
#include "python/PythonHost.h"
#include "python/SamplesFile.h"

#include "analysis/AnalysisOptions.h"
#include "analysis/AnalysisParams.h"
#include "analysis/FundamentalTracker.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "soundfile/SoundInput.h"

#include <pybind11/numpy.h>
#include <wx/filename.h>

#include <optional>

namespace {

// Default spacing of the tracker's frames, 5 ms, used when the caller passes no hop.
constexpr double kDefaultHopSeconds = 0.005;

// Builds the run's parameters as zolta-cli f0 does; false with the error
// shown when the file is no sound or lacks the channel.
bool FundamentalParams(const std::string& path, const std::string& channel, const std::optional<double>& start,
                       const std::optional<double>& end, ZTPropertyMap& params) {
  // Zero-initialised before CheckSoundFile fills it; its channels, frames and samplerate then
  // drive the channel lookup and the file end time.
  SF_INFO sfInfo{};
  wxString formatName;
  const wxString input = wxString::FromUTF8(path);
  if (!CheckSoundFile(path.c_str(), sfInfo, formatName)) {
    ShowErrorDialog("Error opening file \"" + wxFileName(input).GetFullName() + "\". This is not a valid sound file.",
                    "");
    return false;
  }
  // A negative index makes the run return false here, and this function shows no error of its own
  // for it.
  const long index = AnalysisChannelIndex(channel, sfInfo.channels, input);
  if (index < 0) return false;
  namespace keys = zt_analysis_keys;
  params[keys::kAnalysisChannel] = wxVariant(index);
  if (start) params[keys::kStartTime] = wxVariant(*start);
  // The file's own end time is stored only alongside an explicit end, e.g. 88200 frames at 44100
  // Hz give 2.0 s.
  if (end) {
    params[keys::kEndTime] = wxVariant(*end);
    params[keys::kFileEndTime] = wxVariant(double(sfInfo.frames) / double(sfInfo.samplerate));
  }
  return true;
}

// None for start or end becomes an empty optional, and the channel becomes text. Parameters are
// built and the track is run without the interpreter lock. Finish then turns a kept Python error,
// a shown alert or the failure into an exception, and the frames are copied into three new arrays.
py::tuple Fundamental(const py::handle& source, const py::object& sampleRate, double fmin, double fmax,
                      double hop, const py::object& channel, const py::object& start, const py::object& end,
                      const py::object& progress) {
  std::optional<double> from, to;
  if (!start.is_none()) from = start.cast<double>();
  if (!end.is_none()) to = end.cast<double>();
  // str() puts a number such as 1 and a name such as "mix" into the same text form, e.g. "1".
  const std::string channelText = py::str(channel).cast<std::string>();

  // sound.Path() is the path both the parameter checks and the tracker read.
  const ZTSoundArgument sound(source, sampleRate);
  const std::string& path = sound.Path();

  ZTFundamentalSettings settings;
  settings.fminHz = fmin;
  settings.fmaxHz = fmax;
  settings.hopSeconds = hop;
  ZTFundamentalTrack track;
  unsigned rate = 0;
  ZTPyCall call(progress);
  // The call object above is this thread's current call, so the host's progress, cancellation and
  // error alerts made inside this section reach it, including an error FundamentalParams shows.
  const bool tracked = WithoutInterpreterLock(true, [&] {
    ZTPropertyMap params;
    if (!FundamentalParams(path, channelText, from, to, params)) return false;
    StProgressDialog display("Fundamental", "Tracking the fundamental...");
    return TrackSoundFundamental(wxString::FromUTF8(path), params, settings, track, rate);
  });
  // If FundamentalParams failed, the alert it showed becomes the ZoltaError; otherwise a failure
  // without an alert raises this message.
  call.Finish(tracked, "Error tracking the fundamental of \"" +
                           Utf8(wxFileName(wxString::FromUTF8(path)).GetFullName()) + "\"");

  // Times on the sound's axis, as the caller gave start.
  const double offset = from && *from > 0.0 ? *from : 0.0;
  // Frame times are measured from the start the caller gave, so a start of 1.5 and a frame at 0.01
  // give 1.51; no start, or a start of 0 or below, adds nothing.
  const py::ssize_t n = static_cast<py::ssize_t>(track.frames.size());
  // With no frames, all three arrays are empty, not None.
  py::array_t<double> times(n), frequencies(n), confidences(n);
  double* t = times.mutable_data();
  double* f = frequencies.mutable_data();
  double* c = confidences.mutable_data();
  for (py::ssize_t i = 0; i < n; ++i) {
    const ZTFundamentalFrame& frame = track.frames[static_cast<std::size_t>(i)];
    t[i] = frame.time + offset;
    f[i] = frame.frequency;
    c[i] = frame.confidence;
  }
  return py::make_tuple(times, frequencies, confidences, rate);
}

} // namespace

// Everything after source and sample_rate is keyword-only; channel defaults to "mix" and the
// frequency limits to the tracker's defaults.
void BindFundamental(py::module_& m) {
  m.def("_fundamental", &Fundamental, py::arg("source"), py::arg("sample_rate") = py::none(), py::kw_only(),
        py::arg("fmin") = kDefaultFundamentalMinHz, py::arg("fmax") = kDefaultFundamentalMaxHz,
        py::arg("hop") = kDefaultHopSeconds, py::arg("channel") = "mix", py::arg("start") = py::none(),
        py::arg("end") = py::none(), py::arg("progress") = py::none(),
        "The fundamental's frames as (time, frequency, confidence, sample rate); see zolta.fundamental.");
}
