#pragma once
// A 60 s, 44.1 kHz test sound shared by the benchmarks: a 220 Hz tone with
// 20 harmonics at 1/k and a 3 Hz vibrato of 1 %, plus white noise about
// 32 dB below the tone, as 16-bit WAV in the run's temporary folder. Made
// once per program. The noise comes from a fixed generator, so every run
// analyses the same samples.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline const std::string& NoisyTone() {
  static const std::string path = [] {
    constexpr int kRate = 44100;
    constexpr double kSeconds = 60.0;
    const char* tmp = std::getenv("TMPDIR");
    std::string p = std::string(tmp ? tmp : "/tmp") + "/noisy60.wav";
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(p.c_str(), SFM_WRITE, &info);
    // Tone power 0.25^2 * sum(1/k^2) / 2; uniform noise of half-width a has
    // power a^2 / 3.
    double harmonicPower = 0.0;
    for (int k = 1; k <= 20; ++k) harmonicPower += 1.0 / (k * k);
    const double toneRms = 0.25 * std::sqrt(harmonicPower / 2.0);
    const double noiseHalfWidth = toneRms * std::pow(10.0, -32.0 / 20.0) * std::sqrt(3.0);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const long frames = long(kSeconds * kRate);
    std::vector<float> block(4096);
    double phase = 0.0;
    for (long start = 0; start < frames; start += long(block.size())) {
      const long n = std::min<long>(long(block.size()), frames - start);
      for (long i = 0; i < n; ++i) {
        const double t = double(start + i) / kRate;
        phase += 2 * M_PI * 220.0 * (1.0 + 0.01 * std::sin(2 * M_PI * 3.0 * t)) / kRate;
        double s = 0.0;
        for (int k = 1; k <= 20; ++k) s += std::sin(k * phase) / k;
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double u = double(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
        block[i] = float(0.25 * s + noiseHalfWidth * u);
      }
      sf_writef_float(file, block.data(), n);
    }
    sf_close(file);
    return p;
  }();
  return path;
}
