#include "synthesis/NoiseTables.h"

#include <cmath>
#include <complex>
#include <cstdint>

namespace {

using cplx = std::complex<double>;

// Response of the analog 3rd-order Chebyshev I prototype (cut-off 1 rad/s,
// 1 dB ripple) at s, normalised to 1 at s = 0 (odd order: H(0) is the peak).
cplx ChebyshevThirdOrder(cplx s) {
  constexpr int n = 3;
  const double epsilon = std::sqrt(std::pow(10.0, 1.0 / 10.0) - 1.0);
  const double a = std::asinh(1.0 / epsilon) / n;
  cplx h = 1.0;
  for (int k = 1; k <= n; ++k) {
    const double theta = M_PI * (2 * k - 1) / (2.0 * n);
    const cplx pole(-std::sinh(a) * std::sin(theta), std::cosh(a) * std::cos(theta));
    h *= -pole / (s - pole);
  }
  return h;
}

void FillFilterResponse(ZTSynthNoiseTables& t) {
  constexpr double kRate = 44100.0, kCutoff = 500.0, kFrame = 512.0;
  const double warp = std::tan(M_PI * kCutoff / kRate);
  for (int j = 0; j < kNoiseFilterTableSize; ++j) {
    const double bins = (j - kNoiseFilterTableSize / 2) / double(kNoiseFilterPointsPerBin);
    const double hz = bins * kRate / kFrame;
    // The bilinear transform maps e^(i w) onto s = i tan(w/2), pre-warped so
    // that the cut-off lands on 1 rad/s.
    const cplx h = ChebyshevThirdOrder(cplx(0.0, std::tan(M_PI * hz / kRate) / warp));
    t.noise_filter_real[j] = static_cast<float>(h.real());
    t.noise_filter_imag[j] = static_cast<float>(h.imag());
  }
}

// A small fixed generator so the draw is the same on every platform.
class SplitMix64 {
public:
  explicit SplitMix64(std::uint64_t seed) : s_(seed) {}
  double Uniform() { // in (0, 1]
    return (static_cast<double>(Next() >> 11) + 1.0) * (1.0 / 9007199254740992.0);
  }

private:
  std::uint64_t Next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t s_;
};

void FillNoiseSpectrum(ZTSynthNoiseTables& t) {
  constexpr int N = kNoiseTableSize;
  constexpr double kDeviation = 1.29, kRmsMagnitude = 0.0572;
  double x[N];
  SplitMix64 random(0x5A17A0115EEDull);
  for (int i = 0; i < N; i += 2) { // Box-Muller, two samples per pair
    const double r = std::sqrt(-2.0 * std::log(random.Uniform())) * kDeviation;
    const double phi = 2.0 * M_PI * random.Uniform();
    x[i] = r * std::cos(phi);
    x[i + 1] = r * std::sin(phi);
  }
  // Bins 0..N/2 by a direct DFT (once per process); the rest mirror them.
  cplx spectrum[N / 2 + 1];
  double power = 0.0;
  for (int k = 0; k <= N / 2; ++k) {
    cplx sum = 0.0;
    for (int n = 0; n < N; ++n) sum += x[n] * std::polar(1.0, -2.0 * M_PI * double((k * n) % N) / N);
    spectrum[k] = sum / double(N);
    if (k == 0 || k == N / 2) spectrum[k] = spectrum[k].real();
    power += std::norm(spectrum[k]) * (k == 0 || k == N / 2 ? 1.0 : 2.0);
  }
  const double scale = kRmsMagnitude / std::sqrt(power / N);
  for (int k = 0; k <= N / 2; ++k) {
    t.noise_real_table[k] = static_cast<float>(spectrum[k].real() * scale);
    t.noise_imag_table[k] = static_cast<float>(spectrum[k].imag() * scale);
    if (k > 0 && k < N / 2) {
      t.noise_real_table[N - k] = t.noise_real_table[k];
      t.noise_imag_table[N - k] = -t.noise_imag_table[k];
    }
  }
}

ZTSynthNoiseTables MakeTables() {
  ZTSynthNoiseTables t{};
  FillFilterResponse(t);
  FillNoiseSpectrum(t);
  return t;
}

} // namespace

const ZTSynthNoiseTables& SynthNoiseTables() {
  static const ZTSynthNoiseTables tables = MakeTables();
  return tables;
}
