#include "analysis/SpectralPeaks.h"

#include "analysis/Float4.h"
#include "analysis/SpectrumPower.h"

#include <algorithm>
#include <cmath>

float wrap_phase(float v) {
  if (!std::isfinite(v)) return v;
  // Large values (long reassignment offsets at high frequencies) first come
  // near the range in one step, so the loops below run at most twice.
  if (std::fabs(v) > 1000.0f) v = static_cast<float>(std::remainder(static_cast<double>(v), kTwoPiFloat));
  while (v > 3.1415927f) v -= 6.2831855f;
  while (v < -3.1415927f) v += 6.2831855f;
  return v;
}

namespace {

// The dB values are 10*log10(gain^2 * power), a monotonic function of the
// power: comparisons run on the power, and logarithms are taken only for
// the three bins around each peak. (Equal powers are equal in dB too, so
// strict comparisons agree.)
class PeakFinder {
public:
  PeakFinder(const ZTFrameSpectrum& frame, double minimumPower)
      : frame_(frame), s_(frame.bins), bins_(frame.fftSize / 2), gain2_(frame.gain * frame.gain),
        minimumPower_(minimumPower), binHz_(frame.sampleRate / frame.fftSize) {}

  // Whether bin b, 1 <= b <= bins - 2, is a peak.
  bool IsPeak(long b) const {
    const double here = Power(b);
    if (!(here > minimumPower_)) return false;
    const double before = Power(b - 1), after = Power(b + 1);
    if (!(before < here && after < here)) return false;
    // Outside the spectrum dB[-1] = dB[0] - 0.001 and dB[N] = dB[N-1] - 1:
    // both are below their neighbour exactly when that neighbour is > 0.
    const bool leftFalls = b >= 2 ? Power(b - 2) < before : Power(0) > 0.0;
    const bool rightFalls = b + 2 < bins_ ? Power(b + 2) < after : Power(bins_ - 1) > 0.0;
    return leftFalls || rightFalls;
  }

  // Appends the peaks at bins (ascending, each passed by IsPeak). Each
  // step runs over all of them before the next: the peaks do not depend on
  // one another, so the logarithms, divisions and roots of several are
  // under way at once instead of one peak's waiting on the last.
  void Measure(const std::vector<long>& bins, std::vector<MagPeak>& peaks) {
    const size_t n = bins.size();
    levels_.resize(3 * n);
    // Peaks two bins apart share a bin: its level is taken once.
    for (size_t i = 0; i < n; ++i) {
      const long b = bins[i];
      double* const level = &levels_[3 * i];
      level[0] = i > 0 && bins[i - 1] + 2 == b ? levels_[3 * i - 1] : DB(b - 1);
      level[1] = DB(b);
      level[2] = DB(b + 1);
    }
    values_.resize(4 * n);
    for (size_t i = 0; i < n; ++i) {
      const long b = bins[i];
      const double alpha = levels_[3 * i], beta = levels_[3 * i + 1], gamma = levels_[3 * i + 2];
      double delta = 0.5 * (alpha - gamma) / (alpha - 2.0 * beta + gamma);
      // A neighbour of exactly zero power (-inf dB) leaves no parabola.
      if (!std::isfinite(delta)) delta = 0.0;
      const float d4 = static_cast<float>(delta) / 4.0f;
      const float xr = s_[2 * b] - (s_[2 * b - 2] - s_[2 * b + 2]) * d4;
      const float xi = s_[2 * b + 1] - (s_[2 * b - 1] - s_[2 * b + 3]) * d4;
      float* const v = &values_[4 * i];
      v[0] = xr;
      v[1] = xi;
      v[2] = static_cast<float>(std::sqrt(double(xr) * xr + double(xi) * xi) * frame_.gain);
      v[3] = static_cast<float>((static_cast<double>(b) + delta) * binHz_);
    }
    // Each peak is written in place: a whole peak copied from a stack
    // object written field by field waits for those stores first.
    peaks.reserve(peaks.size() + n);
    for (size_t i = 0; i < n; ++i) {
      const float* const v = &values_[4 * i];
      MagPeak& peak = peaks.emplace_back();
      peak.amplitude = v[2];
      peak.frequency = v[3];
      peak.phase = std::atan2(v[1], v[0]);
      peak.time = frame_.frameTime;
      if (frame_.timeBins) {
        // Time offset of the peak's energy from the window centre, in
        // samples.
        const long b = bins[i];
        const float* t = frame_.timeBins;
        const float num = t[2 * b] * s_[2 * b] + t[2 * b + 1] * s_[2 * b + 1];
        const double offset = static_cast<double>(num) / Power(b);
        const double hop = static_cast<double>(frame_.hopSize);
        if (!(offset > -hop && offset < hop)) {
          peaks.pop_back();
          continue;
        }
        const double seconds = offset / frame_.sampleRate;
        peak.time = static_cast<float>(frame_.frameTime + seconds);
        peak.phase = static_cast<float>(peak.phase + seconds * peak.frequency * kTwoPiFloat);
      }
    }
  }

private:
  double Power(long b) const {
    const double re = s_[2 * b], im = s_[2 * b + 1];
    return re * re + im * im;
  }
  double DB(long b) const { return 10.0 * std::log10(gain2_ * Power(b)); }

  const ZTFrameSpectrum& frame_;
  const float* s_;
  long bins_;
  double gain2_, minimumPower_, binHz_;
  // Per peak the levels of its three bins, then its interpolated
  // spectrum value, amplitude and frequency.
  std::vector<double> levels_;
  std::vector<float> values_;
};

} // namespace

void pick_spectral_peaks(const ZTFrameSpectrum& frame, double minimumDb, std::vector<MagPeak>& peaks) {
  const long bins = frame.fftSize / 2;
  if (bins <= 2) return;
  const double minimumPower = std::pow(10.0, minimumDb / 10.0) / (frame.gain * frame.gain);
  PeakFinder finder(frame, minimumPower);
  std::vector<long> found;
  // The rough power is within a few float roundings of the exact one: a
  // slightly lower bar lets through every bin that the exact test passes.
  // Thresholds near float's range would lose bins to underflow: there every
  // bin is looked at.
  const float roughMinimum =
      minimumPower > 1e-30 ? static_cast<float>(minimumPower * (1.0 - kRoughSlack)) : -1.0f;

  // The threshold first: most bins of a clean sound are below it, so whole
  // blocks are passed over.
  // Then a rough local maximum: a bin clearly below a neighbour in single
  // precision is below it in double precision too. (Not where powers may
  // underflow, which loses the relative precision this relies on.)
  const float* rough = frame.roughPower;
  const float neighbourFactor = roughMinimum > 0.0f ? static_cast<float>(1.0 - 2.0 * kRoughSlack) : 0.0f;
  const Float4 minimum4 = SplatFloat4(roughMinimum), factor4 = SplatFloat4(neighbourFactor);
  const long blockBins = static_cast<long>(kPowerBlockBins);
  for (long block = 0; block * blockBins <= bins - 2; ++block) {
    if (!(frame.blockMax[block] > roughMinimum)) continue;
    const long last = std::min(bins - 2, block * blockBins + blockBins - 1);
    long b = std::max(1L, block * blockBins);
    // Four bins at a time, then the bins that pass one by one in
    // ascending order: the same bins as the test below, with a branch per
    // candidate rather than per bin.
    for (; b + 3 <= last; b += 4) {
      const Float4 here = LoadFloat4(rough + b);
      const Int4 candidate = (here > minimum4) & (here >= LoadFloat4(rough + b - 1) * factor4) &
                             (here >= LoadFloat4(rough + b + 1) * factor4);
      unsigned bits = (candidate[0] & 1u) | (candidate[1] & 2u) | (candidate[2] & 4u) | (candidate[3] & 8u);
      while (bits) {
        const long at = b + __builtin_ctz(bits);
        if (finder.IsPeak(at)) found.push_back(at);
        bits &= bits - 1;
      }
    }
    for (; b <= last; ++b) {
      const float here = rough[b];
      const bool candidate = here > roughMinimum && here >= rough[b - 1] * neighbourFactor &&
                             here >= rough[b + 1] * neighbourFactor;
      if (candidate && finder.IsPeak(b)) found.push_back(b);
    }
  }
  finder.Measure(found, peaks);
}
