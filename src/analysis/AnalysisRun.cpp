#include "analysis/AnalysisRun.h"

#include "analysis/AnalysisParams.h"
#include "analysis/FundamentalTracker.h"
#include "analysis/HarmonicTracker.h"
#include "analysis/PVOCAnalysis.h"
#include "analysis/SinusoidalAnalysis.h"
#include "analysis/WindowReader.h"
#include "dsp/AnalysisWindow.h"
#include "host/HostServices.h"
#include "model/GridFrames.h"
#include "model/PrintStatistics.h"
#include "soundfile/SoundInput.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr double kMaxPVOCBytes = 4.0 * 1073741824.0;

// The region and channel the parameter map asks for, in frames of the file.
struct AnalysisRegion {
  unsigned firstFrame = 0;
  unsigned endFrame = 0;
  int channel = 0;
};

unsigned SecondsToFrame(double seconds, int sampleRate) {
  const double frame = static_cast<double>(sampleRate) * seconds;
  if (!(frame > 0.0)) return 0; // negative or NaN
  if (frame >= 4294967295.0) return 4294967295u;
  return static_cast<unsigned>(frame);
}

void ShowRunError(const wxString& path, const wxString& reason) {
  ShowErrorDialog(wxString::Format("Error analyzing file \"%s\"", wxFileName(path).GetFullName()), reason);
}

// The frames the map's times ask for in a file of fileFrames frames at
// sampleRate; the reason they cannot be analysed, or an empty string.
wxString RegionFrames(const ZTPropertyMap& params, sf_count_t fileFrames, int sampleRate,
                      AnalysisRegion& region) {
  namespace keys = zt_analysis_keys;
  // Frame positions travel as int through the window reads.
  fileFrames = std::max<sf_count_t>(0, std::min<sf_count_t>(fileFrames, std::numeric_limits<int>::max()));
  region.firstFrame = 0;
  region.endFrame = static_cast<unsigned>(fileFrames);
  double start = 0.0, end = 0.0, fileEnd = 0.0;
  if (GetPropertyValue(params, keys::kStartTime, start))
    region.firstFrame = SecondsToFrame(start, sampleRate);
  if (GetPropertyValue(params, keys::kEndTime, end) &&
      GetPropertyValue(params, keys::kFileEndTime, fileEnd) && fileEnd > end) {
    // Never past the file's last frame, whatever the map claims its
    // duration is.
    region.endFrame = std::min(SecondsToFrame(end, sampleRate), static_cast<unsigned>(fileFrames));
  }
  if (region.firstFrame > region.endFrame)
    return wxString::Format("The start time (%.3f s) is after the end time (%.3f s).",
                            double(region.firstFrame) / sampleRate, double(region.endFrame) / sampleRate);
  return wxString();
}

// Frame range and channel from the map, checked against the file. Shows the
// error and returns false for a start after the end or a channel the file
// lacks.
bool ReadRegion(const wxString& path, const ZTPropertyMap& params, const SF_INFO& info,
                AnalysisRegion& region) {
  const wxString problem = RegionFrames(params, info.frames, info.samplerate, region);
  if (!problem.empty()) {
    ShowRunError(path, problem);
    return false;
  }
  region.channel = info.channels;
  GetPropertyValue(params, zt_analysis_keys::kAnalysisChannel, region.channel);
  if (region.channel < 0 || region.channel > info.channels) {
    ShowRunError(
        path, wxString::Format("The file has no channel %d (it has %d).", region.channel + 1, info.channels));
    return false;
  }
  // A mono file's one channel is also the mix of all its channels: both
  // ways of asking for it are the same analysis and are recorded alike, as
  // channel 0 (the index the channel choice gives its only entry).
  if (info.channels == 1) region.channel = 0;
  return true;
}

// statsCurrent: every partial's statistics are up to date already.
void FinishSet(ZT_ParSet& set, bool averageSpacing, int spacingPartials, bool statsCurrent = false) {
  float minSpan = 0.0f;
  for (int i = 0; i < set.count; ++i) {
    ZT_Par* par = set.Partial(i);
    if (!statsCurrent) par->UpdateStats();
    if (i < spacingPartials) {
      const float span = par->UpdateMinTimeSpan(averageSpacing);
      if (span > 0.0f && (minSpan == 0.0f || span < minSpan)) minSpan = span;
    }
  }
  set.minTimeSpan = minSpan;
  set.UpdateTimeSet();
}

// The sizes of a sinusoidal analysis at sampleRate, from the map's
// resolution; an unusable one gives the default window, whose own
// resolution then scales the tracker's drift limit.
struct SinusoidalSizes {
  float resolution = static_cast<float>(kDefaultResolutionHz);
  int fftSize = 0, windowSize = 0, hopSize = 0;
};

SinusoidalSizes SinusoidalSizesFor(const ZTPropertyMap& params, int sampleRate) {
  SinusoidalSizes sizes;
  GetPropertyValue(params, zt_analysis_keys::kFrequencyResolution, sizes.resolution);
  ComputeWindowSize(sizes.resolution, static_cast<float>(sampleRate), sizes.fftSize, sizes.windowSize,
                    sizes.hopSize);
  if (!IsUsableResolution(sizes.resolution)) {
    const float fallback = ResolutionOfWindow(sizes.windowSize, static_cast<float>(sampleRate));
    wxLogMessage("Frequency resolution %g Hz is not usable (it must be above 0 and at most 20000 Hz); "
                 "analysing with the default window of %d samples, a resolution of %.2f Hz",
                 static_cast<double>(sizes.resolution), sizes.windowSize, static_cast<double>(fallback));
    sizes.resolution = fallback;
  }
  return sizes;
}

unsigned FrameCount(const AnalysisRegion& region, int hopSize) {
  return (region.endFrame - region.firstFrame) / static_cast<unsigned>(hopSize) + 1;
}

// The file of a run, open, and the part of it the map asks for.
struct RunInput {
  SF_INFO info;
  ZTSoundFilePtr file;
  AnalysisRegion region;
};

// Opens path and reads the region from params. False, with the error shown
// (or with none when libsndfile cannot open the file: the caller checked
// that), when the run cannot go ahead.
bool OpenRunInput(const wxString& path, const ZTPropertyMap& params, RunInput& input) {
  input.file = OpenSoundFileForReading(path.fn_str(), input.info);
  if (!input.file) return false;
  if (input.info.channels < 1 || input.info.samplerate < 1) {
    ShowRunError(path, "The file has no channels or no sample rate.");
    return false;
  }
  return ReadRegion(path, params, input.info, input.region);
}

// Tracks the fundamental the harmonic mode follows, with the settings the
// run asks for: from the file or from the samples in memory.
using FundamentalSource = std::function<bool(const ZTFundamentalSettings&, ZTFundamentalTrack&)>;

// The harmonic mode of a sinusoidal run, the same whatever the sound comes
// from: the settings from the map, the fundamental tracked first, the
// window fitted to it, the hook that gives the peaks harmonic numbers and
// the entries recording what was done.
class HarmonicRun {
public:
  // Reads the harmonic keys. When the mode is on, checks the settings,
  // tracks the fundamental and widens sizes to fit it. False with the
  // problem reported (or silently on cancel) when the run cannot go ahead.
  bool Prepare(const ZTPropertyMap& params, int sampleRate, const FundamentalSource& trackFundamental,
               const std::function<void(const wxString&)>& reportProblem, SinusoidalSizes& sizes) {
    namespace keys = zt_analysis_keys;
    on_ = false;
    GetPropertyValue(params, keys::kHarmonic, on_);
    if (!on_) return true;
    fundamentalSettings_.fminHz = kDefaultFundamentalMinHz;
    fundamentalSettings_.fmaxHz = kDefaultFundamentalMaxHz;
    GetPropertyValue(params, keys::kHarmonicFmin, fundamentalSettings_.fminHz);
    GetPropertyValue(params, keys::kHarmonicFmax, fundamentalSettings_.fmaxHz);
    harmonicSettings_.toleranceCents = kDefaultHarmonicToleranceCents;
    GetPropertyValue(params, keys::kHarmonicTolerance, harmonicSettings_.toleranceCents);
    GetPropertyValue(params, keys::kHarmonicKeepInharmonic, harmonicSettings_.keepInharmonic);
    harmonicSettings_.peakThreshDb = kDefaultAmplitudePeakThreshDb;
    GetPropertyValue(params, keys::kAmplitudePeakThresh, harmonicSettings_.peakThreshDb);
    harmonicSettings_.sampleRate = sampleRate;
    const wxString problem = HarmonicSettingsProblem(fundamentalSettings_, harmonicSettings_, sampleRate);
    if (!problem.empty()) {
      reportProblem(problem);
      return false;
    }
    if (!trackFundamental(fundamentalSettings_, fundamental_)) return false;
    // Harmonics lie a fundamental apart: a window that resolves a little
    // less than the low fundamentals of the sound resolves them, and is
    // as short as can be, so that the breakpoints follow vibrato and
    // glides closely. The resolution asked for is the finest used, and the
    // only one when the peaks off the harmonics are kept.
    const float fitting = harmonicSettings_.keepInharmonic ? 0.0f : HarmonicResolution(fundamental_);
    if (fitting > sizes.resolution && IsUsableResolution(fitting)) {
      sizes.resolution = fitting;
      ComputeWindowSize(sizes.resolution, static_cast<float>(sampleRate), sizes.fftSize, sizes.windowSize,
                        sizes.hopSize);
      wxLogMessage("Harmonic analysis with a frequency resolution of %.1f Hz (window %d samples)",
                   static_cast<double>(sizes.resolution), sizes.windowSize);
    }
    return true;
  }

  // The hook for the analysis of set: null when the mode is off.
  ZTFramePeaksHook* Hook(ZT_ParSet& set) {
    if (!on_) return nullptr;
    tracker_ = std::make_unique<ZTHarmonicTracker>(harmonicSettings_, fundamental_, set);
    return tracker_.get();
  }

  // After the analysis: ends the open harmonic partials and records the
  // mode's settings in info (when given).
  void Finish(ZTPropertyMap* info) {
    if (!tracker_) return;
    tracker_->Finish();
    if (!info) return;
    info->insert({"HarmonicAnalysis", wxVariant(1L)});
    info->insert({"FundamentalMin", wxVariant(fundamentalSettings_.fminHz)});
    info->insert({"FundamentalMax", wxVariant(fundamentalSettings_.fmaxHz)});
    info->insert({"HarmonicTolerance", wxVariant(harmonicSettings_.toleranceCents)});
    info->insert({"KeepInharmonic", wxVariant(harmonicSettings_.keepInharmonic ? 1L : 0L)});
  }

  bool On() const { return on_; }

  // The fundamental followed (empty when the mode is off).
  const ZTFundamentalTrack& Fundamental() const { return fundamental_; }

private:
  bool on_ = false;
  ZTFundamentalSettings fundamentalSettings_;
  ZTHarmonicSettings harmonicSettings_;
  ZTFundamentalTrack fundamental_;
  std::unique_ptr<ZTHarmonicTracker> tracker_;
};

} // namespace

void ShowAnalysisError(const wxString& path, const wxString& reason) { ShowRunError(path, reason); }

void ShowNoPartialsFound(const wxString& path, const wxString& consequence) {
  ShowErrorDialog("No partials found in \"" + wxFileName(path).GetFullName() + "\"",
                  consequence + "; try lower thresholds");
}

wxString AnalysisTimeProblem(const ZTPropertyMap& params, sf_count_t fileFrames, int sampleRate) {
  if (sampleRate < 1) return wxString();
  AnalysisRegion region;
  return RegionFrames(params, fileFrames, sampleRate, region);
}

bool RunSinusoidalAnalysis(const wxString& path, const ZTPropertyMap& params, ZTPropertyMap& info,
                           ZTAnalysisOutput& out) {
  out = ZTAnalysisOutput();
  RunInput input;
  if (!OpenRunInput(path, params, input)) return false;
  const SF_INFO& sfInfo = input.info;
  const AnalysisRegion& region = input.region;
  SinusoidalSizes sizes = SinusoidalSizesFor(params, sfInfo.samplerate);
  // The harmonic mode follows a fundamental tracked over the same region
  // first.
  HarmonicRun harmonic;
  const auto trackFromFile = [&](const ZTFundamentalSettings& settings, ZTFundamentalTrack& track) {
    unsigned rate = 0;
    return TrackSoundFundamental(path, params, settings, track, rate);
  };
  if (!harmonic.Prepare(params, sfInfo.samplerate, trackFromFile,
                        [&](const wxString& problem) { ShowRunError(path, problem); }, sizes))
    return false;
  const int fftSize = sizes.fftSize, windowSize = sizes.windowSize, hopSize = sizes.hopSize;

  auto set = std::make_unique<ZT_ParSet>();
  if (!AnalyzeAndTrack(fftSize, windowSize, sizes.resolution, hopSize, sfInfo.samplerate,
                       FrameCount(region, hopSize), input.file.get(), sfInfo.channels, region.channel,
                       region.firstFrame, region.endFrame, params, *set, harmonic.Hook(*set)))
    return false;
  harmonic.Finish(&info);

  info.insert({"InputFile", wxVariant(path)});
  info.insert({"InputChannel", wxVariant(static_cast<long>(region.channel))});
  info.insert({"SamplingRate", wxVariant(static_cast<long>(sfInfo.samplerate))});
  info.insert({"SampleFormat", wxVariant(SoundSubtypeName(sfInfo.format))});
  info.insert({"FFTSize", wxVariant(static_cast<long>(fftSize))});
  info.insert({"WindowSize", wxVariant(static_cast<long>(windowSize))});
  info.insert({"HopSize", wxVariant(static_cast<long>(hopSize))});

  // Without the harmonic stage, whose partials are made apart from the
  // tracking, the analysis leaves every partial's statistics up to date.
  FinishSet(*set, true, 1024, !harmonic.On());
  PrintStatistics(*set, nullptr);
  out.set = std::move(set);
  out.sampleRate = static_cast<unsigned>(sfInfo.samplerate);
  out.hopSize = static_cast<unsigned>(hopSize);
  out.frameCount = FrameCount(region, hopSize);
  out.fundamental = harmonic.Fundamental();
  return true;
}

bool RunSinusoidalAnalysisOfSamples(const float* samples, size_t frameCount, unsigned sampleRate,
                                    const ZTPropertyMap& params, ZTAnalysisOutput& out, ZTPropertyMap* info) {
  out = ZTAnalysisOutput();
  if (sampleRate < 1 || sampleRate > static_cast<unsigned>(std::numeric_limits<int>::max())) {
    ShowErrorDialog("Error analyzing sound", "The sound has no usable sample rate.");
    return false;
  }
  const int rate = static_cast<int>(sampleRate);
  AnalysisRegion region;
  const sf_count_t frames =
      static_cast<sf_count_t>(std::min<size_t>(frameCount, static_cast<size_t>(std::numeric_limits<int>::max())));
  const wxString problem = RegionFrames(params, frames, rate, region);
  if (!problem.empty()) {
    ShowErrorDialog("Error analyzing sound", problem);
    return false;
  }
  SinusoidalSizes sizes = SinusoidalSizesFor(params, rate);
  // The fundamental of the region, on the partials' axis as from a file.
  HarmonicRun harmonic;
  const auto trackFromSamples = [&](const ZTFundamentalSettings& settings, ZTFundamentalTrack& track) {
    return TrackFundamental(samples + region.firstFrame, region.endFrame - region.firstFrame, rate, settings,
                            track);
  };
  if (!harmonic.Prepare(params, rate, trackFromSamples,
                        [](const wxString& problem) { ShowErrorDialog("Error analyzing sound", problem); }, sizes))
    return false;
  ZTSampleWindows windows(samples, static_cast<size_t>(frames), static_cast<unsigned>(sizes.windowSize),
                          static_cast<int>(region.firstFrame), static_cast<int>(region.endFrame));
  auto set = std::make_unique<ZT_ParSet>();
  if (!AnalyzeAndTrack(sizes.fftSize, sizes.windowSize, sizes.resolution, sizes.hopSize, sampleRate,
                       FrameCount(region, sizes.hopSize), windows, region.firstFrame, params, *set,
                       harmonic.Hook(*set)))
    return false;
  harmonic.Finish(info);
  // Without the harmonic stage, whose partials are made apart from the
  // tracking, the analysis leaves every partial's statistics up to date.
  FinishSet(*set, true, 1024, !harmonic.On());
  PrintStatistics(*set, nullptr);
  out.set = std::move(set);
  out.sampleRate = sampleRate;
  out.hopSize = static_cast<unsigned>(sizes.hopSize);
  out.frameCount = FrameCount(region, sizes.hopSize);
  out.fundamental = harmonic.Fundamental();
  return true;
}

namespace {

struct PVOCSizes {
  int fftSize = 0, windowSize = 0, hopSize = 0;
  unsigned frameCount = 0;
};

// The sizes of a phase-vocoder run on input, from the map. False, with the
// error shown, for a hop size below 1 or a grid too large to hold.
bool PVOCSizesFor(const wxString& path, const ZTPropertyMap& params, const RunInput& input, PVOCSizes& sizes) {
  const SF_INFO& sfInfo = input.info;
  const AnalysisRegion& region = input.region;
  float window = kDefaultPVOCWindowSize;
  GetPropertyValue(params, zt_analysis_keys::kPVOCWindowSize, window);
  ComputePVOCParams(window, static_cast<float>(sfInfo.samplerate), sizes.fftSize, sizes.windowSize,
                    sizes.hopSize);
  double hop = sizes.hopSize;
  if (GetPropertyValue(params, zt_analysis_keys::kPVOCHopSize, hop)) {
    if (!(hop >= 1.0) || hop > std::numeric_limits<int>::max()) {
      ShowRunError(path, wxString::Format("The hop size must be at least 1 sample (it is %g).", hop));
      return false;
    }
    sizes.hopSize = static_cast<int>(hop);
  }
  sizes.frameCount = (region.endFrame - region.firstFrame) / static_cast<unsigned>(sizes.hopSize) + 1;
  // Every bin keeps every frame: refuse what cannot fit rather than fail
  // halfway through the allocation.
  const double bytes = 16.0 * sizes.frameCount * (sizes.fftSize / 2 + 1);
  if (bytes > kMaxPVOCBytes) {
    ShowRunError(path,
                 wxString::Format("The analysis would need %.1f GB for its partials; use a larger hop size.",
                                  bytes / 1073741824.0));
    return false;
  }
  return true;
}

bool AnalyzePVOCInto(const RunInput& input, const PVOCSizes& sizes, ZTGridFrameSink& sink) {
  return AnalyzePVOC(sizes.fftSize, sizes.windowSize, sizes.hopSize, input.info.samplerate, sizes.frameCount,
                     input.file.get(), input.info.channels, input.region.channel,
                     static_cast<int>(input.region.firstFrame), static_cast<int>(input.region.endFrame), sink);
}

void LogPVOCStatistics(long partials, long points, int elements) {
  const wxString rule(wxT('='), 30);
  wxLogMessage("%s", rule);
  wxLogMessage("Total partials: %d    Total points %d", static_cast<int>(partials), static_cast<int>(points));
  wxLogMessage("Elements per point %d", elements);
  wxLogMessage("Required storage %f MB", ((partials * 23.0 + points * double(elements)) * 4.0 + 68.0) / 1048576.0);
  wxLogMessage("%s", rule);
}

void FillPVOCOutput(const RunInput& input, const PVOCSizes& sizes, ZTAnalysisOutput& out) {
  out.sampleRate = static_cast<unsigned>(input.info.samplerate);
  out.hopSize = static_cast<unsigned>(sizes.hopSize);
  out.frameCount = sizes.frameCount;
}

} // namespace

bool RunPVOCAnalysis(const wxString& path, const ZTPropertyMap& params, ZTAnalysisOutput& out) {
  out.set.reset();
  RunInput input;
  PVOCSizes sizes;
  if (!OpenRunInput(path, params, input) || !PVOCSizesFor(path, params, input, sizes)) return false;
  auto set = std::make_unique<ZT_ParSet>();
  {
    ZTGridSetBuilder builder(*set);
    if (!AnalyzePVOCInto(input, sizes, builder)) return false;
  }
  FinishSet(*set, false, set->count);
  long points = 0;
  for (int i = 0; i < set->count; ++i) points += set->Partial(i)->count;
  LogPVOCStatistics(set->count, points, set->count > 0 ? set->Partial(0)->GetDataTypeCount() : 0);
  out.set = std::move(set);
  FillPVOCOutput(input, sizes, out);
  return true;
}

bool RunPVOCAnalysis(const wxString& path, const ZTPropertyMap& params, ZTGridFrameSink& sink,
                     ZTAnalysisOutput& out) {
  out.set.reset();
  RunInput input;
  PVOCSizes sizes;
  if (!OpenRunInput(path, params, input) || !PVOCSizesFor(path, params, input, sizes)) return false;
  if (!AnalyzePVOCInto(input, sizes, sink)) return false;
  const long partials = sizes.fftSize / 2 + 1;
  LogPVOCStatistics(partials, partials * static_cast<long>(sizes.frameCount), 4);
  FillPVOCOutput(input, sizes, out);
  return true;
}
