// The single-precision first look at a spectrum (power, block maxima) must
// never hide what the double-precision decisions would find.

#include "analysis/SpectralPeaks.h"
#include "analysis/SpectrumPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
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

} // namespace
