#include "analysis/HarmonicTracker.h"

#include "model/PartialSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kValuesPerPoint = 4;
// A harmonic missing from more frames than this in a row falls silent
// there: breakpoints of amplitude 0 close and reopen the gap, rather than
// the synthesis gliding across it.
constexpr int kLongestBridgedGap = 3;
// A peak stands out as a harmonic when its power is this many times the
// mean power of the other peaks within half a fundamental of it, and this
// many times the frame's noise floor.
constexpr double kStandOutPower = 4.0; // 6 dB
// A harmonic partial is kept when its peak stood out in at least this
// share of the frames it has breakpoints in, and in this many frames:
// noise always offers some peak near a harmonic, but seldom one that
// stands out, and never frame after frame.
constexpr double kLeastStandOutShare = 0.65;
constexpr int kLeastStandOutFrames = 3;

// The analysis resolution per Hz of the low fundamentals.
constexpr double kResolutionPerFundamental = 0.68;

} // namespace

struct ZTHarmonicTracker::Harmonic {
  std::unique_ptr<ZT_Par> partial;
  int lastFrame = -1;   // frame of the last breakpoint from a peak
  double lastTime = 0.0;
  float lastFrequency = 0.0f, lastPhase = 0.0f;
  int framesWithPeak = 0;
  int framesStandingOut = 0;
};

wxString HarmonicSettingsProblem(const ZTFundamentalSettings& fundamental, const ZTHarmonicSettings& harmonic,
                                 double sampleRate) {
  const wxString problem = FundamentalSettingsProblem(fundamental, sampleRate);
  if (!problem.empty()) return problem;
  if (!std::isfinite(harmonic.toleranceCents) || !(harmonic.toleranceCents > 0.0) || harmonic.toleranceCents > 600.0)
    return "The harmonic tolerance must be above 0 and at most 600 cents.";
  return wxString();
}

float HarmonicResolution(const ZTFundamentalTrack& fundamental) {
  std::vector<double> voiced;
  for (const ZTFundamentalFrame& frame : fundamental.frames)
    if (frame.Voiced()) voiced.push_back(frame.frequency);
  if (voiced.empty()) return 0.0f;
  const size_t tenth = voiced.size() / 10;
  std::nth_element(voiced.begin(), voiced.begin() + static_cast<long>(tenth), voiced.end());
  return static_cast<float>(kResolutionPerFundamental * voiced[tenth]);
}

ZTHarmonicTracker::ZTHarmonicTracker(const ZTHarmonicSettings& settings, const ZTFundamentalTrack& fundamental,
                                     ZT_ParSet& set)
    : settings_(settings), fundamental_(fundamental), set_(set) {}

ZTHarmonicTracker::~ZTHarmonicTracker() = default;

void ZTHarmonicTracker::ProcessFrame(int k, double frameTime, std::vector<MagPeak>& peaks) {
  const double f0 = fundamental_.FrequencyAt(frameTime);
  if (!(f0 > 0.0)) {
    if (inStretch_) EndStretch();
    if (!settings_.keepInharmonic) peaks.clear();
    return;
  }
  inStretch_ = true;
  const double nyquist = 0.5 * settings_.sampleRate;
  const int highest = std::min(kMaxHarmonicNumber, static_cast<int>(nyquist / f0));
  if (static_cast<int>(harmonics_.size()) <= highest) harmonics_.resize(static_cast<size_t>(highest) + 1);
  used_.assign(peaks.size(), 0);
  const double ratio = std::exp2(settings_.toleranceCents / 1200.0);

  // The frame's noise floor: the median power of the peaks that lie off
  // the harmonics (more than a quarter of the fundamental from any).
  floor_.clear();
  for (const MagPeak& peak : peaks) {
    const double x = peak.frequency / f0;
    if (std::fabs(x - std::round(x)) > 0.25) floor_.push_back(peak.amplitude * peak.amplitude);
  }
  double floorPower = 0.0;
  if (!floor_.empty()) {
    std::nth_element(floor_.begin(), floor_.begin() + static_cast<long>(floor_.size() / 2), floor_.end());
    floorPower = floor_[floor_.size() / 2];
  }

  // The fundamental of this frame, refined by the harmonics found so far
  // (amplitude-weighted), so that the higher ones follow what the track
  // smoothed away.
  double sumAmpFreq = 0.0, sumAmpHarmonic = 0.0;
  double frameF0 = f0;
  const auto firstAtOrAbove = [&](double f) {
    return static_cast<size_t>(std::lower_bound(peaks.begin(), peaks.end(), static_cast<float>(f), FreqComp()) -
                               peaks.begin());
  };
  for (int h = 1; h <= highest; ++h) {
    const double target = h * frameF0;
    if (target >= nyquist) break;
    // The strongest free peak within the tolerance.
    size_t best = peaks.size();
    for (size_t i = firstAtOrAbove(target / ratio); i < peaks.size() && peaks[i].frequency <= target * ratio; ++i)
      if (!used_[i] && (best == peaks.size() || peaks[i].amplitude > peaks[best].amplitude)) best = i;
    if (best == peaks.size()) continue;
    const MagPeak& peak = peaks[best];
    // Does it stand out among the peaks within half a fundamental?
    double others = 0.0;
    int otherCount = 0;
    for (size_t i = firstAtOrAbove(target - 0.5 * frameF0);
         i < peaks.size() && peaks[i].frequency < target + 0.5 * frameF0; ++i) {
      if (i == best) continue;
      // A neighbour that stands out of the floor itself is a sinusoid of
      // its own, not the noise this peak must stand out from.
      const double power = static_cast<double>(peaks[i].amplitude) * peaks[i].amplitude;
      if (floorPower > 0.0 && power >= kStandOutPower * floorPower) continue;
      others += power;
      ++otherCount;
    }
    const double power = static_cast<double>(peak.amplitude) * peak.amplitude;
    const double around = otherCount > 0 ? std::max(others / otherCount, floorPower) : floorPower;
    const bool standsOut = power >= kStandOutPower * around;
    used_[best] = 1;

    Harmonic& harmonic = harmonics_[static_cast<size_t>(h)];
    if (!harmonic.partial) {
      if (!standsOut) continue; // noise does not start a harmonic
      harmonic = Harmonic();
      harmonic.partial = std::make_unique<ZT_Par>(kValuesPerPoint, 16);
      harmonic.partial->harmonic = h;
    }
    ZT_Par& partial = *harmonic.partial;
    if (harmonic.lastFrame >= 0 && k - harmonic.lastFrame > kLongestBridgedGap) {
      // Silent across the gap: zero amplitude a frame after the last
      // breakpoint and a frame before this one, on the harmonic, with the
      // phase running on at that frequency.
      const double hop = (frameTime - harmonic.lastTime) / (k - harmonic.lastFrame);
      const double endTime = harmonic.lastTime + hop, startTime = peak.time - hop;
      const float endPhase = wrap_phase(static_cast<float>(
          harmonic.lastPhase + kTwoPiFloat * harmonic.lastFrequency * (endTime - harmonic.lastTime)));
      const float startPhase =
          wrap_phase(static_cast<float>(peak.phase - kTwoPiFloat * peak.frequency * hop));
      const float end[kValuesPerPoint] = {static_cast<float>(endTime), harmonic.lastFrequency, 0.0f, endPhase};
      const float start[kValuesPerPoint] = {static_cast<float>(startTime), peak.frequency, 0.0f, startPhase};
      partial.AppendElem(end, kValuesPerPoint);
      if (startTime > endTime) partial.AppendElem(start, kValuesPerPoint);
    }
    const float row[kValuesPerPoint] = {peak.time, peak.frequency, peak.amplitude, peak.phase};
    partial.AppendElem(row, kValuesPerPoint);
    harmonic.lastFrame = k;
    harmonic.lastTime = peak.time;
    harmonic.lastFrequency = peak.frequency;
    harmonic.lastPhase = peak.phase;
    ++harmonic.framesWithPeak;
    if (standsOut) {
      ++harmonic.framesStandingOut;
      sumAmpFreq += static_cast<double>(peak.amplitude) * peak.frequency;
      sumAmpHarmonic += static_cast<double>(peak.amplitude) * h;
      const double refined = sumAmpFreq / sumAmpHarmonic;
      // The track is trusted to a percent; the peaks only fine-tune it.
      if (std::fabs(refined / f0 - 1.0) < 0.01) frameF0 = refined;
    }
  }

  if (!settings_.keepInharmonic) {
    peaks.clear();
    return;
  }
  size_t kept = 0;
  for (size_t i = 0; i < peaks.size(); ++i)
    if (!used_[i]) peaks[kept++] = peaks[i];
  peaks.resize(kept);
}

void ZTHarmonicTracker::EndStretch() {
  inStretch_ = false;
  for (Harmonic& harmonic : harmonics_) {
    if (!harmonic.partial) continue;
    const bool real = harmonic.framesStandingOut >= kLeastStandOutFrames &&
                      harmonic.framesStandingOut >= kLeastStandOutShare * harmonic.framesWithPeak;
    if (real) {
      harmonic.partial->UpdateStats();
      set_.AppendElem(harmonic.partial.release());
    }
    harmonic = Harmonic();
  }
}

void ZTHarmonicTracker::Finish() {
  if (inStretch_) EndStretch();
}
