// zolta-cli play: an analysis file played on the audio output device by the
// realtime synthesis model, with the transport controls as options, a
// progress line on a terminal, and a clean stop on Ctrl+C.

#include "audio/AudioOutput.h"
#include "cli/Commands.h"
#include "formats/ImportData.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "synthesis/SynthControls.h"
#include "synthesis/SynthModel.h"

#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

// input may be empty because --list-devices needs no file; RunPlay checks this itself. A start of
// 0 plays from the beginning.
struct PlayOptions {
  std::string input, device;
  double speed = 1.0, pitch = 0.0, gain = 0.0, noise = 0.0, start = 0.0;
  bool listDevices = false;
};


// The flag is set by the signal handler and polled by the play loop; it is the only state the two
// share.
std::atomic<bool> sInterrupted{false};
extern "C" void OnInterrupt(int) { sInterrupted = true; }

// Ctrl+C (and a terminal's hang-up or kill request) only asks the play loop
// to stop; the previous handlers come back at the end.
class StInterruptHandler {
public:
  // The flag is cleared first so that an earlier interrupt cannot end this playback. sa_flags
  // stays zero.
  StInterruptHandler() {
    sInterrupted = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // The previous handlers are saved in old_ so that the destructor can put them back.
    for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &action, &old_[i]);
  }
  ~StInterruptHandler() {
    for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &old_[i], nullptr);
  }

private:
  static constexpr int kCount = 3;
  static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[kCount];
};

// Formats the time as minutes:seconds.tenths, with negative or NaN values shown as 0. For example,
// 75.26 s gives 753 tenths, which prints as "1:15.3".
wxString Clock(double seconds) {
  if (!(seconds > 0.0)) seconds = 0.0;
  const long tenths = std::lround(seconds * 10.0);
  return wxString::Format("%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
}

// Prints one device name per line and marks the one equal to the default device name.
int ListDevices() {
  if (!StartPortAudio()) return 1;
  const std::vector<wxString> names = PortAudioOutputDeviceNames();
  if (names.empty()) {
    std::fprintf(stderr, "zolta-cli: No audio output device\n");
    return 1;
  }
  const wxString fallback = PortAudioDefaultOutputDeviceName();
  for (const wxString& name : names)
    std::printf("%s%s\n", static_cast<const char*>(name.utf8_str()), name == fallback ? "  (default)" : "");
  return 0;
}

int RunPlay(const PlayOptions& o) {
  if (o.listDevices) return ListDevices();
  if (o.input.empty()) {
    std::fprintf(stderr, "zolta-cli: play: an analysis file to play is required (or --list-devices)\n");
    return kExitUsage;
  }
  // FILE is an ordinary option here, not an AddInputFile input, so the file is checked by hand
  // after the --list-devices case.
  const std::string problem = CommandInputProblem(o.input, ZTInputKind::kAnalysis);
  if (!problem.empty()) {
    PrintPathError(o.input, problem);
    return kExitFailure;
  }
  const wxString inputName = wxFileName(wxString::FromUTF8(o.input)).GetFullName();
  // The device first: without one there is nothing to do with the file.
  if (!StartPortAudio()) return 1;
  if (PortAudioOutputDeviceNames().empty()) {
    ShowErrorDialog("No audio output device", " ");
    return 1;
  }
  // A --device name must match a listed name exactly before it is set as the override.
  if (!o.device.empty()) {
    const wxString device = wxString::FromUTF8(o.device);
    const std::vector<wxString> names = PortAudioOutputDeviceNames();
    if (std::find(names.begin(), names.end(), device) == names.end()) {
      ShowErrorDialog("No audio output device \"" + device + "\"",
                      "zolta-cli play --list-devices lists them");
      return 1;
    }
    SetAudioDeviceOverride(device);
  }

  ZTImportedData data;
  if (!ImportAnalysisInput(o.input, data)) return kExitFailure;
  ZT_ParSet* set = data.set.get();
  if (!set || set->count < 1) {
    ShowErrorDialog("\"" + inputName + "\" holds no partials", "there is nothing to play");
    return 1;
  }

  SynthModel* model = SynthModel::SetupSynthModel();
  ZTSynthControls::FromUserUnits(o.speed, o.pitch, o.gain, o.noise).ApplyTo(*model);
  // A --start of 0 is passed as -1.0f.
  model->startTime = o.start > 0.0 ? static_cast<float>(o.start) : -1.0f;
  model->selectionOnly = false;
  model->useControls = true;

  // The handlers stay installed until RunPlay returns, which covers SynthStop and EndPortAudio as
  // well.
  StInterruptHandler interrupt;
  if (!model->SynthPlay(set, true, false, false)) {
    if (AudioOutputMissing())
      ShowErrorDialog("No audio output device", " ");
    else if (LastAudioSetup() == ZTAudioSetup::kReady)
      ShowErrorDialog("Could not start playback", " ");
    return 1; // an open failure has been shown already
  }

  // On a terminal, "\r" and "\033[K" rewrite a single progress line in place. Otherwise no
  // progress is printed.
  const bool terminal = isatty(STDERR_FILENO) == 1;
  const double end = set->endTime;
  // Polls every 50 ms until the synthesis ends or a signal sets the flag.
  while (SynthBusy() && !sInterrupted) {
    // The progress line is cleared before the error so that the error starts at column 0.
    if (EndPlaybackOfLostStream()) {
      if (terminal) std::fprintf(stderr, "\r\033[K");
      ShowErrorDialog(kPlaybackDeviceLostText, " ");
      EndPortAudio();
      return 1;
    }
    if (terminal) {
      const wxString line = "Playing " + inputName + "  " + Clock(model->currentTime) + " / " + Clock(end);
      std::fprintf(stderr, "\r%s\033[K", static_cast<const char*>(line.utf8_str()));
      std::fflush(stderr);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A signal counts only while synthesis is still busy. A Ctrl+C that arrives as playback ends
  // normally yields "Played" and exit status 0.
  const bool interrupted = sInterrupted && SynthBusy();
  SynthModel::SynthStop(set, false); // waits for the last buffer; the stream is stopped
  if (terminal) {
    const wxString line = (interrupted ? "Stopped " : "Played ") + inputName + "  " +
                          Clock(interrupted ? double(model->currentTime) : end) + " / " + Clock(end);
    std::fprintf(stderr, "\r%s\033[K\n", static_cast<const char*>(line.utf8_str()));
  }
  EndPortAudio();
  return interrupted ? kExitInterrupted : 0;
}

} // namespace

void RegisterPlayCommand(CLI::App& app) {
  auto o = std::make_shared<PlayOptions>();
  CLI::App* sub =
      app.add_subcommand("play", "Play an analysis file (SDIF, ATS, text, SNDAN) on the audio output "
                                 "device; Ctrl+C stops it");
  sub->add_option("FILE", o->input, "Analysis file to play");
  sub->add_flag("--list-devices", o->listDevices,
                "List the audio output devices (full names, as --device wants "
                "them) and exit");
  sub->add_option("--speed", o->speed,
                  "Playback speed, times the original (0.01 to 100; 0.5 lasts twice as long)")
      ->check(CLI::Range(0.01, 100.0));
  sub->add_option("--pitch", o->pitch, "Transposition in semitones (-48 to 48)")
      ->check(CLI::Range(-48.0, 48.0));
  sub->add_option("--gain", o->gain, "Level change in dB (-96 to 48)")->check(CLI::Range(-96.0, 48.0));
  sub->add_option("--noise", o->noise,
                  "Noise level change in dB (-96 to 48); above 0 also widens partials without "
                  "noise values")
      ->check(CLI::Range(-96.0, 48.0));
  // Negative values are rejected by the parser, so start is never below 0.
  sub->add_option("--start", o->start, "Where to start, seconds into the analysis (default 0)")
      ->check(CLI::NonNegativeNumber);
  sub->add_option("--device", o->device,
                  "Output device by full name (see --list-devices); default: the "
                  "preference portaudio_output_device, else the system's default");
  AddCommand(sub, [o]() { return RunPlay(*o); }, ZTCommandOutput::kQuietOnSuccess);
}
