#include "synthesis/NoiseFilter.h"

#include <algorithm>
#include <cmath>

void ChebyshevPrototype(unsigned n, double rippleDb, std::vector<double>& B, std::vector<double>& A) {
  // d = asinh(1/epsilon) with epsilon = sqrt(10^(ripple/10) - 1), the standard Chebyshev pole
  // parameter.
  const double d = std::asinh(1.0 / std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0));
  B.assign(3 * n / 2, 0.0);
  A.assign(3 * n / 2, 0.0);
  // One pole pair per section: for n 4, i takes the values 0 and 1.
  for (unsigned i = 0; 2 * i + 1 < n; ++i) {
    const double f = 2.0 * i + 1.0;
    const double sigma = -std::sinh(d / n) * std::sin(M_PI * f / (2.0 * n));
    const double omega = std::cosh(d / n) * std::cos(M_PI * f / (2.0 * n));
    B[3 * i + 2] = 1.0;
    A[3 * i] = 1.0;
    A[3 * i + 1] = -2.0 * sigma;
    A[3 * i + 2] = sigma * sigma + omega * omega;
  }
  // For n 4 and 1 dB ripple, log10(1) is 0, so the constant is 2^-2 = 0.25.
  if (B.size() >= 3) B[2] = std::pow(2.0, 2.0 - n) / std::pow(3.2, std::log10(rippleDb));
}

void AnalogToDigital(unsigned n, std::vector<double> B, std::vector<double> A, double normalisedCutoff,
                     std::list<std::vector<double>>& outB, std::list<std::vector<double>>& outA, double& gain) {
  // Pre-warping places the analog cut-off of 1 rad/s at the digital cut-off.
  const double c = std::tan(M_PI * normalisedCutoff);
  const double c2 = c * c;
  gain = 1.0;
  const size_t sections = std::min<size_t>(n / 2, std::min(B.size(), A.size()) / 3);
  for (size_t k = 0; k < sections; ++k) {
    const double* a = &A[3 * k];
    const double* b = &B[3 * k];
    // Substituting s = (1 - z^-1)/(c(1 + z^-1)) and multiplying through by (1 + z^-1)^2 gives u as
    // the constant term. Dividing by u makes each denominator start at 1.
    const double u = a[0] / c2 + a[1] / c + a[2];
    const double A1 = (2.0 * a[2] - 2.0 * a[0] / c2) / u;
    const double A2 = (a[2] + a[0] / c2 - a[1] / c) / u;
    const double e = b[0] / c2 + b[1] / c + b[2];
    const double N1 = (2.0 * b[2] - 2.0 * b[0] / c2) / e;
    const double N2 = (b[2] + b[0] / c2 - b[1] / c) / e;
    // Each numerator was divided by e and each denominator by u, so gain restores the net factor.
    gain *= e / u;
    outB.push_back({N2, N1, N2});
    outA.push_back({1.0, A1, A2});
  }
}

void ChebyshevLowpassCascadeBiquadCoeffs(unsigned order, double cutoffHz, double sampleRate, double rippleDb,
                                         std::vector<double>& b, std::vector<double>& a) {
  // Odd orders round up: 3 becomes 4.
  const unsigned n = order + (order & 1u);
  std::vector<double> B, A;
  ChebyshevPrototype(n, rippleDb, B, A);
  std::list<std::vector<double>> listB, listA;
  double gain = 1.0;
  AnalogToDigital(n, B, A, cutoffHz / sampleRate, listB, listA, gain);
  b.clear();
  a.clear();
  for (const auto& t : listB) b.insert(b.end(), t.begin(), t.end());
  for (const auto& t : listA) a.insert(a.end(), t.begin(), t.end());
  // The gain scales only the first section's three numerator values.
  for (size_t i = 0; i < 3 && i < b.size(); ++i) b[i] *= gain;
}

// The section count comes from the shorter vector, and each section gets two zeroed state values.
ZTBiquadCascade::ZTBiquadCascade(const std::vector<double>& bIn, const std::vector<double>& aIn)
    : sectionCount(static_cast<int>(std::min(bIn.size(), aIn.size()) / 3)),
      state(2 * static_cast<size_t>(sectionCount), 0.0), b(bIn), a(aIn) {}

void ZTBiquadCascade::Reset() { std::fill(state.begin(), state.end(), 0.0); }
