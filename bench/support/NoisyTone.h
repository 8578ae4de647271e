#pragma once
// A 60 s, 44.1 kHz test sound shared by the benchmarks: a 220 Hz tone with
// 20 harmonics at 1/k and a 3 Hz vibrato of 1 %, plus white noise about
// 32 dB below the tone, as 16-bit WAV in the run's temporary folder. Made
// once per program. The noise comes from a fixed generator, so every run
// analyses the same samples.

#include "support/BenchWav.h"

#include <cmath>
#include <cstdint>
#include <string>

inline const std::string& NoisyTone() {
  static const std::string path = [] {
    // Tone power 0.25^2 * sum(1/k^2) / 2; uniform noise of half-width a has
    // power a^2 / 3.
    double harmonicPower = 0.0;
    for (int k = 1; k <= 20; ++k) harmonicPower += 1.0 / (k * k);
    const double toneRms = 0.25 * std::sqrt(harmonicPower / 2.0);
    const double noiseHalfWidth = toneRms * std::pow(10.0, -32.0 / 20.0) * std::sqrt(3.0);
    constexpr int kRate = 44100;
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    double phase = 0.0;
    return WriteBenchWav("noisy60.wav", kRate, 60.0, [&](double t) {
      phase += 2 * M_PI * 220.0 * (1.0 + 0.01 * std::sin(2 * M_PI * 3.0 * t)) / kRate;
      double s = 0.0;
      for (int k = 1; k <= 20; ++k) s += std::sin(k * phase) / k;
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      const double u = double(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
      return float(0.25 * s + noiseHalfWidth * u);
    });
  }();
  return path;
}
