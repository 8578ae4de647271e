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
// Frames this far under the loudest frame are silent.
constexpr double kQuietBelowLoudestDb = 50.0;

struct Candidate {
  double period = 0.0; // samples, refined
  double depth = 1.0;  // normalized difference at the period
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
  double cost = c.depth;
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
  const int length = difference.BufferLength();
  std::vector<float> buffer(static_cast<size_t>(length));
  std::vector<FrameCandidates> frames(frameCount);
  track.startTime = 0.0;
  track.hop = settings.hopSeconds;
  for (size_t i = 0; i < frameCount; ++i) {
    if (progress ? !progress(static_cast<double>(i) / static_cast<double>(frameCount))
                 : !SetReadProgress(static_cast<double>(i), static_cast<double>(frameCount)))
      return false;
    const long long centre = std::llround(static_cast<double>(i) * settings.hopSeconds * sampleRate);
    if (!fill(i, centre, buffer.data(), length)) return false;
    frames[i].levelDb = difference.Compute(buffer.data());
    FindCandidates(difference.Normalized(), minLag, maxLag, frames[i]);
  }
  ChoosePath(frames, settings, sampleRate, track);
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
  const int length = 2 * maxLag + 1;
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
