#include "vamp/PartialsPlugin.h"

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "analysis/FundamentalTracker.h"
#include "analysis/HarmonicTracker.h"
#include "dsp/AnalysisWindow.h"
#include "vamp/PartialFeatures.h"
#include "vamp/QuietHost.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <mutex>

namespace {

// The analysis dialog's parameters, with zolta-cli analyze's names
// (--resolution, --min-amp, --peak-thresh, --reassign) and defaults. Vamp
// needs a finite range for each: the resolution goes up to zolta-cli's
// limit, 20000 Hz, and down to 1 Hz (zolta-cli takes anything above 0, but
// finer ones need windows of minutes and hosts show the range as a dial);
// the thresholds go from -200 dB to full scale. The harmonic mode's
// parameters are zolta-cli analyze --harmonic's (--fmin, --fmax,
// --tolerance): the fundamental's range from the tracker's lowest, 20 Hz,
// to the resolution's highest (the analysis refuses a range that is empty
// or reaches a quarter of the rate), the tolerance from 1 cent to the
// analysis' limit of 600. In the order of ZTPartialsPlugin::Parameter.
struct ParameterSpec {
  const char* identifier;
  const char* name;
  const char* description;
  const char* unit;
  float minimum, maximum, standard;
  bool toggle;
};

const ParameterSpec kParameters[] = {
    {"resolution", "Frequency Resolution",
     "The smallest frequency distance between partials that the analysis separates; the window is four "
     "periods of it long",
     "Hz", 1.0f, 20000.0f, 40.0f, false},
    {"min-amp", "Minimum Amplitude Threshold", "Spectral peaks below this level are ignored", "dB", -200.0f, 0.0f,
     static_cast<float>(kDefaultAmplitudeMinimumDb), false},
    {"peak-thresh", "Amplitude Threshold Under Peak",
     "A partial starts only at a peak less than this far below the strongest peak of its frame (weighted "
     "by frequency)",
     "dB", -200.0f, 0.0f, static_cast<float>(kDefaultAmplitudePeakThreshDb), false},
    {"reassign", "Time Reassignment",
     "Moves each breakpoint to the time the energy of its peak is centred on (transient sharpening)", "", 0.0f,
     1.0f, 0.0f, true},
    {"harmonic", "Harmonic Analysis",
     "Follows the fundamental and keeps the partials that lie on its harmonics, each numbered by its harmonic "
     "(the harmonic partials output); the partials output then gives what this analysis finds",
     "", 0.0f, 1.0f, 0.0f, true},
    {"fmin", "Lowest Fundamental", "The lowest fundamental looked for (the fundamental output and the harmonic "
     "analysis)", "Hz", 20.0f, 20000.0f, static_cast<float>(kDefaultFundamentalMinHz), false},
    {"fmax", "Highest Fundamental", "The highest fundamental looked for; below a quarter of the sample rate",
     "Hz", 20.0f, 20000.0f, static_cast<float>(kDefaultFundamentalMaxHz), false},
    {"tolerance", "Harmonic Tolerance",
     "How far a peak may lie from a harmonic of the fundamental and still belong to it", "cents", 1.0f, 600.0f,
     static_cast<float>(kDefaultHarmonicToleranceCents), false},
};

// libsndfile's limit, and so the most channels zolta-cli analyze mixes.
constexpr size_t kMaxChannels = 1024;
// Any block size works; larger ones mean fewer calls.
constexpr size_t kPreferredBlockSize = 4096;

} // namespace

static_assert(std::size(kParameters) == ZTPartialsPlugin::kParameterCount, "one value per parameter");

ZTPartialsPlugin::ZTPartialsPlugin(float inputSampleRate) : Plugin(inputSampleRate) {
  for (size_t i = 0; i < kParameterCount; ++i) values_[i] = kParameters[i].standard;
}

int ZTPartialsPlugin::ParameterIndex(const std::string& identifier) {
  for (size_t i = 0; i < kParameterCount; ++i)
    if (identifier == kParameters[i].identifier) return static_cast<int>(i);
  return -1;
}

std::string ZTPartialsPlugin::getIdentifier() const { return "zolta-partials"; }
std::string ZTPartialsPlugin::getName() const { return "ZOLTA Partials"; }
std::string ZTPartialsPlugin::getDescription() const {
  return "Sinusoidal partials: a short-time Fourier analysis whose spectral peaks are linked from frame to "
         "frame into partials by linear prediction, the same analysis as ZOLTA's. Each breakpoint gives a "
         "partial's frequency and amplitude at a time.";
}
std::string ZTPartialsPlugin::getMaker() const { return "ZOLTA developers"; }
std::string ZTPartialsPlugin::getCopyright() const { return "Copyright ZOLTA developers"; }
int ZTPartialsPlugin::getPluginVersion() const { return 1; }

Vamp::Plugin::ParameterList ZTPartialsPlugin::getParameterDescriptors() const {
  ParameterList list;
  for (const ParameterSpec& spec : kParameters) {
    ParameterDescriptor d;
    d.identifier = spec.identifier;
    d.name = spec.name;
    d.description = spec.description;
    d.unit = spec.unit;
    d.minValue = spec.minimum;
    d.maxValue = spec.maximum;
    d.defaultValue = spec.standard;
    d.isQuantized = spec.toggle;
    if (spec.toggle) d.quantizeStep = 1.0f;
    list.push_back(d);
  }
  return list;
}

float ZTPartialsPlugin::getParameter(std::string identifier) const {
  const int i = ParameterIndex(identifier);
  return i < 0 ? 0.0f : values_[i];
}

void ZTPartialsPlugin::setParameter(std::string identifier, float value) {
  const int i = ParameterIndex(identifier);
  if (i < 0 || std::isnan(value)) return;
  const ParameterSpec& spec = kParameters[i];
  value = std::clamp(value, spec.minimum, spec.maximum);
  if (spec.toggle) value = value >= 0.5f ? 1.0f : 0.0f;
  values_[i] = value;
}

size_t ZTPartialsPlugin::getPreferredBlockSize() const { return kPreferredBlockSize; }
// The same as the block: nothing is passed twice.
size_t ZTPartialsPlugin::getPreferredStepSize() const { return kPreferredBlockSize; }
size_t ZTPartialsPlugin::getMinChannelCount() const { return 1; }
size_t ZTPartialsPlugin::getMaxChannelCount() const { return kMaxChannels; }

unsigned ZTPartialsPlugin::SampleRate() const {
  const double rate = std::round(static_cast<double>(m_inputSampleRate));
  if (!(rate >= 1.0) || rate > 2147483647.0) return 0;
  return static_cast<unsigned>(rate);
}

ZTFundamentalSettings ZTPartialsPlugin::FundamentalSettings() const {
  ZTFundamentalSettings settings;
  settings.fminHz = values_[kFundamentalMin];
  settings.fmaxHz = values_[kFundamentalMax];
  return settings;
}

ZTHarmonicSettings ZTPartialsPlugin::HarmonicSettings() const {
  ZTHarmonicSettings settings;
  settings.toleranceCents = values_[kTolerance];
  settings.sampleRate = SampleRate();
  return settings;
}

unsigned ZTPartialsPlugin::HopSize() const {
  int fftSize = 0, windowSize = 0, hopSize = 0;
  ComputeWindowSize(values_[kResolution], static_cast<float>(std::max(SampleRate(), 1u)), fftSize, windowSize,
                    hopSize);
  return static_cast<unsigned>(std::max(hopSize, 1));
}

Vamp::Plugin::OutputList ZTPartialsPlugin::getOutputDescriptors() const {
  OutputList list(kOutputCount);

  OutputDescriptor& partials = list[kPartialsOutput];
  partials.identifier = "partials";
  partials.name = "Partials";
  partials.description = "Every breakpoint of every partial: its frequency (Hz) and amplitude (linear, 1 for a "
                         "full-scale sinusoid), lasting until the partial's next breakpoint. The label is the "
                         "partial's number, the same for all its breakpoints.";
  partials.unit = "Hz";
  partials.hasFixedBinCount = true;
  partials.binCount = 2;
  partials.binNames = {"Frequency", "Amplitude"};
  partials.hasKnownExtents = false;
  partials.sampleType = OutputDescriptor::VariableSampleRate;
  partials.sampleRate = 0.0f; // breakpoint times are not on a grid (time reassignment)
  partials.hasDuration = true;

  OutputDescriptor& count = list[kSoundingCountOutput];
  count.identifier = "sounding-count";
  count.name = "Partials Sounding";
  count.description = "How many partials sound at each analysis frame: those whose first breakpoint is not "
                      "after the frame and whose last is not before it.";
  count.unit = "partials";
  count.hasFixedBinCount = true;
  count.binCount = 1;
  count.binNames = {"Partials"};
  count.hasKnownExtents = false;
  count.isQuantized = true;
  count.quantizeStep = 1.0f;
  count.sampleType = OutputDescriptor::FixedSampleRate;
  // One value per analysis hop.
  count.sampleRate = static_cast<float>(static_cast<double>(std::max(SampleRate(), 1u)) / HopSize());
  count.hasDuration = false;

  OutputDescriptor& fundamental = list[kFundamentalOutput];
  fundamental.identifier = "fundamental";
  fundamental.name = "Fundamental";
  fundamental.description = "The fundamental frequency of the sound, one value per frame where the sound is "
                            "voiced (periodic), nothing where it is not: the fundamental the harmonic "
                            "analysis follows.";
  fundamental.unit = "Hz";
  fundamental.hasFixedBinCount = true;
  fundamental.binCount = 1;
  fundamental.binNames = {"Frequency"};
  fundamental.hasKnownExtents = true;
  fundamental.minValue = values_[kFundamentalMin];
  fundamental.maxValue = values_[kFundamentalMax];
  fundamental.sampleType = OutputDescriptor::VariableSampleRate;
  // Frames lie a tracking hop apart; unvoiced ones are left out.
  fundamental.sampleRate = static_cast<float>(1.0 / ZTFundamentalSettings().hopSeconds);
  fundamental.hasDuration = false;

  OutputDescriptor& harmonics = list[kHarmonicPartialsOutput];
  harmonics = partials;
  harmonics.identifier = "harmonic-partials";
  harmonics.name = "Harmonic Partials";
  harmonics.description = "The breakpoints of the partials the harmonic analysis numbered by their harmonic, "
                          "as the partials output gives them, labelled \"harmonic k\" (1 the fundamental, 2 "
                          "the octave above, ...). Empty unless the harmonic analysis is on.";
  return list;
}

bool ZTPartialsPlugin::initialise(size_t channels, size_t stepSize, size_t blockSize) {
  if (channels < getMinChannelCount() || channels > getMaxChannelCount() || blockSize == 0 || stepSize == 0 ||
      SampleRate() == 0)
    return false;
  // Settings the harmonic analysis would refuse are refused here, where
  // the host can say so, rather than giving no features at the end.
  if (HarmonicMode() && !HarmonicSettingsProblem(FundamentalSettings(), HarmonicSettings(), SampleRate()).empty())
    return false;
  channels_ = channels;
  blockSize_ = blockSize;
  sound_.Reset(channels);
  return true;
}

void ZTPartialsPlugin::reset() { sound_.Reset(channels_); }

Vamp::Plugin::FeatureSet ZTPartialsPlugin::process(const float* const* inputBuffers, Vamp::RealTime timestamp) {
  if (channels_ == 0 || !inputBuffers) return FeatureSet();
  try {
    sound_.Add(inputBuffers, blockSize_, Vamp::RealTime::realTime2Frame(timestamp, SampleRate()));
  } catch (const std::exception&) {
    // Out of memory: the sound cannot be kept, so nothing is analysed.
    sound_.Release();
    channels_ = 0;
  }
  return FeatureSet();
}

Vamp::Plugin::FeatureSet ZTPartialsPlugin::getRemainingFeatures() {
  try {
    return Analyse();
  } catch (const std::exception&) {
    // Out of memory or another failure inside the analysis: no features
    // rather than a crash of the host.
    sound_.Release();
    return FeatureSet();
  }
}

Vamp::Plugin::FeatureSet ZTPartialsPlugin::Analyse() {
  FeatureSet result;
  if (channels_ == 0) return result;
  const unsigned rate = SampleRate();

  namespace keys = zt_analysis_keys;
  ZTPropertyMap params;
  params[keys::kFrequencyResolution] = wxVariant(static_cast<double>(values_[kResolution]));
  params[keys::kAmplitudeMinimum] = wxVariant(static_cast<double>(values_[kMinimumAmplitude]));
  params[keys::kAmplitudePeakThresh] = wxVariant(static_cast<double>(values_[kPeakThreshold]));
  params[keys::kTimeReassignment] = wxVariant(values_[kReassignment] >= 0.5f);
  const ZTFundamentalSettings fundamentalSettings = FundamentalSettings();
  params[keys::kHarmonic] = wxVariant(HarmonicMode());
  params[keys::kHarmonicFmin] = wxVariant(fundamentalSettings.fminHz);
  params[keys::kHarmonicFmax] = wxVariant(fundamentalSettings.fmaxHz);
  params[keys::kHarmonicTolerance] = wxVariant(HarmonicSettings().toleranceCents);

  ZTAnalysisOutput out;
  bool analysed = false;
  {
    std::lock_guard<std::mutex> lock(AnalysisMutex());
    PrepareCoreForPlugin();
    wxLogNull quiet; // the host's log is not ours to write to
    analysed = RunSinusoidalAnalysisOfSamples(sound_.Samples(), sound_.SoundFrames(), rate, params, out);
  }
  // The fundamental is the one the harmonic analysis followed. Without the
  // harmonic mode it is not tracked: a host cannot say which outputs it
  // wants, and tracking it would cost a plain analysis half as much again.
  ZTFundamentalTrack fundamental = std::move(out.fundamental);
  const Vamp::RealTime origin = Vamp::RealTime::frame2RealTime(sound_.Origin(), rate);
  sound_.Release();
  if (!analysed || !out.set) return result;

  result[kPartialsOutput] = BreakpointFeatures(*out.set, origin);
  result[kSoundingCountOutput] = SoundingCountFeatures(*out.set, out.frameCount, out.hopSize, rate, origin);
  result[kFundamentalOutput] = FundamentalFeatures(fundamental, origin);
  result[kHarmonicPartialsOutput] = HarmonicBreakpointFeatures(*out.set, origin);
  return result;
}
