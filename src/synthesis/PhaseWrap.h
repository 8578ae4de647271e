#pragma once
// fmodf(x, 2 pi), 2 pi being the float 6.2831855, without the library call:
// the oscillator bank wraps one phase per partial per frame.
//
// Exact: for |x| < 1e7 the quotient q has at most 24 bits, so x - q * 2pi
// is exact in double, and fmod's result is itself a float. Larger values
// go to std::fmod. Any thread.

#include <cmath>

inline float FmodTwoPi(float x) {
  constexpr float kTwoPi = 6.2831855f;
  if (!(std::abs(x) < 1.0e7f)) return std::fmod(x, kTwoPi);
  const double y = kTwoPi;
  const int q = static_cast<int>(x * (1.0 / y));
  double r = static_cast<double>(x) - q * y;
  if (x >= 0.0f) {
    if (r < 0.0) r += y;
    else if (r >= y) r -= y;
  } else {
    if (r > 0.0) r -= y;
    else if (r <= -y) r += y;
  }
  if (r == 0.0) return std::copysign(0.0f, x); // fmod keeps the sign of x
  return static_cast<float>(r);
}
