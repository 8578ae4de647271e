// zolta.analyze and zolta.analyze_pvoc: a sound file, or samples in a NumPy
// array, into a PartialSet, through the runs zolta-cli analyze calls
// (AnalyzeSoundFile), with its options as keyword arguments and its
// defaults. Analyses release the interpreter lock and run side by side on
// several threads.

#include "python/Bindings.h"
#include "python/PythonHost.h"
#include "python/SamplesFile.h"

#include "analysis/AnalysisOptions.h"
#include "host/Progress.h"

#include <pybind11/numpy.h>
#include <wx/filename.h>


namespace {

// The shared body of analyze and analyze_pvoc. It checks the resolution and fills the channel and
// time range into options, which is taken by value so the caller's copy stays untouched. It then
// runs AnalyzeSoundFile on the sound's path without the interpreter lock and wraps the result as a
// PartialSet.
py::object Analyze(const py::handle& source, const py::object& sampleRate, ZTAnalysisOptions options,
                   const py::object& channel, const py::object& start, const py::object& end,
                   const py::object& progress) {
  // The resolution is passed as Python's repr of the float, so any message shows the value as
  // Python prints it, for example 40.0.
  const std::string problem =
      AnalysisResolutionProblem(py::repr(py::float_(options.resolution)).cast<std::string>());
  if (!problem.empty()) throw py::value_error(problem);
  // py::str converts any object, so channel=2 arrives as the text "2", and a name such as "left"
  // arrives as itself.
  options.channel = py::str(channel).cast<std::string>();
  // A start or end left at None counts as not given, and the range then reaches that end of the
  // sound; only the given ones are read as floats.
  options.startGiven = !start.is_none();
  options.endGiven = !end.is_none();
  if (options.startGiven) options.start = start.cast<double>();
  if (options.endGiven) options.end = end.cast<double>();

  // path refers into sound, which stays alive until the function returns, so the analysis can read
  // that path throughout.
  const ZTSoundArgument sound(source, sampleRate);
  const std::string& path = sound.Path();

  auto set = std::make_unique<ZTPySet>();
  ZTAnalysisOutput result;
  // call is given the progress callback, and its Finish decides what this function raises once the
  // analysis is over.
  ZTPyCall call(progress);
  const wxString input = wxString::FromUTF8(path);
  const bool analysed = WithoutInterpreterLock(true, [&] {
    // The progress display exists only inside the lambda, for the span of the analysis.
    StProgressDialog display("Analyze", "Analyzing file...");
    return AnalyzeSoundFile(options, input, set->info, result);
  });
  // On failure this raises with a message naming only the file's name, without its folder; on
  // success the function continues.
  call.Finish(analysed,
              "Error analyzing file \"" + Utf8(wxFileName(input).GetFullName()) + "\": the analysis failed");

  // An empty result is not a failure: a separate call object, with alerts turned into notices,
  // reports it, so the caller gets a warning and still receives a PartialSet.
  if (result.set->count == 0) {
    ZTPyCall notice;
    notice.SetAlertsAsNotices(true);
    ShowNoPartialsFound(input, "the set is empty");
    notice.Finish(true);
  }
  // count is read above, before this move, because the move leaves result.set empty.
  set->rows->set = std::move(result.set);
  set->sampleRate = result.sampleRate;
  // Only a sound read from a file keeps its path as source and keeps the InputFile information
  // entry.
  if (sound.FromSamples()) {
    set->info.erase("InputFile");
  } else {
    set->source = path;
  }
  return py::cast(std::move(set));
}

} // namespace

// Only source and sample_rate may be passed positionally; py::kw_only makes every later argument
// keyword-only.
void BindAnalysis(py::module_& m) {
  m.def(
      "analyze",
      [](const py::handle& source, const py::object& sampleRate, double resolution, double minAmp,
         double peakThresh, bool reassign, bool harmonic, double fmin, double fmax, double tolerance,
         bool keepInharmonic, const py::object& start, const py::object& end, const py::object& channel,
         const py::object& progress) {
        // Each keyword argument is copied into a fresh options object, and Analyze then fills in
        // the channel and the time range.
        ZTAnalysisOptions options;
        options.resolution = resolution;
        options.minAmp = minAmp;
        options.peakThresh = peakThresh;
        options.reassign = reassign;
        options.harmonic = harmonic;
        options.fmin = fmin;
        options.fmax = fmax;
        options.tolerance = tolerance;
        options.keepInharmonic = keepInharmonic;
        return Analyze(source, sampleRate, options, channel, start, end, progress);
      },
      py::arg("source"), py::arg("sample_rate") = py::none(), py::kw_only(), py::arg("resolution") = 40.0,
      py::arg("min_amp") = -90.0, py::arg("peak_thresh") = -60.0, py::arg("reassign") = false,
      py::arg("harmonic") = false, py::arg("fmin") = kDefaultFundamentalMinHz,
      py::arg("fmax") = kDefaultFundamentalMaxHz, py::arg("tolerance") = kDefaultHarmonicToleranceCents,
      py::arg("keep_inharmonic") = false, py::arg("start") = py::none(), py::arg("end") = py::none(), py::arg("channel") = "mix",
      py::arg("progress") = py::none(),
      R"doc(Sinusoidal analysis of a sound into partials, as zolta-cli analyze does it.

source: a sound file's path, or a NumPy float array of samples (frames, or
  frames x channels) with its sample_rate in Hz.
resolution: frequency resolution in Hz (above 0, at most 20000; default 40).
min_amp: minimum amplitude threshold in dB (default -90).
peak_thresh: amplitude threshold under the peak in dB (default -60).
reassign: time reassignment (transient sharpening).
harmonic: harmonic analysis, as zolta-cli analyze --harmonic: one partial
  per harmonic of the fundamental while it is voiced, each with its
  harmonic number (Partial.harmonic, 1 = the fundamental).
fmin, fmax: the range of the fundamental in Hz for harmonic (default 50
  and 1000; 0 < fmin < fmax < a quarter of the sample rate).
tolerance: how far a peak may lie from its harmonic, in cents, for
  harmonic (above 0, at most 600; default 50).
keep_inharmonic: with harmonic, track the peaks off the harmonics as
  ordinary partials (harmonic number 0) instead of dropping them.
start, end: the time range in seconds (default: the whole sound).
channel: "mix" (default), "left", "right" or a channel number from 1.
progress: called with the fraction done (0 to 1) as the analysis goes;
  an exception it raises stops the analysis and is raised again.

Returns a PartialSet. Raises ZoltaError with zolta-cli's message when the
analysis fails, FileNotFoundError for a missing file, ValueError for a
bad parameter (ZoltaError for harmonic settings the analysis
refuses), TypeError for samples that are not floating point.
KeyboardInterrupt (Ctrl+C) stops the analysis. The interpreter lock is
released while it runs, so threads analyse side by side.)doc");

  m.def(
      "analyze_pvoc",
      [](const py::handle& source, const py::object& sampleRate, double window, const py::object& hop,
         const py::object& start, const py::object& end, const py::object& channel,
         const py::object& progress) {
        ZTAnalysisOptions options;
        // pvoc selects the phase-vocoder run. The settings used only by analyze stay as
        // ZTAnalysisOptions sets them, and Analyze still checks the resolution.
        options.pvoc = true;
        options.window = window;
        // hop=None leaves hopGiven false, so the hop is computed from the window size.
        options.hopGiven = !hop.is_none();
        if (options.hopGiven) options.hop = hop.cast<double>();
        return Analyze(source, sampleRate, options, channel, start, end, progress);
      },
      py::arg("source"), py::arg("sample_rate") = py::none(), py::kw_only(), py::arg("window") = 4096.0,
      py::arg("hop") = py::none(), py::arg("start") = py::none(), py::arg("end") = py::none(),
      py::arg("channel") = "mix", py::arg("progress") = py::none(),
      R"doc(Phase-vocoder analysis: one partial per FFT bin, as zolta-cli analyze --pvoc.

window: window size in samples (default 4096).
hop: hop size in samples (default: computed from the window).
source, sample_rate, start, end, channel, progress and the exceptions as
for analyze.)doc");
}
