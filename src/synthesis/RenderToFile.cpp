/*
 * Checks a partial set and its output format, renders the set by the requested method into a
 * temporary file beside the target, then commits or discards that file and reports the outcome in
 * a ZTRenderResult. RenderPartialsToFile drives the order. PartialsRenderable refuses unusable
 * sets, the chosen format is held by an override for the rest of the call, and an empty temporary
 * file is opened and probed with sf_open. RenderByMethod then writes into the temporary name.
 * After that the cancel flag and whether a target existed decide between discarding and
 * committing, and SoundLength reads the result back for the status line.
 */
#include "synthesis/RenderToFile.h"

#include "formats/NTempFile.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "model/PartialSet.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundFileWriter.h"
#include "soundfile/SoundInput.h"
#include "synthesis/OscillatorSynth.h"
#include "synthesis/OutputSoundFormat.h"
#include "synthesis/PVOCSynth.h"
#include "synthesis/SynthModel.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cmath>
#include <cstring>

namespace {

// Only the file name, without its folder, appears in messages.
wxString Quoted(const wxString& path) { return "\"" + wxFileName(path).GetFullName() + "\""; }

// Refuses, with the reason shown, what no method can render.
bool PartialsRenderable(ZT_ParSet* set, const ZTRenderRequest& request) {
  const wxString source = "\"" + request.sourceName + "\"";
  if (!set || set->count < 1) {
    ShowErrorDialog(source + " holds no partials", "there is nothing to synthesize");
    return false;
  }
  // Written as a negated comparison so that a NaN end time is refused as well as one beyond the
  // limit.
  if (!(set->endTime <= kMaxRenderSeconds)) {
    ShowErrorDialog(source + " lasts too long to synthesize",
                    wxString::Format("its partials end at %g s", double(set->endTime)));
    return false;
  }
  // Only the phase vocoder gets a shape check here; the other methods accept any nonempty set
  // within the time limit.
  if (request.method == ZTSynthMethod::kPhaseVocoder && !ValidPVOCPartials(set)) {
    ShowInvalidPVOCError();
    return false;
  }
  return true;
}

// Runs the method into path (a fresh file); false when it failed (shown).
// A cancel is not a failure: the file then holds what was rendered.
bool RenderByMethod(ZT_ParSet* set, const wxString& path, const ZTRenderRequest& request) {
  const ZTSynthControls neutral;
  // With applyControls false, the oscillator call gets a default-constructed ZTSynthControls
  // instead of the request's values.
  const ZTSynthControls& controls = request.applyControls ? request.controls : neutral;
  switch (request.method) {
  case ZTSynthMethod::kPhaseVocoder: {
    // The resynthesis takes its speed from the model.
    SynthModel* model = SynthModel::SetupSynthModel();
    // The controls go into the model only when one exists; SynthOverlapPVOC is called either way.
    if (request.applyControls && model) request.controls.ApplyTo(*model);
    return SynthOverlapPVOC(set, path, request.sampleRate);
  }
  case ZTSynthMethod::kInverseFFT: {
    // Used directly because RenderPartialsToFile has already called SetupSynthModel and returned
    // early if it gave null, before this case can run.
    SynthModel* model = gSynthControl;
    if (request.applyControls) request.controls.ApplyTo(*model);
    model->selectionOnly = request.selectionOnly && set->hasSelection;
    model->startTime = -1.0f;
    return SynthModel::SynthToFile(set, path, request.applyControls);
  }
  case ZTSynthMethod::kOscillators:
  case ZTSynthMethod::kOscillatorsWithPhase:
    break;
  }
  // all is false only when a selection is asked for and the set has one; selectionOnly on a set
  // without a selection still renders every partial.
  const bool all = request.selectionOnly ? !set->hasSelection : true;
  return SynthWithPhase(set, path, request.sampleRate, all,
                        request.method == ZTSynthMethod::kOscillatorsWithPhase, true, controls.timeScale,
                        controls.pitchRatio, controls.ampGain, controls.noiseGain);
}

// Length and rate of the sound file at path; false when it cannot be read.
bool SoundLength(const wxString& path, double* seconds, int* rate) {
  // Zeroed before opening; the length is frames over rate, e.g. 88200 frames at 44100 Hz gives 2
  // s. The rate check also keeps the division away from zero.
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  ZTSoundFilePtr file = OpenSoundFileForReading(path.fn_str(), info);
  if (!file || info.samplerate < 1) return false;
  *rate = info.samplerate;
  *seconds = static_cast<double>(info.frames) / info.samplerate;
  return true;
}

} // namespace

wxString FormatSoundLength(double seconds) {
  // Zero, negative and NaN lengths all print as 0:00.000.
  if (!(seconds > 0.0)) seconds = 0.0;
  // Rounding to whole milliseconds first lets carries propagate: 59.9996 s becomes 60000 ms and
  // prints 1:00.000, not 0:60.000.
  const long long ms = std::llround(seconds * 1000.0);
  // E.g. 3725.5 s gives 3725500 ms, so h=1, m=2, s=5, frac=500, printed "1:02:05.500".
  const long long h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, frac = ms % 1000;
  if (h > 0) return wxString::Format("%lld:%02lld:%02lld.%03lld", h, m, s, frac);
  return wxString::Format("%lld:%02lld.%03lld", m, s, frac);
}

ZTRenderResult RenderPartialsToFile(ZT_ParSet* set, const wxString& path, const ZTRenderRequest& request) {
  ZTRenderResult result;
  // Every early return keeps this line and the default outcome kFailed.
  result.statusLine = "Nothing was written to " + Quoted(path) + ".";
  if (!PartialsRenderable(set, request)) return result;
  const bool inverseFFT = request.method == ZTSynthMethod::kInverseFFT;
  if (inverseFFT) {
    // The inverse FFT renders through the realtime model, so the model must exist and be idle.
    if (!SynthModel::SetupSynthModel()) return result;
    if (SynthBusy()) {
      ShowErrorDialog("Could not synthesize " + Quoted(path), "Sound is playing; stop it first.");
      return result;
    }
  }

  // The format is settled before any file is made; the methods read it
  // again through the override while they open the file.
  wxString fileFormat;
  if (!ChooseOutputFileFormat(path, request.fileFormat, &fileFormat)) return result;
  StSoundFormatOverride formats(fileFormat, request.dataFormat);
  SF_INFO info;
  // The inverse FFT always renders 44100 Hz, so the format is checked at that rate rather than the
  // requested one.
  if (!SetupMonoSoundInfo(info, inverseFFT ? 44100.0 : request.sampleRate) || !SetupDefaultSoundFormat(&info))
    return result;

  // Taken before anything is written; on a cancel it decides between keeping the old file and
  // committing the partial rendering.
  const bool existed = wxFileName::FileExists(path);
  wxNTempFile temp;
  if (!temp.Open(path)) {
    const int error = temp.OpenError();
    ShowErrorDialog(wxString::Format("Could not open sound file \"%s\"", path),
                    error ? wxString(std::strerror(error)) : wxString("it cannot be created"));
    return result;
  }
  // Closed so that sf_open and the rendering method can open the temporary path themselves.
  temp.file().Close();
  // Some codecs refuse a rate only when a file is opened (Opus, MP3): try
  // it now, so that the refusal names the target, not the temporary file.
  SF_INFO probeInfo = info;
  if (SNDFILE* probe = sf_open(temp.GetTempName().fn_str(), SFM_WRITE, &probeInfo)) {
    sf_close(probe);
  } else {
    ShowErrorDialog(wxString::Format("Could not open sound file \"%s\"", path), sf_strerror(nullptr));
    return result;
  }
  wxLogMessage("Synthesizing to file: %s\n", path);

  if (!RenderByMethod(set, temp.GetTempName(), request)) return result; // shown; the temporary file goes
  // Read after a successful return, because the methods return true after a cancel and leave a
  // shorter file.
  const bool cancelled = ProgressCancelled();
  if (cancelled && existed) {
    temp.Discard();
    result.outcome = ZTRenderOutcome::kCancelledKeptOld;
    result.statusLine = "Synthesis cancelled; " + Quoted(path) + " keeps its previous content.";
    return result;
  }
  // If the file cannot be read back, seconds and sampleRate stay 0, and the status line then
  // reports 0:00.000 at 0 Hz.
  SoundLength(temp.GetTempName(), &result.seconds, &result.sampleRate);
  if (!temp.Commit()) {
    ShowErrorDialog(wxString::Format("Could not write sound file \"%s\"", path), "it could not be put in place");
    return result;
  }
  const wxString length = FormatSoundLength(result.seconds), rate = wxString::Format("%d Hz", result.sampleRate);
  if (cancelled) {
    result.outcome = ZTRenderOutcome::kCancelledKeptPart;
    result.statusLine = "Synthesis cancelled; " + Quoted(path) + " keeps the first " + length + " rendered, at " +
                        rate + ".";
  } else {
    result.outcome = ZTRenderOutcome::kWritten;
    result.statusLine = "Wrote " + Quoted(path) + ": " + length + " at " + rate + ".";
  }
  return result;
}
