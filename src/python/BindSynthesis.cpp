// Synthesis of a PartialSet by every method of zolta-cli synth, to a sound
// file or to a NumPy array, through RenderPartialsToFile. A rendering to
// memory is rendered into a float file in a private temporary folder and
// read back, so that it is the very rendering the file would hold.

#include "python/Bindings.h"
#include "python/PythonHost.h"
#include "python/TempFolder.h"

#include "synthesis/OutputSoundFormat.h"
#include "synthesis/RenderToFile.h"
#include "synthesis/SynthControls.h"

#include <pybind11/numpy.h>
#include <sndfile.h>
#include <wx/filename.h>

#include <cstdio>

namespace {

// The caller's controls, gathered so both entry points build their request through the same
// checks; a None method means the preference.
struct Controls {
  py::object method;
  double speed, pitch, gain, noise;
  bool selectionOnly;
};

// Written as a negated range test so that NaN also fails: every comparison with NaN is false, so
// the ValueError is raised.
void CheckRange(const char* name, double value, double low, double high) {
  if (!(value >= low && value <= high)) {
    char text[160];
    std::snprintf(text, sizeof text, "%s must be from %g to %g, not %g", name, low, high, value);
    throw py::value_error(text);
  }
}

// The method comes from the file preference unless one is named. An unknown name raises a
// ValueError listing every known name, joined with ", ". All four controls are range-checked
// before any rendering starts.
ZTRenderRequest Request(const ZTPySet& set, const Controls& c) {
  ZTRenderRequest request;
  request.method = PreferredFileSynthMethod();
  if (!c.method.is_none()) {
    const std::string name = py::str(c.method).cast<std::string>();
    if (!SynthMethodFromName(wxString::FromUTF8(name), &request.method)) {
      std::string names;
      for (const std::string& known : SynthMethodNames()) names += (names.empty() ? "" : ", ") + known;
      throw py::value_error("unknown synthesis method \"" + name + "\": use " + names);
    }
  }
  CheckRange("speed", c.speed, kMinSynthSpeed, kMaxSynthSpeed);
  CheckRange("pitch", c.pitch, kMinSynthPitch, kMaxSynthPitch);
  CheckRange("gain", c.gain, kMinSynthLevelDb, kMaxSynthLevelDb);
  CheckRange("noise", c.noise, kMinSynthLevelDb, kMaxSynthLevelDb);
  // PyErr_WarnEx returns nonzero when a warnings filter turns the warning into an error; that
  // pending exception is then raised, so the request is never built.
  if (request.method == ZTSynthMethod::kPhaseVocoder && (c.pitch != 0.0 || c.gain != 0.0 || c.noise != 0.0) &&
      PyErr_WarnEx(ZoltaWarningType().ptr(),
                   "pitch, gain and noise do not apply to phase-vocoder resynthesis; only speed does",
                   1) != 0)
    throw py::error_already_set();
  request.controls = ZTSynthControls::FromUserUnits(c.speed, c.pitch, c.gain, c.noise);
  request.selectionOnly = c.selectionOnly;
  request.sampleRate = set.sampleRate;
  // A set with no source is rendered under the name "partials".
  request.sourceName =
      set.source.empty() ? wxString("partials") : wxFileName(wxString::FromUTF8(set.source)).GetFullName();
  return request;
}

// Renders into path; the result, or raises.
ZTRenderResult Render(ZTPySet& set, const std::string& path, ZTRenderRequest& request,
                      const std::string& fileFormat, const std::string& dataFormat,
                      const py::object& progress) {
  // Busy is taken while the lock is still held, so a call from another thread on this set raises
  // RuntimeError until this function returns or throws.
  ZTPySet::Busy busy(set);
  ZTPyCall call(progress);
  const ZT_ParSet& rows = set.Set();
  ZTRenderResult result;
  // If the formats cannot be resolved, nothing is rendered and result keeps its default value; the
  // host's error alert then decides the exception in Finish.
  WithoutInterpreterLock(false, [&] {
    const wxString output = wxString::FromUTF8(path);
    if (!ResolveOutputSoundFormats(wxString::FromUTF8(fileFormat), wxString::FromUTF8(dataFormat), output,
                                   request.fileFormat, request.dataFormat))
      return;
    // The renderer takes the set's lock, and reads the rows only.
    result = RenderPartialsToFile(const_cast<ZT_ParSet*>(&rows), output, request);
  });
  // The true argument adds the last warning- or error-level log line to the message, e.g. "Could
  // not render "x.wav": " followed by that line.
  call.Finish(result.outcome == ZTRenderOutcome::kWritten, "Could not render \"" + path + "\"", true);
  return result;
}

// The rendering is written as 32-bit float CAF in a temporary folder and read back whole. Channels
// are interleaved in one flat array, so 100 frames of 2 channels give 200 floats in frame order.
py::tuple Synthesize(ZTPySet& set, const Controls& controls, const py::object& progress) {
  ZTRenderRequest request = Request(set, controls);
  // The folder outlives the read-back below, since it lives until the function returns.
  ZTTempFolder folder;
  const std::string path = folder.File("rendering.caf");
  const ZTRenderResult result =
      Render(set, path, request, "CAF (Apple Core Audio File)", "32 bit float", progress);
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // With a null handle, sf_strerror gives the error of the failed sf_open.
  if (!file) RaiseZoltaError("could not read the rendering back: " + std::string(sf_strerror(nullptr)));
  py::array_t<float> samples(static_cast<py::ssize_t>(info.frames * info.channels));
  float* out = samples.mutable_data();
  sf_count_t read = 0;
  {
    // The array is allocated with the lock held; only the disk read and the close run without it.
    py::gil_scoped_release released;
    read = sf_readf_float(file, out, info.frames);
    sf_close(file);
  }
  // A short read raises only after the file is already closed.
  if (read != info.frames) RaiseZoltaError("could not read the rendering back");
  // The rate returned is the one the renderer reports, not the set's sample_rate.
  return py::make_tuple(samples, result.sampleRate);
}

std::string SynthesizeToFile(ZTPySet& set, const py::handle& pathArgument, const Controls& controls,
                             const std::string& fileFormat, const std::string& dataFormat,
                             const py::object& progress) {
  // os.fspath accepts a str or any os.PathLike.
  const std::string path = py::module_::import("os").attr("fspath")(pathArgument).cast<std::string>();
  ZTRenderRequest request = Request(set, controls);
  // The renderer's status line is returned as UTF-8 text.
  return Utf8(Render(set, path, request, fileFormat, dataFormat, progress).statusLine);
}

// Appended to the docstrings of both synthesis methods.
const char* kControlsDoc = R"doc(
method: "osc" (oscillators), "phase" (oscillators with phase), "ifft" (inverse
  FFT, always 44100 Hz) or "pvoc" (phase-vocoder overlap-add); default: the
  preference syn_file_method_default, as zolta-cli synth.
speed: times the original (0.01 to 100; 0.5 lasts twice as long).
pitch: transposition in semitones (-48 to 48).
gain, noise: level changes in dB (-96 to 48); noise above 0 also widens
  partials without noise values.
selection_only: render only the partials with selected breakpoints.
progress: called with the fraction done; an exception it raises (or
  Ctrl+C) stops the rendering and is raised again.
Raises ValueError for a bad method or control, ZoltaError with zolta-cli's
message when the rendering is refused or fails.)doc";

} // namespace

void BindSynthesis(py::module_& m, ZTPySetClass& set) {
  set.def(
      "_synthesize",
      [](ZTPySet& set, const py::object& method, double speed, double pitch, double gain, double noise,
         bool selectionOnly, const py::object& progress) {
        return Synthesize(set, Controls{method, speed, pitch, gain, noise, selectionOnly}, progress);
      },
      py::arg("method") = py::none(), py::kw_only(), py::arg("speed") = 1.0, py::arg("pitch") = 0.0,
      py::arg("gain") = 0.0, py::arg("noise") = 0.0, py::arg("selection_only") = false,
      py::arg("progress") = py::none(),
      (std::string("Renders the set into (samples, sample_rate).") + kControlsDoc).c_str());
  set.def(
      "synthesize_to_file",
      [](ZTPySet& set, const py::handle& path, const py::object& method, double speed, double pitch,
         double gain, double noise, bool selectionOnly, const std::string& fileFormat,
         const std::string& dataFormat, const py::object& progress) {
        return SynthesizeToFile(set, path, Controls{method, speed, pitch, gain, noise, selectionOnly},
                                fileFormat, dataFormat, progress);
      },
      py::arg("path"), py::arg("method") = py::none(), py::kw_only(), py::arg("speed") = 1.0,
      py::arg("pitch") = 0.0, py::arg("gain") = 0.0, py::arg("noise") = 0.0,
      py::arg("selection_only") = false, py::arg("file_format") = "", py::arg("data_format") = "",
      py::arg("progress") = py::none(),
      (std::string("Renders the set into the sound file at path, as zolta-cli synth, and returns its account "
                   "(\"Wrote ...\"). file_format and data_format name the format as --file-format and "
                   "--data-format do; by default the extension decides.") +
       kControlsDoc)
          .c_str());
}
