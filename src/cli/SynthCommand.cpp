// zolta-cli synth: an analysis file rendered into a sound file by one of
// the four synthesis methods, with the transport controls as options.

#include "cli/Commands.h"
#include "cli/SoundFormatOptions.h"
#include "formats/ImportData.h"
#include "host/HostServices.h"
#include "synthesis/RenderToFile.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <memory>
#include <string>

namespace {

// The defaults change nothing: speed 1 keeps the original speed, and 0 semitones or 0 dB leave
// pitch and levels as they are.
struct SynthOptions {
  std::string input, output, method;
  double speed = 1.0;          // times the original speed
  double pitch = 0.0;          // semitones
  double gain = 0.0, noise = 0.0; // dB
  SoundFormatOptions formats;
};

int RunSynth(const SynthOptions& o) {
  ZTRenderRequest request;
  request.method = PreferredFileSynthMethod();
  // The preference is only the fallback. The name is not re-checked here because CLI11's IsMember
  // check has already limited --method to SynthMethodNames().
  if (!o.method.empty()) SynthMethodFromName(wxString::FromUTF8(o.method), &request.method);
  const wxString output = wxString::FromUTF8(o.output);
  // Only the input's file name, without directories, goes into the request.
  request.sourceName = wxFileName(wxString::FromUTF8(o.input)).GetFullName();

  // Formats are resolved and the warning given before the analysis file is read, so a bad format
  // name fails without an import.
  if (!ResolveSoundFormats(o.formats, output, request.fileFormat, request.dataFormat)) return 1;
  // Only a warning: the run goes on, and the values still go into the controls.
  if (request.method == ZTSynthMethod::kPhaseVocoder && (o.pitch != 0.0 || o.gain != 0.0 || o.noise != 0.0))
    ShowMessageDialog(
        "--pitch, --gain and --noise do not apply to phase-vocoder resynthesis; only --speed does", " ",
        wxOK | wxICON_WARNING);

  ZTImportedData data;
  if (!ImportAnalysisInput(o.input, data)) return kExitFailure; // said why
  request.controls = ZTSynthControls::FromUserUnits(o.speed, o.pitch, o.gain, o.noise);
  // The render uses the analysis file's own sample rate.
  request.sampleRate = data.sampleRate;
  const ZTRenderResult result = RenderPartialsToFile(data.set.get(), output, request);
  if (result.outcome != ZTRenderOutcome::kWritten) return 1; // said why
  // Logged at message level. A TerminalHost in quiet mode drops it, which main sets for this
  // kQuietOnSuccess command unless --verbose is given.
  wxLogMessage("%s", result.statusLine);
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
      ->check(CLI::IsMember(SynthMethodNames()));
  sub->add_option("--speed", o->speed, "Playback speed, times the original (0.01 to 100; 0.5 lasts twice as long)")
      ->check(CLI::Range(kMinSynthSpeed, kMaxSynthSpeed));
  sub->add_option("--pitch", o->pitch, "Transposition in semitones (-48 to 48)")
      ->check(CLI::Range(kMinSynthPitch, kMaxSynthPitch));
  sub->add_option("--gain", o->gain, "Level change in dB (-96 to 48)")
      ->check(CLI::Range(kMinSynthLevelDb, kMaxSynthLevelDb));
  sub->add_option("--noise", o->noise, "Noise level change in dB (-96 to 48); above 0 also widens partials without "
                                       "noise values")
      ->check(CLI::Range(kMinSynthLevelDb, kMaxSynthLevelDb));
  AddSoundFormatOptions(sub, o->formats);
  auto run = [o]() { return RunSynth(*o); };
  // kQuietOnSuccess makes main quiet the terminal for this command unless --verbose is given, so a
  // successful render prints nothing, held diagnostics included.
  AddCommand(sub, run, ZTCommandOutput::kQuietOnSuccess);
}
