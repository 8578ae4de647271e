#pragma once
// The low-pass filter that shapes each noisy partial's amplitude noise in
// the oscillator synthesis to file: a Chebyshev type I design realised as a
// cascade of biquad sections, and the filter object each partial carries.
//
// Coefficient layout: three values per section, one section after the
// other. Numerators (b0, b1, b2), denominators (1, a1, a2), for
//   H(z) = prod_k (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
// Any thread; nothing here is shared.

#include <list>
#include <vector>

// Designs the low-pass cascade: order (raised to the next even number, so 3
// gives the 4th-order filter), cut-off in Hz, sample rate in Hz, pass-band
// ripple in dB. Replaces b and a. The overall gain sits in the first
// section's numerator; the pass band ripples between about -0.85 dB and
// +0.15 dB for 1 dB ripple (the gain constant approximates the exact
// Chebyshev normalisation).
void ChebyshevLowpassCascadeBiquadCoeffs(unsigned order, double cutoffHz, double sampleRate, double rippleDb,
                                         std::vector<double>& b, std::vector<double>& a);

// The analog prototype with cut-off 1 rad/s as n/2 second-order sections
// (n even): B and A get 3n/2 values, each section's s^2, s, 1 coefficients.
// Numerators are (0, 0, 1) except the first, whose constant holds the gain
// constant 2^(2-n) / 3.2^log10(rippleDb).
void ChebyshevPrototype(unsigned n, double rippleDb, std::vector<double>& B, std::vector<double>& A);

// Bilinear transform of the n/2 prototype sections onto the digital
// cut-off normalisedCutoff (cut-off Hz / sample rate). Appends one
// numerator triple (N2, N1, N2) and one denominator triple (1, A1, A2) per
// section to outB and outA, and returns the product of the sections'
// numerator/denominator scale factors in gain.
void AnalogToDigital(unsigned n, std::vector<double> B, std::vector<double> A, double normalisedCutoff,
                     std::list<std::vector<double>>& outB, std::list<std::vector<double>>& outA, double& gain);

// A biquad cascade with its own delay state (two values per section, zero
// at construction). Copies filter independently of their original.
class ZTBiquadCascade {
public:
  int sectionCount = 0;
  std::vector<double> state; // w1, w2 per section
  std::vector<double> b;     // b0, b1, b2 per section
  std::vector<double> a;     // 1, a1, a2 per section

  ZTBiquadCascade() = default;
  // sectionCount = min(b.size(), a.size()) / 3.
  ZTBiquadCascade(const std::vector<double>& b, const std::vector<double>& a);

  // One sample through every section in order (direct form II).
  double Filter(double x) {
    double* w = state.data();
    const double* bk = b.data();
    const double* ak = a.data();
    for (int k = 0; k < sectionCount; ++k, w += 2, bk += 3, ak += 3) {
      const double v = x - ak[1] * w[0] - ak[2] * w[1];
      x = bk[0] * v + bk[1] * w[0] + bk[2] * w[1];
      w[1] = w[0];
      w[0] = v;
    }
    return x;
  }
  void Reset();
};
