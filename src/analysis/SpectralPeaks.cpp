#include "analysis/SpectralPeaks.h"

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

void pick_spectral_peaks(const ZTFrameSpectrum& frame, double minimumDb, std::vector<MagPeak>& peaks) {
  const long bins = frame.fftSize / 2;
  if (bins <= 2) return;
  // The dB values are 10*log10(gain^2 * power), a monotonic function of the
  // power: comparisons run on the power, and logarithms are taken only for
  // the three bins around each peak. (Equal powers are equal in dB too, so
  // strict comparisons agree.)
  const double* p = frame.power;
  const double gain2 = frame.gain * frame.gain;
  const double minimumPower = std::pow(10.0, minimumDb / 10.0) / gain2;
  const auto dB = [&](long b) { return 10.0 * std::log10(gain2 * p[b]); };
  const double binHz = frame.sampleRate / frame.fftSize;

  for (long b = 1; b <= bins - 2; ++b) {
    const double here = p[b];
    // The threshold first: most bins of a clean sound are below it, so this
    // branch is well predicted and the neighbours are rarely looked at.
    if (!(here > minimumPower)) continue;
    if (!(p[b - 1] < here && p[b + 1] < here)) continue;
    // Outside the spectrum dB[-1] = dB[0] - 0.001 and dB[N] = dB[N-1] - 1:
    // both are below their neighbour exactly when that neighbour is > 0.
    const bool leftFalls = b >= 2 ? p[b - 2] < p[b - 1] : p[0] > 0.0;
    const bool rightFalls = b + 2 < bins ? p[b + 2] < p[b + 1] : p[bins - 1] > 0.0;
    if (!leftFalls && !rightFalls) continue;

    const double alpha = dB(b - 1), beta = dB(b), gamma = dB(b + 1);
    double delta = 0.5 * (alpha - gamma) / (alpha - 2.0 * beta + gamma);
    // A neighbour of exactly zero power (-inf dB) leaves no parabola.
    if (!std::isfinite(delta)) delta = 0.0;

    const float d4 = static_cast<float>(delta) / 4.0f;
    const float xr = frame.re[b] - (frame.re[b - 1] - frame.re[b + 1]) * d4;
    const float xi = frame.im[b] - (frame.im[b - 1] - frame.im[b + 1]) * d4;

    MagPeak peak;
    peak.amplitude = static_cast<float>(std::sqrt(double(xr) * xr + double(xi) * xi) * frame.gain);
    peak.frequency = static_cast<float>((static_cast<double>(b) + delta) * binHz);
    peak.phase = std::atan2(xi, xr);
    peak.time = frame.frameTime;

    if (frame.timeRe) {
      // Time offset of the peak's energy from the window centre, in samples.
      const float num = frame.timeRe[b] * frame.re[b] + frame.timeIm[b] * frame.im[b];
      const double offset = static_cast<double>(num) / p[b];
      const double hop = static_cast<double>(frame.hopSize);
      if (!(offset > -hop && offset < hop)) continue;
      const double seconds = offset / frame.sampleRate;
      peak.time = static_cast<float>(frame.frameTime + seconds);
      peak.phase = static_cast<float>(peak.phase + seconds * peak.frequency * kTwoPiFloat);
    }
    peaks.push_back(peak);
  }
}
