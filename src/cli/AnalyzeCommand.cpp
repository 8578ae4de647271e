// zolta-cli analyze: a sound file into a partial file, with the analysis
// dialog's parameters as options and its defaults.

#include "analysis/AnalysisOptions.h"
#include "cli/Commands.h"
#include "cli/PartialOutput.h"
#include "cli/StatisticsJson.h"
#include "cli/TerminalHost.h"
#include "formats/SaveData.h"
#include "formats/SdifGridSave.h"
#include "host/HostServices.h"
#include "host/Progress.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct AnalyzeOptions : ZTAnalysisOptions {
  std::string input, output;
  std::string format = "sdif";
  bool json = false; // the statistics as JSON on stdout, instead of the report
};

wxString FileName(const std::string& path) { return wxFileName(wxString::FromUTF8(path)).GetFullName(); }

void ShowAnalysisFailed(const AnalyzeOptions& options) {
  // The run shows its own reason where it has one; say something when it
  // did not, so that a failure never passes in silence.
  const auto* terminal = dynamic_cast<const TerminalHost*>(&HostServices());
  if (!terminal || !terminal->ErrorShown())
    ShowErrorDialog("Error analyzing file \"" + FileName(options.input) + "\"", "the analysis failed");
}

void ShowWriteFailed(const AnalyzeOptions& options) {
  const std::string reason = WriteFailureReason(options.output);
  ShowErrorDialog("Error writing file \"" + FileName(options.output) + "\"",
                  reason.empty() ? wxString(" ") : wxString::FromUTF8(reason.c_str()));
}

// What became of a phase-vocoder analysis saved while it ran.
enum class StreamedSave { kSaved, kFailed, kNotAGrid };

// The phase vocoder into the document layout: its frames go to the file
// as they are made, the same bytes as saving the finished set, without
// holding the set. Frames whose float times do not rise (hours of sound at
// a hop of a few samples, where neighbouring times round alike) take
// another layout: then nothing is written here, and the set is saved.
StreamedSave SaveAnalysisWhileRunning(const AnalyzeOptions& options) {
  ZTPropertyMap info;
  ZTAnalysisOutput result;
  ZTSdifGridSave save(wxString::FromUTF8(options.output), info);
  bool done = false;
  {
    StProgressDialog progress("Analyze", "Analyzing file...");
    done = AnalyzeSoundFilePVOC(options, wxString::FromUTF8(options.input), save, result);
  }
  if (done) return StreamedSave::kSaved;
  if (save.NotAGrid()) return StreamedSave::kNotAGrid;
  if (save.WriteFailed())
    ShowWriteFailed(options);
  else
    ShowAnalysisFailed(options);
  return StreamedSave::kFailed;
}

int RunAnalyze(const AnalyzeOptions& options) {
  const int formatId = PartialFormatId(options.format);
  if (formatId < 0) {
    ShowErrorDialog(wxString::Format("Unknown output format \"%s\"", wxString::FromUTF8(options.format)),
                    "use sdif, 1trc-resampled, 1trc-exact, rbep, 1hrm, text-frames, text-partials or coll");
    return 1;
  }
  const wxString input = wxString::FromUTF8(options.input);
  if (options.json)
    QuietReportForJson();
  else
    PrintReportHeading(options.input);
  // The JSON statistics are those of the set: that run keeps it.
  if (options.pvoc && formatId == 0 && !options.json) {
    const StreamedSave saved = SaveAnalysisWhileRunning(options);
    if (saved != StreamedSave::kNotAGrid) return saved == StreamedSave::kSaved ? 0 : 1;
  }
  ZTPropertyMap info;
  ZTAnalysisOutput result;
  bool analysed = false;
  {
    StProgressDialog progress("Analyze", "Analyzing file...");
    analysed = AnalyzeSoundFile(options, input, info, result);
  }
  if (!analysed) {
    ShowAnalysisFailed(options);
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
    ShowWriteFailed(options);
    return 1;
  }
  if (options.json)
    std::fputs(StatisticsJson(options.input, options.output, result.sampleRate, *result.set, info).c_str(), stdout);
  // The command, and the process with it, ends here: the partials' memory
  // goes back to the system with the process instead of through one free
  // per partial and per row block (a noisy minute has 100,000 partials).
  // Kept reachable, so that a leak checker sees no leak.
  static std::unique_ptr<ZT_ParSet>* keptUntilExit = new std::unique_ptr<ZT_ParSet>;
  *keptUntilExit = std::move(result.set);
  return 0;
}

} // namespace

void RegisterAnalyzeCommand(CLI::App& app) {
  auto options = std::make_shared<AnalyzeOptions>();
  CLI::App* sub =
      app.add_subcommand("analyze", "Analyse a sound file into partials and write them to a file");
  AddInputFile(sub, "SOUND", options->input, ZTInputKind::kSound, "Sound file to analyse");
  sub->add_option("-o,--output", options->output, "Partial file to write")->required();
  sub->add_option("--resolution", options->resolution, "Frequency resolution in Hz (default 40)")
      ->check(CLI::Validator(
          [](std::string& text) { return AnalysisResolutionProblem(text); },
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
