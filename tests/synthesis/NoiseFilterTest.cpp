/*
 * Checks the Chebyshev lowpass designer and the biquad cascade that runs its coefficients.
 * Magnitude computes the cascade's frequency response straight from the coefficients, so it serves
 * both for checking the design against quoted response figures and as the settled value in the
 * step-response test. The coefficients are stored three per second-order section, b and a in step.
 */
#include "synthesis/NoiseFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

// Multiplies the sections' ratios at z^-1 = e^(-j 2 pi hz/sr); the k + 2 guard skips any
// incomplete last group. At hz = 0, z1 is 1, so each section gives (b0+b1+b2)/(a0+a1+a2).
double Magnitude(const std::vector<double>& b, const std::vector<double>& a, double hz, double sr) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / sr); // z^-1
  std::complex<double> h = 1.0;
  for (size_t k = 0; k + 2 < b.size(); k += 3)
    h *= (b[k] + b[k + 1] * z1 + b[k + 2] * z1 * z1) / (a[k] + a[k + 1] * z1 + a[k + 2] * z1 * z1);
  return std::abs(h);
}

TEST(NoiseFilterTest, FourthOrderDesignAt250Hz) {
  std::vector<double> b, a;
  ChebyshevLowpassCascadeBiquadCoeffs(4, 250.0, 44100.0, 1.0, b, a);
  // Order 4 gives two sections of three coefficients.
  ASSERT_EQ(b.size(), 6u);
  ASSERT_EQ(a.size(), 6u);
  // The published coefficients carry 8 decimals.
  const double expectedA[6] = {1, -1.98886567, 0.99011094, 1, -1.97593592, 0.97628624};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], expectedA[i], 1e-8) << i;
  EXPECT_DOUBLE_EQ(b[3], 1.0);
  EXPECT_DOUBLE_EQ(b[4], 2.0);
  EXPECT_DOUBLE_EQ(b[5], 1.0);

  // Response figures are given to 3 significant digits (2 for 0.0035).
  struct Point {
    double hz, magnitude, tolerance;
  };
  // 375 and 750 Hz are 1.5 and 3 times the 250 Hz cutoff, so they fall in the stop band.
  const Point points[] = {{0.0, 0.907, 5e-4}, {250.0, 0.907, 5e-4}, {375.0, 0.085, 5e-4}, {750.0, 0.0035, 5e-5}};
  for (const Point& p : points) EXPECT_NEAR(Magnitude(b, a, p.hz, 44100.0), p.magnitude, p.tolerance) << p.hz;
}

TEST(NoiseFilterTest, OddOrderDesignsTheNextEvenOrder) {
  std::vector<double> b3, a3, b4, a4;
  ChebyshevLowpassCascadeBiquadCoeffs(3, 500.0, 48000.0, 1.0, b3, a3);
  ChebyshevLowpassCascadeBiquadCoeffs(4, 500.0, 48000.0, 1.0, b4, a4);
  EXPECT_EQ(b3, b4);
  EXPECT_EQ(a3, a4);
}

TEST(NoiseFilterTest, CopiedCascadeKeepsItsOwnState) {
  std::vector<double> b, a;
  ChebyshevLowpassCascadeBiquadCoeffs(4, 250.0, 44100.0, 1.0, b, a);
  ZTBiquadCascade original(b, a);
  EXPECT_EQ(original.sectionCount, 2);
  ASSERT_EQ(original.state.size(), 4u);
  original.Filter(1.0);
  // The copy is taken after one input, so it carries non-zero state; fresh gets the same first
  // input to match it.
  ZTBiquadCascade copy = original;
  ZTBiquadCascade fresh(b, a);
  fresh.Filter(1.0);
  // The copy continues from the copied state; driving it leaves the original alone.
  for (int i = 0; i < 50; ++i) EXPECT_DOUBLE_EQ(copy.Filter(0.25), fresh.Filter(0.25));
  EXPECT_DOUBLE_EQ(original.Filter(0.0), ZTBiquadCascade(original).Filter(0.0));
  const std::vector<double> before = original.state;
  copy.Filter(1.0);
  EXPECT_EQ(original.state, before);
}

TEST(NoiseFilterTest, StepResponseSettlesAtTheDcGain) {
  std::vector<double> b, a;
  ChebyshevLowpassCascadeBiquadCoeffs(4, 250.0, 44100.0, 1.0, b, a);
  ZTBiquadCascade filter(b, a);
  double y = 0.0;
  // 44100 samples at 44100 Hz is one second of a unit step.
  for (int i = 0; i < 44100; ++i) y = filter.Filter(1.0);
  // After a second the 250 Hz filter has settled far below float precision.
  EXPECT_NEAR(y, Magnitude(b, a, 0.0, 44100.0), 1e-9);
}

} // namespace
