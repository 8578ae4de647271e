// zolta-cli synth: an analysis file rendered into a sound file by one of
// the four synthesis methods, with the transport controls as options.

#include "cli/Commands.h"
#include "cli/SoundFormatOptions.h"
#include "formats/ImportData.h"
#include "formats/NTempFile.h"
#include "host/HostServices.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundFileWriter.h"
#include "soundfile/SoundInput.h"
#include "synthesis/OscillatorSynth.h"
#include "synthesis/PVOCSynth.h"
#include "synthesis/SynthModel.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

enum SynthMethod { kOscillators = 0, kOscillatorsWithPhase = 1, kInverseFFT = 2, kPhaseVocoder = 3 };

struct SynthOptions {
  std::string input, output, method;
  double speed = 1.0;          // times the original speed
  double pitch = 0.0;          // semitones
  double gain = 0.0, noise = 0.0; // dB
  SoundFormatOptions formats;
};

// Longest material rendered: what the time index covers.
constexpr double kMaxSeconds = 24.0 * 3600.0;

int MethodFromPreference() {
  long method = 0;
  ReadPref("syn_file_method_default", &method);
  return method >= kOscillators && method <= kInverseFFT ? static_cast<int>(method) : kOscillators;
}

bool Render(int method, ZTImportedData& data, const wxString& path, const SynthOptions& o) {
  // The transport controls: speed onto the time scale, semitones onto the
  // pitch ratio, dB onto the gains.
  const float timeScale = static_cast<float>(1.0 / o.speed);
  const float pitchRatio = static_cast<float>(std::pow(2.0, o.pitch / 12.0));
  const float ampGain = static_cast<float>(std::pow(10.0, o.gain / 20.0));
  const float noiseGain = static_cast<float>(std::pow(10.0, o.noise / 20.0));
  SynthModel* model = SynthModel::SetupSynthModel();
  model->timeScale = timeScale;
  model->pitchRatio = pitchRatio;
  model->ampGain = ampGain;
  model->noiseGain = noiseGain;
  model->startTime = -1.0f;
  model->selectionOnly = false;
  switch (method) {
  case kInverseFFT:
    return SynthModel::SynthToFile(data.set.get(), path, true);
  case kPhaseVocoder:
    return SynthOverlapPVOC(data.set.get(), path, data.sampleRate);
  default:
    return SynthWithPhase(data.set.get(), path, data.sampleRate, true, method == kOscillatorsWithPhase, true,
                          timeScale, pitchRatio, ampGain, noiseGain);
  }
}

int RunSynth(const SynthOptions& o) {
  static const std::map<std::string, int> methods = {
      {"osc", kOscillators}, {"phase", kOscillatorsWithPhase}, {"ifft", kInverseFFT}, {"pvoc", kPhaseVocoder}};
  const int method = o.method.empty() ? MethodFromPreference() : methods.at(o.method);
  const wxString input = wxString::FromUTF8(o.input), output = wxString::FromUTF8(o.output);
  const wxString inputName = wxFileName(input).GetFullName();

  wxString fileFormat, dataFormat;
  if (!ResolveSoundFormats(o.formats, output, fileFormat, dataFormat)) return 1;
  if (method == kPhaseVocoder && (o.pitch != 0.0 || o.gain != 0.0 || o.noise != 0.0))
    ShowMessageDialog(
        "--pitch, --gain and --noise do not apply to phase-vocoder resynthesis; only --speed does", " ",
        wxOK | wxICON_WARNING);

  ZTImportedData data;
  if (!ImportAnalysisInput(o.input, data)) return kExitFailure; // said why
  ZT_ParSet* set = data.set.get();
  if (!set || set->count < 1) {
    ShowErrorDialog("\"" + inputName + "\" holds no partials", "there is nothing to synthesize");
    return 1;
  }
  if (!(set->endTime <= kMaxSeconds)) {
    ShowErrorDialog("\"" + inputName + "\" lasts too long to synthesize",
                    wxString::Format("its partials end at %g s", double(set->endTime)));
    return 1;
  }
  if (method == kPhaseVocoder && !ValidPVOCPartials(set)) {
    ShowInvalidPVOCError();
    return 1;
  }

  StSoundFormatOverride formats(fileFormat, dataFormat);
  SF_INFO info{}; // checked before anything is created
  if (!SetupMonoSoundInfo(info, method == kInverseFFT ? 44100.0 : data.sampleRate) ||
      !SetupDefaultSoundFormat(&info))
    return 1;

  // Rendered beside the output and renamed over it only when complete.
  wxNTempFile temp;
  if (!temp.Open(output)) {
    ShowErrorDialog(wxString::Format("Could not open sound file \"%s\"", output), " ");
    return 1;
  }
  temp.file().Close();
  wxLogMessage("Synthesizing to file: %s", output);
  if (!Render(method, data, temp.GetTempName(), o)) return 1;
  if (HostServices().IsCancelled() || !temp.Commit()) {
    ShowErrorDialog(wxString::Format("Could not write sound file \"%s\"", output), " ");
    return 1;
  }
  return 0;
}

} // namespace

void RegisterSynthCommand(CLI::App& app) {
  auto o = std::make_shared<SynthOptions>();
  CLI::App* sub = app.add_subcommand("synth", "Render an analysis file (SDIF, ATS, text, SNDAN) into a sound file");
  AddInputFile(sub, "IN", o->input, ZTInputKind::kAnalysis, "Analysis file to render");
  sub->add_option("-o,--output", o->output, "Sound file to write")->required();
  sub->add_option("--method", o->method,
                  "osc (oscillators), phase (oscillators with phase), ifft (inverse FFT), pvoc (phase-vocoder "
                  "overlap-add); default: the preference syn_file_method_default")
      ->check(CLI::IsMember({"osc", "phase", "ifft", "pvoc"}));
  sub->add_option("--speed", o->speed, "Playback speed, times the original (0.01 to 100; 0.5 lasts twice as long)")
      ->check(CLI::Range(0.01, 100.0));
  sub->add_option("--pitch", o->pitch, "Transposition in semitones (-48 to 48)")->check(CLI::Range(-48.0, 48.0));
  sub->add_option("--gain", o->gain, "Level change in dB (-96 to 48)")->check(CLI::Range(-96.0, 48.0));
  sub->add_option("--noise", o->noise, "Noise level change in dB (-96 to 48); above 0 also widens partials without "
                                       "noise values")
      ->check(CLI::Range(-96.0, 48.0));
  AddSoundFormatOptions(sub, o->formats);
  auto run = [o]() { return RunSynth(*o); };
  AddCommand(sub, run, ZTCommandOutput::kQuietOnSuccess);
}
