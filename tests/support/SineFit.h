#pragma once
// Least-squares sinusoid fits for tests that measure what was synthesised
// or played.

#include <cmath>
#include <cstddef>
#include <vector>

// Least-squares fit of a*cos(w n) + b*sin(w n) to x[first, last): returns
// the amplitude and writes the rms of what the fit leaves.
inline double FitSinusoid(const std::vector<float>& x, size_t first, size_t last, double radiansPerSample,
                          double* residualRms) {
  double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
  for (size_t n = first; n < last; ++n) {
    const double c = std::cos(radiansPerSample * n), s = std::sin(radiansPerSample * n);
    cc += c * c;
    ss += s * s;
    cs += c * s;
    xc += x[n] * c;
    xs += x[n] * s;
  }
  // No samples, or a frequency whose sine part is all zero: nothing fits,
  // and the whole signal is left.
  const double det = cc * ss - cs * cs;
  const double a = det == 0.0 ? 0.0 : (xc * ss - xs * cs) / det;
  const double b = det == 0.0 ? 0.0 : (xs * cc - xc * cs) / det;
  double r = 0;
  for (size_t n = first; n < last; ++n) {
    const double e = x[n] - a * std::cos(radiansPerSample * n) - b * std::sin(radiansPerSample * n);
    r += e * e;
  }
  if (residualRms) *residualRms = last > first ? std::sqrt(r / double(last - first)) : 0.0;
  return std::hypot(a, b);
}
