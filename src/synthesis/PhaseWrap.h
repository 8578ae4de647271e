#pragma once
// Phase wrapping without the library's fmod, bit for bit as with it. Any
// thread.
//
// FmodTwoPi: fmodf(x, 2 pi), 2 pi being the float 6.2831855; the oscillator
// bank wraps one phase per partial per frame. Exact: for |x| < 1e7 the
// quotient q has at most 24 bits, so x - q * 2pi is exact in double, and
// fmod's result is itself a float. Larger values go to std::fmod.
//
// WrapTurn: a phase in radians into [0, 2 pi) (the double 2 pi) as
// fmod(x, 2 pi) plus 2 pi when negative; the oscillator methods wrap their
// phase at the end of every segment.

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

namespace phase_wrap_detail {
// The double 2 pi as c1 + c2 + c3 exactly, c1 and c2 of 21 significant
// bits and c3 of 6, so that n * ci is exact for any whole n below 2^32.
constexpr double kTurn = 6.283185307179586;
constexpr double kTurn1 = 0x1.921fbp+2;
constexpr double kTurn2 = 0x1.5110bp-20;
constexpr double kTurn3 = 0x1.18p-42;
static_assert(kTurn == 2.0 * M_PI && kTurn1 + kTurn2 + kTurn3 == kTurn, "the parts must sum to 2 pi exactly");
} // namespace phase_wrap_detail

// Exact for |x| < 2^22: x and every n * ci are multiples of 2^-50 (x being
// at least 4 in magnitude once it leaves the first turn), and each partial
// remainder x - n c1, ... stays below 8 in magnitude for n < 2^20, so
// it has at most 53 significant bits and each subtraction is exact. The
// product with 1 / 2 pi may miss the true quotient by one (only when the
// remainder is within a few ulps of 0 or 2 pi); one more exact step of 2 pi
// mends it. Larger phases (and NaN) go to std::fmod.
inline double WrapTurn(double x) {
  using namespace phase_wrap_detail;
  if (x >= 0.0 && x < kTurn) return x;
  if (x < 0.0 && x >= -kTurn) {
    const double p = x + kTurn;
    return p < kTurn ? p : 0.0;
  }
  double r;
  if (std::abs(x) < 0x1p22) {
    const double n = static_cast<double>(static_cast<long long>(x * (1.0 / kTurn)));
    r = x - n * kTurn1;
    r -= n * kTurn2;
    r -= n * kTurn3;
    if (x > 0.0) {
      if (r < 0.0) r += kTurn;
      else if (r >= kTurn) r -= kTurn;
    } else {
      if (r > 0.0) r -= kTurn;
      else if (r <= -kTurn) r += kTurn;
    }
    if (r == 0.0) r = std::copysign(0.0, x); // fmod keeps the sign of x
  } else {
    r = std::fmod(x, kTurn);
  }
  if (r < 0.0) r += kTurn;
  return r;
}
