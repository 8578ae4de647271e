#pragma once
// A branch-free single-precision atan2 that compilers can vectorise, for
// loops over whole spectra. Error at most 3e-7 rad against the library's
// atan2 (about 2 ulp near pi); the result is in [-pi, pi]. (0, 0) gives 0;
// NaN inputs, and two infinite ones, give NaN.

#include <cmath>

inline float fast_atan2f(float y, float x) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const float big = ax > ay ? ax : ay;
  const float small = ax > ay ? ay : ax;
  // Divisions are unconditional (only their operands are selected), so
  // that a loop over this function becomes straight-line vector code.
  const float t = small / (big == 0.0f ? 1.0f : big); // [0, 1]; NaN stays NaN
  // Range reduction about tan(pi/8), then the odd polynomial of the
  // Cephes single-precision arctangent on [-0.4142, 0.4142].
  const bool upper = t > 0.41421356f;
  const float reduced = (t - 1.0f) / (t + 1.0f);
  const float u = upper ? reduced : t;
  const float z = u * u;
  float r = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) *
                z * u +
            u;
  r += upper ? 0.78539816f : 0.0f;
  r = ay > ax ? 1.57079633f - r : r;
  r = x < 0.0f ? 3.14159265f - r : r;
  return std::signbit(y) ? -r : r;
}
