// zolta-cli f0 SOUND: the fundamental of a sound over time, one line per
// frame (time, frequency, confidence) as CSV, or one JSON object.

#include "analysis/AnalysisOptions.h"
#include "analysis/AnalysisParams.h"
#include "analysis/FundamentalTracker.h"
#include "cli/Commands.h"
#include "cli/TerminalHost.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "soundfile/SoundInput.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The defaults of start and end (0.0) cannot show whether the user gave them. The run lambda sets
// startGiven and endGiven from the parser's counts just before RunF0.
struct F0Options {
  std::string input;
  double fmin = kDefaultFundamentalMinHz, fmax = kDefaultFundamentalMaxHz;
  double hop = 0.005; // s
  std::string channel = "mix";
  double start = 0.0, end = 0.0;
  bool startGiven = false, endGiven = false;
  bool json = false;
};

int RunF0(const F0Options& options) {
  SF_INFO sfInfo;
  wxString formatName;
  if (!CheckSoundFile(options.input.c_str(), sfInfo, formatName)) {
    PrintPathError(options.input, "not a sound file");
    return kExitFailure;
  }
  // A negative index ends the command with kExitFailure before any tracking is done.
  const long channel = AnalysisChannelIndex(options.channel, sfInfo.channels, wxString::FromUTF8(options.input));
  if (channel < 0) return kExitFailure;
  namespace keys = zt_analysis_keys;
  ZTPropertyMap params;
  params[keys::kAnalysisChannel] = wxVariant(channel);
  if (options.startGiven) params[keys::kStartTime] = wxVariant(options.start);
  // The file's end time is passed only together with --end. It is the file's length in seconds:
  // for example, 88200 frames at 44100 Hz gives 2.0.
  if (options.endGiven) {
    params[keys::kEndTime] = wxVariant(options.end);
    params[keys::kFileEndTime] = wxVariant(double(sfInfo.frames) / double(sfInfo.samplerate));
  }
  ZTFundamentalSettings settings;
  settings.fminHz = options.fmin;
  settings.fmaxHz = options.fmax;
  settings.hopSeconds = options.hop;
  ZTFundamentalTrack track;
  unsigned rate = 0;
  bool tracked = false;
  {
    // The progress dialog lives only for the tracking call. It is gone before any result is
    // printed on stdout.
    StProgressDialog progress("Fundamental", "Tracking the fundamental...");
    tracked = TrackSoundFundamental(wxString::FromUTF8(options.input), params, settings, track, rate);
  }
  if (!tracked) return kExitFailure;
  // Times on the file's axis, as the user gave --start.
  const double offset = options.startGiven && options.start > 0.0 ? options.start : 0.0;
  if (options.json) {
    std::string json = "{\"file\": \"";
    // Quotes and backslashes get a backslash in front, and bytes below 0x20 are dropped rather
    // than escaped. Bytes from 0x80 pass unchanged, so a UTF-8 path stays as it is.
    for (char c : options.input) {
      if (c == '"' || c == '\\') json += '\\';
      if (static_cast<unsigned char>(c) >= 0x20) json += c;
    }
    char head[160];
    // The hop reported is track.hop, the tracker's value, not --hop.
    std::snprintf(head, sizeof head, "\", \"sample_rate\": %u, \"fmin\": %.9g, \"fmax\": %.9g, \"hop\": %.9g, "
                  "\"voiced_frames\": %d, \"frames\": [", rate, options.fmin, options.fmax, track.hop,
                  track.VoicedCount());
    json += head;
    std::fputs(json.c_str(), stdout);
    for (size_t i = 0; i < track.frames.size(); ++i) {
      const ZTFundamentalFrame& f = track.frames[i];
      // Every frame but the first is preceded by ", ". An empty track prints "frames": [] and
      // still exits 0.
      std::printf("%s{\"time\": %.6f, \"frequency\": %.4f, \"confidence\": %.4f}", i ? ", " : "",
                  f.time + offset, f.frequency, f.confidence);
    }
    std::puts("]}");
    return 0;
  }
  // The header line is always printed, even when no frames follow.
  std::puts("time,frequency,confidence");
  for (const ZTFundamentalFrame& f : track.frames)
    std::printf("%.6f,%.4f,%.4f\n", f.time + offset, f.frequency, f.confidence);
  return 0;
}

} // namespace

void RegisterF0Command(CLI::App& app) {
  auto options = std::make_shared<F0Options>();
  CLI::App* sub = app.add_subcommand(
      "f0", "Print the fundamental of a sound over time: time, frequency (0 when unvoiced), confidence");
  AddInputFile(sub, "SOUND", options->input, ZTInputKind::kSound, "Sound file to track");
  sub->add_option("--fmin", options->fmin, "Lowest fundamental in Hz (default 50)");
  sub->add_option("--fmax", options->fmax, "Highest fundamental in Hz (default 1000)");
  sub->add_option("--hop", options->hop, "Seconds between frames (default 0.005)");
  sub->add_option("--channel", options->channel, "left, right, a channel number from 1, or mix (default)");
  sub->add_option("--start", options->start, "Start time in seconds (default: the file's start)");
  sub->add_option("--end", options->end, "End time in seconds (default: the file's end)");
  sub->add_flag("--json", options->json, "Print one JSON object instead of CSV lines");
  // The lambda captures sub so that the option counts are read at run time, after parsing.
  AddCommand(sub, [options, sub]() {
    options->startGiven = sub->count("--start") > 0;
    options->endGiven = sub->count("--end") > 0;
    return RunF0(*options);
  });
}
