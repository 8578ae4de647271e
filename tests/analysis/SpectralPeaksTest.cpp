// The single-precision first look at a spectrum (power, block maxima) must
// never hide what the double-precision decisions would find.

#include "analysis/SpectralPeaks.h"
#include "analysis/SpectrumPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

double ExactPower(const std::vector<float>& s, size_t b) {
  const double re = s[2 * b], im = s[2 * b + 1];
  return re * re + im * im;
}

struct PowerCase {
  const char* name;
  size_t bins;
  float scale;   // of the random values
  int nanAt;     // bin made NaN, or -1
  int strongAt;  // bin made much stronger, or -1
};

class SpectrumPowerTest : public ::testing::TestWithParam<PowerCase> {};

TEST_P(SpectrumPowerTest, RoughValuesBlockMaximaAndExactMaximum) {
  const PowerCase& c = GetParam();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> s(2 * c.bins);
  for (float& x : s) x = value(random) * c.scale;
  if (c.nanAt >= 0) s[2 * c.nanAt] = std::numeric_limits<float>::quiet_NaN();
  if (c.strongAt >= 0) s[2 * c.strongAt + 1] = 1000.0f * c.scale;

  std::vector<float> rough(c.bins), blockMax(c.bins / kPowerBlockBins + 1, -1.0f);
  const double maxPower = SpectrumPower(s.data(), c.bins, rough.data(), blockMax.data());

  double expected = 0.0;
  for (size_t b = 0; b < c.bins; ++b) {
    const double p = ExactPower(s, b);
    if (p > expected) expected = p;
    if (!std::isnan(p)) {
      // Below float's range the rough power may underflow to 0.
      if (p > 1e-30) {
        EXPECT_NEAR(rough[b], p, 1e-6 * p) << c.name << " bin " << b;
      }
      EXPECT_GE(blockMax[b / kPowerBlockBins], rough[b]) << c.name << " bin " << b;
    }
  }
  EXPECT_EQ(maxPower, expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Spectra, SpectrumPowerTest,
    ::testing::Values(PowerCase{"noise", 4096, 1.0f, -1, -1}, PowerCase{"odd length", 203, 1.0f, -1, -1},
                      PowerCase{"one strong bin", 1000, 1.0f, -1, 517}, PowerCase{"a NaN bin", 300, 1.0f, 45, -1},
                      PowerCase{"all zero", 128, 0.0f, -1, -1},
                      PowerCase{"below float's power range", 256, 1e-25f, -1, -1}),
    [](const ::testing::TestParamInfo<PowerCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A peak whose power lies a hair above the threshold is found, even where
// single precision rounds it to just below.
TEST(SpectralPeaksTest, PeakJustAboveTheThresholdIsFound) {
  const unsigned fftSize = 256;
  const size_t bins = fftSize / 2;
  std::vector<float> s(2 * bins, 0.0f);
  // A peak at bin 40 with neighbours falling on both sides.
  const float shape[5] = {0.1f, 0.5f, 1.0f, 0.5f, 0.1f};
  for (int i = 0; i < 5; ++i) s[2 * (38 + i)] = shape[i] * 0.3f;
  std::vector<float> rough(bins), blockMax(bins / kPowerBlockBins + 1);
  SpectrumPower(s.data(), bins, rough.data(), blockMax.data());

  ZTFrameSpectrum frame{};
  frame.bins = s.data();
  frame.roughPower = rough.data();
  frame.blockMax = blockMax.data();
  frame.fftSize = fftSize;
  frame.gain = 1.0;
  frame.sampleRate = 1000.0;
  frame.hopSize = 64;

  const double peakPower = ExactPower(s, 40);
  for (double margin : {1e-9, 1e-7, 1e-6}) {
    std::vector<MagPeak> peaks;
    const double thresholdDb = 10.0 * std::log10(peakPower * (1.0 - margin));
    pick_spectral_peaks(frame, thresholdDb, peaks);
    ASSERT_EQ(peaks.size(), 1u) << margin;
    EXPECT_NEAR(peaks[0].frequency, 40.0 * 1000.0 / fftSize, 1e-3);
  }
  std::vector<MagPeak> none;
  pick_spectral_peaks(frame, 10.0 * std::log10(peakPower * (1.0 + 1e-9)), none);
  EXPECT_TRUE(none.empty());
}

// The picking written straight from its definition: every bin's level in
// dB, a strict local maximum above the floor with at least one side
// falling for a second bin (dB[-1] = dB[0] - 0.001, dB[N] = dB[N-1] - 1),
// the parabola through the three levels and, with a time-weighted
// spectrum, the offset limit of a hop.
std::vector<MagPeak> ReferencePeaks(const ZTFrameSpectrum& frame, double minimumDb) {
  const long n = frame.fftSize / 2;
  std::vector<MagPeak> peaks;
  if (n <= 2) return peaks;
  const float* s = frame.bins;
  const auto power = [&](long b) { return double(s[2 * b]) * s[2 * b] + double(s[2 * b + 1]) * s[2 * b + 1]; };
  std::vector<double> db(size_t(n + 2));
  for (long b = 0; b < n; ++b) db[size_t(b + 1)] = 10.0 * std::log10(frame.gain * frame.gain * power(b));
  db[0] = db[1] - 0.001;
  db[size_t(n + 1)] = db[size_t(n)] - 1.0;
  const auto level = [&](long b) { return db[size_t(b + 1)]; };
  for (long p = 1; p <= n - 2; ++p) {
    if (!(level(p - 1) < level(p) && level(p + 1) < level(p) && level(p) > minimumDb)) continue;
    if (!(level(p - 2) < level(p - 1) || level(p + 2) < level(p + 1))) continue;
    double delta = 0.5 * (level(p - 1) - level(p + 1)) / (level(p - 1) - 2.0 * level(p) + level(p + 1));
    if (!std::isfinite(delta)) delta = 0.0;
    const float d4 = float(delta) / 4.0f;
    const float xr = s[2 * p] - (s[2 * p - 2] - s[2 * p + 2]) * d4;
    const float xi = s[2 * p + 1] - (s[2 * p - 1] - s[2 * p + 3]) * d4;
    MagPeak peak;
    peak.amplitude = float(std::sqrt(double(xr) * xr + double(xi) * xi) * frame.gain);
    peak.frequency = float((double(p) + delta) * (frame.sampleRate / frame.fftSize));
    peak.phase = std::atan2(xi, xr);
    peak.time = frame.frameTime;
    if (frame.timeBins) {
      const float* t = frame.timeBins;
      const float num = t[2 * p] * s[2 * p] + t[2 * p + 1] * s[2 * p + 1];
      const double offset = double(num) / power(p);
      if (!(offset > -double(frame.hopSize) && offset < double(frame.hopSize))) continue;
      const double seconds = offset / frame.sampleRate;
      peak.time = float(frame.frameTime + seconds);
      peak.phase = float(peak.phase + seconds * peak.frequency * kTwoPiFloat);
    }
    peaks.push_back(peak);
  }
  return peaks;
}

struct PickCase {
  const char* name;
  unsigned fftSize;
  double minimumDb;
  bool reassign;
  bool zeroRun;  // a run of zero bins (-infinity dB)
  bool plateaus; // runs of equal bins (no strict maximum)
};

class PickTest : public ::testing::TestWithParam<PickCase> {};

// Noise with a few strong lines, the floor within the noise or far below
// it: the fast picking finds every peak the definition finds, bit for bit.
TEST_P(PickTest, FindsThePeaksOfTheDefinition) {
  const PickCase& c = GetParam();
  const size_t bins = c.fftSize / 2;
  std::mt19937 random(c.fftSize + (c.reassign ? 1u : 0u));
  std::normal_distribution<float> normal(0.0f, 1e-3f);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<float> s(2 * c.fftSize), t(2 * c.fftSize);
    for (float& v : s) v = normal(random);
    for (float& v : t) v = 300.0f * normal(random);
    for (size_t line = 0; line < 4 && bins > 8; ++line) {
      const size_t at = 2 + (random() % (bins - 4));
      s[2 * at] += 0.5f;
      s[2 * at - 2] += 0.2f;
      s[2 * at + 2] += 0.2f;
    }
    if (c.zeroRun)
      for (size_t b = bins / 3; b < bins / 3 + 5 && b < bins; ++b) s[2 * b] = s[2 * b + 1] = 0.0f;
    if (c.plateaus)
      for (size_t b = 1; b + 1 < bins; b += 7) s[2 * b + 2] = s[2 * b], s[2 * b + 3] = s[2 * b + 1];
    std::vector<float> rough(bins), blockMax(bins / kPowerBlockBins + 1);
    SpectrumPower(s.data(), bins, rough.data(), blockMax.data());
    ZTFrameSpectrum frame{};
    frame.bins = s.data();
    frame.timeBins = c.reassign ? t.data() : nullptr;
    frame.roughPower = rough.data();
    frame.blockMax = blockMax.data();
    frame.fftSize = c.fftSize;
    frame.gain = 2.0 / 3000.0;
    frame.sampleRate = 44100.0;
    frame.hopSize = 128;
    frame.frameTime = 0.25f * trial;
    std::vector<MagPeak> peaks;
    pick_spectral_peaks(frame, c.minimumDb, peaks);
    const std::vector<MagPeak> expected = ReferencePeaks(frame, c.minimumDb);
    ASSERT_EQ(peaks.size(), expected.size()) << "trial " << trial;
    for (size_t i = 0; i < peaks.size(); ++i) {
      const float got[4] = {peaks[i].time, peaks[i].amplitude, peaks[i].frequency, peaks[i].phase};
      const float want[4] = {expected[i].time, expected[i].amplitude, expected[i].frequency, expected[i].phase};
      EXPECT_EQ(0, std::memcmp(got, want, sizeof got)) << "trial " << trial << " peak " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Spectra, PickTest,
                         ::testing::Values(PickCase{"noise", 4096, -90.0, false, false, false},
                                           PickCase{"floor_within_the_noise", 2048, -120.0, false, true, false},
                                           PickCase{"floor_far_below", 1024, -400.0, false, false, true},
                                           PickCase{"reassigned", 2048, -120.0, true, false, true},
                                           PickCase{"few_bins", 22, -120.0, false, false, false},
                                           PickCase{"four_bins", 8, -200.0, false, false, false}),
                         [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

} // namespace
