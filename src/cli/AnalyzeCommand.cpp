// zolta-cli analyze: a sound file into a partial file, with the analysis
// dialog's parameters as options and its defaults.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "cli/Commands.h"
#include "cli/PartialOutput.h"
#include "cli/StatisticsJson.h"
#include "cli/TerminalHost.h"
#include "dsp/AnalysisWindow.h"
#include "formats/SaveData.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "soundfile/SoundInput.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct AnalyzeOptions {
  std::string input, output;
  double resolution = 40.0;  // the dialog's default, Hz
  double minAmp = -90.0;     // dB
  double peakThresh = -60.0; // dB
  bool reassign = false;
  double start = 0.0, end = 0.0; // s; end only when given
  bool startGiven = false, endGiven = false;
  std::string channel = "mix";
  std::string format = "sdif";
  bool pvoc = false;
  double window = 4096.0; // samples
  double hop = 0.0;       // samples; only when given
  bool hopGiven = false;
  bool json = false; // the statistics as JSON on stdout, instead of the report
  bool harmonic = false;
  double fmin = kDefaultFundamentalMinHz, fmax = kDefaultFundamentalMaxHz; // Hz
  double tolerance = kDefaultHarmonicToleranceCents;                       // cents
  bool keepInharmonic = false;
};

wxString FileName(const std::string& path) { return wxFileName(wxString::FromUTF8(path)).GetFullName(); }

int RunAnalyze(const AnalyzeOptions& options) {
  const int formatId = PartialFormatId(options.format);
  if (formatId < 0) {
    ShowErrorDialog(wxString::Format("Unknown output format \"%s\"", wxString::FromUTF8(options.format)),
                    "use sdif, 1trc-resampled, 1trc-exact, rbep, 1hrm, text-frames, text-partials or coll");
    return 1;
  }
  SF_INFO sfInfo;
  wxString formatName;
  if (!CheckSoundFile(options.input.c_str(), sfInfo, formatName)) {
    ShowErrorDialog("Error opening file \"" + FileName(options.input) + "\". This is not a valid sound file.",
                    "");
    return 1;
  }
  const long channel = SoundChannelIndex(options.channel, sfInfo.channels, options.input);
  if (channel < 0) return 1;

  namespace keys = zt_analysis_keys;
  ZTPropertyMap params;
  params[keys::kFrequencyResolution] = wxVariant(options.resolution);
  params[keys::kAmplitudeMinimum] = wxVariant(options.minAmp);
  params[keys::kAmplitudePeakThresh] = wxVariant(options.peakThresh);
  params[keys::kTimeReassignment] = wxVariant(options.reassign);
  params[keys::kAnalysisChannel] = wxVariant(channel);
  params[keys::kPVOCWindowSize] = wxVariant(options.window);
  if (options.hopGiven) params[keys::kPVOCHopSize] = wxVariant(options.hop);
  if (options.harmonic) {
    if (options.pvoc) {
      ShowErrorDialog("--harmonic is a mode of the sinusoidal analysis", "leave out --pvoc");
      return 1;
    }
    params[keys::kHarmonic] = wxVariant(true);
    params[keys::kHarmonicFmin] = wxVariant(options.fmin);
    params[keys::kHarmonicFmax] = wxVariant(options.fmax);
    params[keys::kHarmonicTolerance] = wxVariant(options.tolerance);
    params[keys::kHarmonicKeepInharmonic] = wxVariant(options.keepInharmonic);
  }
  if (options.startGiven) params[keys::kStartTime] = wxVariant(options.start);
  if (options.endGiven) {
    params[keys::kEndTime] = wxVariant(options.end);
    params[keys::kFileEndTime] = wxVariant(double(sfInfo.frames) / double(sfInfo.samplerate));
  }

  const wxString input = wxString::FromUTF8(options.input);
  if (options.json)
    QuietReportForJson();
  else
    PrintReportHeading(options.input);
  ZTPropertyMap info;
  ZTAnalysisOutput result;
  bool analysed = false;
  {
    StProgressDialog progress("Analyze", "Analyzing file...");
    analysed = options.pvoc ? RunPVOCAnalysis(input, params, result)
                            : RunSinusoidalAnalysis(input, params, info, result);
  }
  if (!analysed) {
    // The run shows its own reason where it has one; say something when it
    // did not, so that a failure never passes in silence.
    const auto* terminal = dynamic_cast<const TerminalHost*>(&HostServices());
    if (!terminal || !terminal->ErrorShown())
      ShowErrorDialog("Error analyzing file \"" + FileName(options.input) + "\"", "the analysis failed");
    return 1;
  }

  if (result.set->count == 0) {
    // The partial formats have no empty form.
    ShowNoPartialsFound(input, "nothing was written");
    return 1;
  }
  const wxString output = wxString::FromUTF8(options.output);
  const bool written = formatId == 0 ? SaveDocumentData(output, *result.set, info, result.sampleRate)
                                     : ExportDocumentData(output, *result.set, formatId);
  if (!written) {
    const std::string reason = WriteFailureReason(options.output);
    ShowErrorDialog("Error writing file \"" + FileName(options.output) + "\"",
                    reason.empty() ? wxString(" ") : wxString::FromUTF8(reason.c_str()));
    return 1;
  }
  if (options.json)
    std::fputs(StatisticsJson(options.input, options.output, result.sampleRate, *result.set, info).c_str(), stdout);
  return 0;
}

} // namespace

// The channel option as the run's index (channels means all mixed), or -1
// with the error shown: "left" and "right" are channels 1 and 2, N is 1-based.
long SoundChannelIndex(const std::string& text, int channels, const std::string& path) {
  long number = 0;
  if (text == "mix") return channels;
  if (text == "left")
    number = 1;
  else if (text == "right")
    number = 2;
  else {
    char* end = nullptr;
    errno = 0;
    number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || number < 1) {
      ShowErrorDialog(wxString::Format("Invalid channel \"%s\"", wxString::FromUTF8(text)),
                      "use left, right, mix or a channel number from 1");
      return -1;
    }
  }
  if (number > channels) {
    ShowErrorDialog(wxString::Format("Error analyzing file \"%s\"", FileName(path)),
                    wxString::Format("it has no channel %s (it has %d)", wxString::FromUTF8(text), channels));
    return -1;
  }
  return number - 1;
}

void RegisterAnalyzeCommand(CLI::App& app) {
  auto options = std::make_shared<AnalyzeOptions>();
  CLI::App* sub =
      app.add_subcommand("analyze", "Analyse a sound file into partials and write them to a file");
  AddInputFile(sub, "SOUND", options->input, ZTInputKind::kSound, "Sound file to analyse");
  sub->add_option("-o,--output", options->output, "Partial file to write")->required();
  sub->add_option("--resolution", options->resolution, "Frequency resolution in Hz (default 40)")
      ->check(CLI::Validator(
          [](std::string& text) {
            char* end = nullptr;
            const double hz = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0' || !IsUsableResolution(static_cast<float>(hz)))
              return "the frequency resolution must be a number of Hz above 0 and at most 20000, not \"" +
                     text + "\"";
            return std::string();
          },
          "", "RESOLUTION"));
  sub->add_option("--min-amp", options->minAmp, "Minimum amplitude threshold in dB (default -90)");
  sub->add_option("--peak-thresh", options->peakThresh,
                  "Amplitude threshold under the peak in dB (default -60)");
  sub->add_flag("--reassign", options->reassign, "Time reassignment (transient sharpening)");
  sub->add_option("--start", options->start, "Start time in seconds (default: the file's start)");
  sub->add_option("--end", options->end, "End time in seconds (default: the file's end)");
  sub->add_option("--channel", options->channel, "left, right, a channel number from 1, or mix (default)");
  sub->add_option("--format", options->format,
                  "sdif (default), 1trc-resampled, 1trc-exact, rbep, 1hrm, text-frames, text-partials or coll");
  sub->add_flag("--pvoc", options->pvoc, "Phase-vocoder analysis: one partial per FFT bin");
  sub->add_option("--window", options->window, "Phase-vocoder window size in samples (default 4096)");
  sub->add_flag("--json", options->json,
                "Print the statistics of the result as one JSON object instead of the report");
  sub->add_option("--hop", options->hop,
                  "Phase-vocoder hop size in samples (default: computed from the window)");
  sub->add_flag("--harmonic", options->harmonic,
                "Harmonic analysis: one partial per harmonic of the fundamental while it is voiced");
  sub->add_option("--fmin", options->fmin, "Lowest fundamental in Hz for --harmonic (default 50)");
  sub->add_option("--fmax", options->fmax, "Highest fundamental in Hz for --harmonic (default 1000)");
  sub->add_option("--tolerance", options->tolerance,
                  "How far a peak may lie from its harmonic, in cents, for --harmonic (default 50)");
  sub->add_flag("--keep-inharmonic", options->keepInharmonic,
                "With --harmonic, track the peaks off the harmonics as ordinary partials instead of dropping them");
  AddCommand(sub, [options, sub]() {
    options->startGiven = sub->count("--start") > 0;
    options->endGiven = sub->count("--end") > 0;
    options->hopGiven = sub->count("--hop") > 0;
    return RunAnalyze(*options);
  });
}
