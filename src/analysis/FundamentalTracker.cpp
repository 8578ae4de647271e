#include "analysis/FundamentalTracker.h"

#include "analysis/AnalysisParams.h"
#include "analysis/WindowReader.h"
#include "dsp/FFT.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "soundfile/SoundInput.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Candidates kept per frame for the smoothing pass.
constexpr int kCandidatesPerFrame = 6;
// Dips of the normalized difference above this are not candidates at all.
constexpr double kCandidateCeiling = 0.6;
// Cost of a jump of one octave between neighbouring voiced frames, and of
// a change between voiced and unvoiced.
constexpr double kOctaveJumpCost = 3.0;
constexpr double kVoicingChangeCost = 0.4;
// A candidate whose period is a multiple of a shorter candidate's almost
// as deep is a subharmonic: this much is added to its cost.
constexpr double kSubharmonicCost = 0.25;
// Voiced runs shorter than this many frames are taken as unvoiced, and
// unvoiced gaps shorter than this between voiced frames of near
// fundamentals are bridged.
constexpr int kShortestRun = 4;
// The spectral check of a candidate: peaks within this many cents of a
// harmonic count as harmonic; a candidate explaining less than the minimum
// share of the peaks' power is no fundamental. Peaks more than the range
// under the strongest are left out.
constexpr double kHarmonicityCents = 15.0;
constexpr double kMinHarmonicity = 0.6;
constexpr double kPeakRangeDb = 35.0;
// Frames this far under the loudest frame are silent.
constexpr double kQuietBelowLoudestDb = 50.0;

struct Candidate {
  double period = 0.0;      // samples, refined
  double depth = 1.0;       // normalized difference at the period
  double harmonicity = 1.0; // share of the spectral peaks' power on its harmonics
};

struct FrameCandidates {
  Candidate c[kCandidatesPerFrame];
  int count = 0;
  double levelDb = -400.0;
};

// The cumulative mean normalized difference of one frame, through the FFT:
// d(t) = e0 + e(t) - 2 r(t), with r the correlation of the first integration
// window with the buffer and e(t) the energy of the window moved by t.
class DifferenceFunction {
public:
  DifferenceFunction(int window, int maxLag) : window_(window), maxLag_(maxLag) {
    int n = 2;
    while (n < window + maxLag + 1) n *= 2;
    // The correlation reaches lag maxLag from samples below window: within
    // the buffer, so the circular correlation of size n >= buffer never wraps.
    fft_ = std::make_unique<ZTFFT>(n);
    re_.resize(static_cast<size_t>(n));
    im_.resize(static_cast<size_t>(n));
    normalized_.resize(static_cast<size_t>(maxLag) + 2);
  }
  bool Ready() const { return fft_->Ready(); }
  int BufferLength() const { return window_ + maxLag_; }

  // buffer: BufferLength() samples. Fills Normalized() for lags 0..maxLag+1
  // and returns the frame's RMS level in dB.
  double Compute(const float* buffer) {
    const int n = fft_->Size();
    const int length = BufferLength();
    // Real part: the integration window; imaginary part: the whole buffer.
    std::fill(re_.begin(), re_.end(), 0.0f);
    std::fill(im_.begin(), im_.end(), 0.0f);
    for (int j = 0; j < window_; ++j) re_[static_cast<size_t>(j)] = buffer[j];
    for (int j = 0; j < length; ++j) im_[static_cast<size_t>(j)] = buffer[j];
    fft_->DFT(re_.data(), im_.data());
    // A = FFT(window), B = FFT(buffer) from the packed transform; the
    // correlation r(t) = sum a_j b_(j+t) is the inverse of conj(A) B.
    std::vector<float>& outRe = scratchRe_;
    std::vector<float>& outIm = scratchIm_;
    outRe.assign(static_cast<size_t>(n), 0.0f);
    outIm.assign(static_cast<size_t>(n), 0.0f);
    for (int k = 0; k < n; ++k) {
      const int m = (n - k) & (n - 1);
      const double zr = re_[static_cast<size_t>(k)], zi = im_[static_cast<size_t>(k)];
      const double wr = re_[static_cast<size_t>(m)], wi = -im_[static_cast<size_t>(m)]; // conj Z[n-k]
      const double ar = 0.5 * (zr + wr), ai = 0.5 * (zi + wi);
      // B = (Z - conj Z[n-k]) / 2i
      const double dr = 0.5 * (zr - wr), di = 0.5 * (zi - wi);
      const double br = di, bi = -dr;
      // conj(A) * B
      outRe[static_cast<size_t>(k)] = static_cast<float>(ar * br + ai * bi);
      outIm[static_cast<size_t>(k)] = static_cast<float>(ar * bi - ai * br);
    }
    fft_->IDFT(outRe.data(), outIm.data());
    const double scale = 1.0 / n;

    double energy0 = 0.0;
    for (int j = 0; j < window_; ++j) energy0 += static_cast<double>(buffer[j]) * buffer[j];
    double energy = energy0;
    double sum = 0.0;
    normalized_[0] = 1.0;
    for (int t = 1; t <= maxLag_; ++t) {
      // Window moved by t: drop sample t-1, add sample t+window-1.
      energy += static_cast<double>(buffer[t + window_ - 1]) * buffer[t + window_ - 1] -
                static_cast<double>(buffer[t - 1]) * buffer[t - 1];
      const double d = std::max(0.0, energy0 + energy - 2.0 * outRe[static_cast<size_t>(t)] * scale);
      sum += d;
      normalized_[static_cast<size_t>(t)] = sum > 0.0 ? d * t / sum : 1.0;
    }
    normalized_[static_cast<size_t>(maxLag_) + 1] = 1.0;
    const double meanSquare = energy0 / std::max(1, window_);
    return meanSquare > 0.0 ? 10.0 * std::log10(meanSquare) + 3.0103 : -400.0; // dB of a full-scale sine = 0
  }
  const std::vector<double>& Normalized() const { return normalized_; }

private:
  int window_, maxLag_;
  std::unique_ptr<ZTFFT> fft_;
  std::vector<float> re_, im_, scratchRe_, scratchIm_;
  std::vector<double> normalized_;
};


// How harmonic a frame is for a candidate period: a Hann window of four
// periods around the frame's centre, its spectral peaks (parabolic on the
// dB spectrum, zero-padded twice), and the share of their power lying
// within kHarmonicityCents of a harmonic of the fundamental that best fits
// them. A chord of unrelated tones may make a deep dip of the difference
// function at some long period (its tones lie near harmonics of it) but
// its tones are off those harmonics by tens of cents.
class HarmonicityCheck {
public:
  explicit HarmonicityCheck(double sampleRate) : sampleRate_(sampleRate) {}

  // The spectral peaks of a Hann window of four periods (of period) around
  // the centre of buffer (length samples), up to highestHz.
  void Prepare(const float* buffer, int length, double period, double highestHz) {
    peaks_.clear();
    int span = static_cast<int>(std::lround(4.0 * period)) | 1;
    span = std::max(65, std::min(span, length));
    int n = 512;
    while (n < 2 * span) n *= 2;
    ZTFFT& fft = FFTOfSize(n);
    if (!fft.Ready()) return;
    re_.assign(static_cast<size_t>(n), 0.0f);
    im_.assign(static_cast<size_t>(n), 0.0f);
    const int first = (length - span) / 2;
    if (static_cast<int>(window_.size()) != span) {
      window_.resize(static_cast<size_t>(span));
      for (int j = 0; j < span; ++j)
        window_[static_cast<size_t>(j)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (j + 0.5) / span));
    }
    for (int j = 0; j < span; ++j) re_[static_cast<size_t>(j)] = buffer[first + j] * window_[static_cast<size_t>(j)];
    fft.DFT(re_.data(), im_.data());
    const double binHz = sampleRate_ / n;
    const int highBin = std::min(n / 2 - 2, static_cast<int>(highestHz / binHz) + 1);
    if (highBin < 3) return;
    power_.resize(static_cast<size_t>(highBin) + 2);
    double strongest = 0.0;
    for (int k = 0; k <= highBin + 1; ++k) {
      const double p = static_cast<double>(re_[static_cast<size_t>(k)]) * re_[static_cast<size_t>(k)] +
                       static_cast<double>(im_[static_cast<size_t>(k)]) * im_[static_cast<size_t>(k)];
      power_[static_cast<size_t>(k)] = p;
      if (k >= 2) strongest = std::max(strongest, p);
    }
    const double floor = strongest * std::pow(10.0, -kPeakRangeDb / 10.0);
    for (int k = 2; k <= highBin; ++k) {
      const double v = power_[static_cast<size_t>(k)];
      if (v < floor || v <= 0.0) continue;
      if (!(v > power_[static_cast<size_t>(k) - 1] && v >= power_[static_cast<size_t>(k) + 1])) continue;
      const double a = std::log(std::max(power_[static_cast<size_t>(k) - 1], 1e-30));
      const double b = std::log(v);
      const double c = std::log(std::max(power_[static_cast<size_t>(k) + 1], 1e-30));
      const double d = a - 2.0 * b + c;
      const double shift = d < 0.0 ? std::max(-0.5, std::min(0.5, 0.5 * (a - c) / d)) : 0.0;
      peaks_.push_back({(k + shift) * binHz, v});
    }
  }

  // The share of the prepared peaks' power (those from half of f0 up to
  // its 30th harmonic) on the harmonics of the fundamental near f0 that
  // fits them best.
  double Measure(double f0) const {
    const double low = 0.5 * f0, high = 30.5 * f0;
    // The fundamental that fits the peaks near its harmonics best, within
    // a percent of the candidate's: a power-weighted mean of ln(f / h).
    double weighted = 0.0, weights = 0.0;
    for (const auto& p : peaks_) {
      if (p.first < low || p.first > high) continue;
      const double h = std::round(p.first / f0);
      if (h < 1.0) continue;
      const double cents = 1200.0 * std::log2(p.first / (h * f0));
      if (std::fabs(cents) > 3.0 * kHarmonicityCents) continue;
      weighted += p.second * std::log(p.first / h);
      weights += p.second;
    }
    double fit = weights > 0.0 ? std::exp(weighted / weights) : f0;
    if (std::fabs(std::log(fit / f0)) > 0.01) fit = f0;
    double on = 0.0, all = 0.0;
    for (const auto& p : peaks_) {
      if (p.first < low || p.first > high) continue;
      all += p.second;
      const double h = std::round(p.first / fit);
      if (h < 1.0) continue;
      if (std::fabs(1200.0 * std::log2(p.first / (h * fit))) <= kHarmonicityCents) on += p.second;
    }
    return all > 0.0 ? on / all : 0.0;
  }

private:
  ZTFFT& FFTOfSize(int n) {
    for (auto& f : ffts_)
      if (f->Size() == n) return *f;
    ffts_.push_back(std::make_unique<ZTFFT>(n));
    return *ffts_.back();
  }
  double sampleRate_;
  std::vector<std::unique_ptr<ZTFFT>> ffts_;
  std::vector<float> re_, im_, window_;
  std::vector<double> power_;
  std::vector<std::pair<double, double>> peaks_; // frequency, power
};

// The local minima of the normalized difference within [minLag, maxLag],
// refined by a parabola through the three values around each, deepest
// kept.
void FindCandidates(const std::vector<double>& dn, int minLag, int maxLag, FrameCandidates& out) {
  out.count = 0;
  std::vector<Candidate> all;
  for (int t = std::max(2, minLag); t <= maxLag; ++t) {
    const double v = dn[static_cast<size_t>(t)];
    if (v > kCandidateCeiling) continue;
    if (!(v <= dn[static_cast<size_t>(t) - 1] && v < dn[static_cast<size_t>(t) + 1])) continue;
    const double a = dn[static_cast<size_t>(t) - 1], b = v, c = dn[static_cast<size_t>(t) + 1];
    const double denominator = a - 2.0 * b + c;
    double shift = denominator > 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    shift = std::max(-0.5, std::min(0.5, shift));
    const double depth = std::max(0.0, b - 0.25 * (a - c) * shift);
    all.push_back({t + shift, depth});
  }
  std::sort(all.begin(), all.end(), [](const Candidate& x, const Candidate& y) { return x.depth < y.depth; });
  for (const Candidate& c : all) {
    if (out.count == kCandidatesPerFrame) break;
    out.c[out.count++] = c;
  }
}

// The candidates' own costs: the depth, and more for a subharmonic of a
// shorter candidate nearly as deep (the difference function dips at every
// multiple of the period).
double CandidateCost(const FrameCandidates& frame, int i) {
  const Candidate& c = frame.c[i];
  if (c.harmonicity < kMinHarmonicity) return std::numeric_limits<double>::infinity();
  double cost = c.depth + 0.5 * (1.0 - c.harmonicity);
  for (int j = 0; j < frame.count; ++j) {
    const Candidate& shorter = frame.c[j];
    if (shorter.period >= c.period * 0.95) continue;
    const double ratio = c.period / shorter.period;
    const double nearest = std::round(ratio);
    if (nearest >= 2.0 && std::fabs(ratio - nearest) < 0.03 * nearest && shorter.depth < c.depth + 0.1) {
      cost += kSubharmonicCost;
      break;
    }
  }
  return cost;
}

// The best path through the frames' candidates (or unvoiced), by dynamic
// programming: each frame's state costs its candidate's cost (or the
// unvoiced cost), each step the jump in octaves or the change of voicing.
void ChoosePath(const std::vector<FrameCandidates>& frames, const ZTFundamentalSettings& settings,
                double sampleRate, ZTFundamentalTrack& track) {
  const size_t n = frames.size();
  constexpr int kStates = kCandidatesPerFrame + 1; // last: unvoiced
  constexpr int kUnvoiced = kCandidatesPerFrame;
  double loudest = -400.0;
  for (const FrameCandidates& f : frames) loudest = std::max(loudest, f.levelDb);
  const double quiet = std::max(settings.silenceDb, loudest - kQuietBelowLoudestDb);

  std::vector<double> cost(kStates), next(kStates);
  std::vector<signed char> from(n * kStates, static_cast<signed char>(kUnvoiced));
  auto localCost = [&](size_t i, int s) {
    const FrameCandidates& f = frames[i];
    if (s == kUnvoiced) return f.levelDb < quiet ? 0.0 : settings.voicingThreshold;
    if (s >= f.count || f.levelDb < quiet) return std::numeric_limits<double>::infinity();
    return CandidateCost(f, s);
  };
  for (int s = 0; s < kStates; ++s) cost[static_cast<size_t>(s)] = localCost(0, s);
  for (size_t i = 1; i < n; ++i) {
    const FrameCandidates& prev = frames[i - 1];
    const FrameCandidates& cur = frames[i];
    for (int s = 0; s < kStates; ++s) {
      const double own = localCost(i, s);
      if (!std::isfinite(own)) {
        next[static_cast<size_t>(s)] = own;
        continue;
      }
      double best = std::numeric_limits<double>::infinity();
      int bestFrom = kUnvoiced;
      for (int p = 0; p < kStates; ++p) {
        const double before = cost[static_cast<size_t>(p)];
        if (!std::isfinite(before)) continue;
        double step = 0.0;
        if ((p == kUnvoiced) != (s == kUnvoiced))
          step = kVoicingChangeCost;
        else if (s != kUnvoiced)
          step = kOctaveJumpCost * std::fabs(std::log2(cur.c[s].period / prev.c[p].period));
        if (before + step < best) {
          best = before + step;
          bestFrom = p;
        }
      }
      next[static_cast<size_t>(s)] = best + own;
      from[i * kStates + static_cast<size_t>(s)] = static_cast<signed char>(bestFrom);
    }
    cost.swap(next);
  }

  track.frames.assign(n, ZTFundamentalFrame());
  int state = kUnvoiced;
  double best = std::numeric_limits<double>::infinity();
  for (int s = 0; s < kStates; ++s)
    if (n > 0 && cost[static_cast<size_t>(s)] < best) {
      best = cost[static_cast<size_t>(s)];
      state = s;
    }
  for (size_t i = n; i-- > 0;) {
    ZTFundamentalFrame& out = track.frames[i];
    out.time = track.startTime + static_cast<double>(i) * track.hop;
    const FrameCandidates& f = frames[i];
    if (state != kUnvoiced && state < f.count) {
      out.frequency = sampleRate / f.c[state].period;
      out.confidence = std::max(0.0, std::min(1.0, 1.0 - f.c[state].depth));
    } else {
      // How periodic the frame is all the same.
      out.confidence = f.count > 0 ? std::max(0.0, std::min(1.0, 1.0 - f.c[0].depth)) : 0.0;
    }
    if (i > 0) state = from[i * kStates + static_cast<size_t>(state)];
  }

  // Voiced runs too short to be heard as pitched are dropped.
  size_t i = 0;
  while (i < n) {
    if (!track.frames[i].Voiced()) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && track.frames[j].Voiced()) ++j;
    if (j - i < static_cast<size_t>(kShortestRun))
      for (size_t k = i; k < j; ++k) track.frames[k].frequency = 0.0;
    i = j;
  }
}

// An unvoiced gap this short between voiced frames of nearly the same
// fundamental is a stop or a glitch within one sung or spoken stretch: the
// fundamental is interpolated across it, so that the stretch and its
// harmonics stay one.
constexpr double kLongestBridgedGap = 0.04;      // s
constexpr double kLargestBridgedStep = 0.25;     // octaves

void BridgeShortGaps(ZTFundamentalTrack& track) {
  const size_t n = track.frames.size();
  const size_t longest = static_cast<size_t>(std::floor(kLongestBridgedGap / track.hop + 1e-9));
  size_t i = 0;
  while (i < n && !track.frames[i].Voiced()) ++i;
  while (i < n) {
    size_t gap = i;
    while (gap < n && track.frames[gap].Voiced()) ++gap; // first unvoiced after a voiced run
    size_t next = gap;
    while (next < n && !track.frames[next].Voiced()) ++next;
    if (next >= n) break;
    const double before = track.frames[gap - 1].frequency, after = track.frames[next].frequency;
    if (next - gap <= longest && std::fabs(std::log2(after / before)) <= kLargestBridgedStep) {
      for (size_t k = gap; k < next; ++k) {
        const double w = static_cast<double>(k - gap + 1) / static_cast<double>(next - gap + 1);
        track.frames[k].frequency = std::exp(std::log(before) + w * (std::log(after) - std::log(before)));
      }
    }
    i = next;
  }
}

// Samples a frame's buffer holds for a longest lag of maxLag.
int FillLength(int maxLag) { return 4 * maxLag + 1; }

// The chosen frequencies were measured at offset(period) seconds from their
// frames' times; each voiced run is interpolated (in log frequency) back
// onto the frames' own times.
void CentreMeasurements(ZTFundamentalTrack& track, const std::function<double(double)>& offset,
                        double sampleRate) {
  const size_t n = track.frames.size();
  std::vector<double> at, logF;
  size_t i = 0;
  while (i < n) {
    if (!track.frames[i].Voiced()) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < n && track.frames[end].Voiced()) ++end;
    at.clear();
    logF.clear();
    for (size_t k = i; k < end; ++k) {
      const double f = track.frames[k].frequency;
      at.push_back(track.frames[k].time + offset(sampleRate / f));
      logF.push_back(std::log(f));
    }
    size_t j = 0;
    for (size_t k = i; k < end; ++k) {
      const double t = track.frames[k].time;
      while (j + 1 < at.size() && at[j + 1] <= t) ++j;
      // Between two measurements, or beyond the run's last (first) one
      // along the line through the last (first) two: a run ends where its
      // frames stop, not where its measurements do.
      size_t lo = j;
      if (lo + 1 >= at.size() && lo > 0) --lo;
      double value = logF[lo];
      if (lo + 1 < at.size() && at[lo + 1] > at[lo]) {
        const double slope = (logF[lo + 1] - logF[lo]) / (at[lo + 1] - at[lo]);
        value += slope * (t - at[lo]);
      }
      track.frames[k].frequency = std::exp(value);
    }
    i = end;
  }
}

// Frames of hop seconds from 0 to duration, each centred on its time.
bool TrackFrames(size_t frameCount, double sampleRate, const ZTFundamentalSettings& settings,
                 const std::function<bool(size_t frame, long long centre, float* buffer, int length)>& fill,
                 ZTFundamentalTrack& track, const ZTFundamentalProgress& progress = {}) {
  const int minLag = std::max(2, static_cast<int>(std::floor(sampleRate / settings.fmaxHz)));
  const int maxLag = std::max(minLag + 2, static_cast<int>(std::ceil(sampleRate / settings.fminHz)));
  // The integration window spans the longest period, so that the lowest
  // fundamental is measured over a whole period.
  DifferenceFunction difference(maxLag, maxLag + 1);
  if (!difference.Ready()) {
    wxLogError("FFT setup failed");
    return false;
  }
  // The fill buffer holds four longest periods around the frame's centre
  // for the spectral check; the difference function reads its middle.
  const int length = FillLength(maxLag);
  const int differenceStart = maxLag;
  std::vector<float> buffer(static_cast<size_t>(length));
  std::vector<FrameCandidates> frames(frameCount);
  HarmonicityCheck harmonicity(sampleRate);
  track.startTime = 0.0;
  track.hop = settings.hopSeconds;
  // No sound, no frames: the path search needs at least one.
  if (frameCount == 0) return true;
  for (size_t i = 0; i < frameCount; ++i) {
    if (progress ? !progress(static_cast<double>(i) / static_cast<double>(frameCount))
                 : !SetReadProgress(static_cast<double>(i), static_cast<double>(frameCount)))
      return false;
    const long long centre = std::llround(static_cast<double>(i) * settings.hopSeconds * sampleRate);
    if (!fill(i, centre, buffer.data(), length)) return false;
    FrameCandidates& frame = frames[i];
    frame.levelDb = difference.Compute(buffer.data() + differenceStart);
    FindCandidates(difference.Normalized(), minLag, maxLag, frame);
    // One spectrum per frame, of four periods of the shortest candidate
    // nearly as deep as the deepest (the one the difference function
    // itself would choose); every candidate is weighed on it.
    if (frame.count > 0 && frame.levelDb >= settings.silenceDb) {
      double period = frame.c[0].period;
      for (int c = 1; c < frame.count; ++c)
        if (frame.c[c].depth < frame.c[0].depth + 0.1) period = std::min(period, frame.c[c].period);
      harmonicity.Prepare(buffer.data(), length, period, std::min(0.45 * sampleRate, 31.0 * sampleRate / minLag));
      for (int c = 0; c < frame.count; ++c) frame.c[c].harmonicity = harmonicity.Measure(sampleRate / frame.c[c].period);
    } else {
      for (int c = 0; c < frame.count; ++c) frame.c[c].harmonicity = 0.0;
    }
  }
  ChoosePath(frames, settings, sampleRate, track);
  BridgeShortGaps(track);
  // The difference function measures lag t over the samples from the
  // buffer's start to its integration window's end plus t: the middle of
  // that lies (t - maxLag - 1) / 2 samples from the frame's centre.
  CentreMeasurements(track, [&](double period) { return (period - maxLag - 1.0) / (2.0 * sampleRate); },
                     sampleRate);
  return true;
}

size_t FrameCountFor(size_t samples, double sampleRate, double hop) {
  if (samples == 0) return 0;
  const double duration = static_cast<double>(samples) / sampleRate;
  return static_cast<size_t>(std::floor(duration / hop)) + 1;
}

} // namespace

namespace {
bool TrackSamples(const float* samples, std::size_t count, double sampleRate,
                  const ZTFundamentalSettings& settings, ZTFundamentalTrack& track,
                  const ZTFundamentalProgress& progress);
} // namespace

wxString FundamentalSettingsProblem(const ZTFundamentalSettings& s, double sampleRate) {
  if (!std::isfinite(s.fminHz) || !std::isfinite(s.fmaxHz) || !(s.fminHz > 0.0) || !(s.fmaxHz > s.fminHz))
    return "The fundamental range must be two frequencies above 0 Hz, the lowest first.";
  if (s.fminHz < 20.0) return "The lowest fundamental must be at least 20 Hz.";
  if (sampleRate > 0.0 && s.fmaxHz >= sampleRate / 4.0)
    return wxString::Format("The highest fundamental must be below %g Hz (a quarter of the sample rate).",
                            sampleRate / 4.0);
  if (!(s.hopSeconds > 0.0) || !std::isfinite(s.hopSeconds)) return "The frame spacing must be above 0 s.";
  // Frames closer than a sample would only repeat each other, and a spacing
  // near zero would ask for more frames than memory holds.
  if (sampleRate > 0.0 && s.hopSeconds < 1.0 / sampleRate)
    return wxString::Format("The frame spacing must be at least one sample (%g s).", 1.0 / sampleRate);
  return wxString();
}

bool TrackFundamental(const float* samples, std::size_t count, double sampleRate,
                      const ZTFundamentalSettings& settings, ZTFundamentalTrack& track) {
  // An empty progress makes the frames report through SetReadProgress.
  return TrackSamples(samples, count, sampleRate, settings, track, ZTFundamentalProgress());
}

bool TrackFundamental(const float* samples, std::size_t count, double sampleRate,
                      const ZTFundamentalSettings& settings, ZTFundamentalTrack& track,
                      const ZTFundamentalProgress& progress) {
  if (progress) return TrackSamples(samples, count, sampleRate, settings, track, progress);
  return TrackSamples(samples, count, sampleRate, settings, track, [](double) { return true; });
}

namespace {

bool TrackSamples(const float* samples, std::size_t count, double sampleRate,
                  const ZTFundamentalSettings& settings, ZTFundamentalTrack& track,
                  const ZTFundamentalProgress& progress) {
  track = ZTFundamentalTrack();
  if (!(sampleRate > 0.0) || !FundamentalSettingsProblem(settings, sampleRate).empty()) return false;
  const size_t frames = FrameCountFor(count, sampleRate, settings.hopSeconds);
  return TrackFrames(
      frames, sampleRate, settings,
      [&](size_t, long long centre, float* buffer, int length) {
        const long long first = centre - length / 2;
        for (int j = 0; j < length; ++j) {
          const long long at = first + j;
          buffer[j] = at >= 0 && at < static_cast<long long>(count) ? samples[at] : 0.0f;
        }
        return true;
      },
      track, progress);
}

} // namespace

bool TrackSoundFundamental(const wxString& path, const ZTPropertyMap& params,
                           const ZTFundamentalSettings& settings, ZTFundamentalTrack& track,
                           unsigned& sampleRate) {
  namespace keys = zt_analysis_keys;
  track = ZTFundamentalTrack();
  sampleRate = 0;
  const wxString name = wxFileName(path).GetFullName();
  auto fail = [&](const wxString& reason) {
    ShowErrorDialog(wxString::Format("Error tracking the fundamental of \"%s\"", name), reason);
    return false;
  };
  SF_INFO info;
  ZTSoundFilePtr file = OpenSoundFileForReading(path.fn_str(), info);
  if (!file) return fail("This is not a sound file libsndfile can read.");
  if (info.channels < 1 || info.samplerate < 1) return fail("The file has no channels or no sample rate.");
  const wxString problem = FundamentalSettingsProblem(settings, info.samplerate);
  if (!problem.empty()) return fail(problem);

  const long long fileFrames = std::min<long long>(info.frames, std::numeric_limits<int>::max() / 2);
  long long first = 0, end = fileFrames;
  double start = 0.0, endTime = 0.0, fileEnd = 0.0;
  if (GetPropertyValue(params, keys::kStartTime, start) && start > 0.0)
    first = std::min<long long>(fileFrames, std::llround(start * info.samplerate));
  if (GetPropertyValue(params, keys::kEndTime, endTime) && GetPropertyValue(params, keys::kFileEndTime, fileEnd) &&
      fileEnd > endTime)
    end = std::max<long long>(0, std::min<long long>(fileFrames, std::llround(endTime * info.samplerate)));
  if (first > end)
    return fail(wxString::Format("The start time (%.3f s) is after the end time (%.3f s).",
                                 double(first) / info.samplerate, double(end) / info.samplerate));
  long channel = info.channels;
  GetPropertyValue(params, keys::kAnalysisChannel, channel);
  if (channel < 0 || channel > info.channels)
    return fail(wxString::Format("The file has no channel %ld (it has %d).", channel + 1, info.channels));
  if (info.channels == 1) channel = 0;

  sampleRate = static_cast<unsigned>(info.samplerate);
  const int minLag = std::max(2, static_cast<int>(std::floor(info.samplerate / settings.fmaxHz)));
  const int maxLag = std::max(minLag + 2, static_cast<int>(std::ceil(info.samplerate / settings.fminHz)));
  const int length = FillLength(maxLag);
  ZTWindowReader reader(file.get(), static_cast<unsigned>(length), static_cast<int>(channel), info.channels,
                        static_cast<int>(first), static_cast<int>(end));
  const size_t frames = FrameCountFor(static_cast<size_t>(end - first), info.samplerate, settings.hopSeconds);
  // The reader centres a window of odd length on its frame; the difference
  // function's buffer starts at the centre minus half its length, as with
  // samples in memory.
  return TrackFrames(
      frames, info.samplerate, settings,
      [&](size_t, long long centre, float* buffer, int bufferLength) {
        const long long at = first + centre;
        if (at > std::numeric_limits<int>::max()) return false;
        if (!reader.Read(static_cast<int>(at))) return false;
        std::copy(reader.Window(), reader.Window() + std::min(bufferLength, length), buffer);
        return true;
      },
      track);
}
