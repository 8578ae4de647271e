#pragma once
// A 60 s, 44.1 kHz test sound shared by the picture benchmarks: a 110 Hz
// tone with 20 harmonics at 1/k and a 5 Hz vibrato of 1 %, as 16-bit WAV in
// the run's temporary folder. Made once per program.

#include "support/BenchWav.h"

#include <cmath>
#include <string>

inline const std::string& VibratoTone() {
  static const std::string path = [] {
    constexpr int kRate = 44100;
    double phase = 0.0;
    return WriteBenchWav("vibrato60.wav", kRate, 60.0, [&](double t) {
      phase += 2 * M_PI * 110.0 * (1.0 + 0.01 * std::sin(2 * M_PI * 5.0 * t)) / kRate;
      double s = 0.0;
      for (int k = 1; k <= 20; ++k) s += std::sin(k * phase) / k;
      return float(0.25 * s);
    });
  }();
  return path;
}
