#include "synthesis/NoiseTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float FilterMagnitude(const ZTSynthNoiseTables& t, int j) {
  return std::hypot(t.noise_filter_real[j], t.noise_filter_imag[j]);
}

TEST(NoiseTablesTest, FilterResponseHasTheChebyshevShape) {
  const ZTSynthNoiseTables& t = SynthNoiseTables();
  const int centre = kNoiseFilterTableSize / 2;
  EXPECT_FLOAT_EQ(t.noise_filter_real[centre], 1.0f);
  EXPECT_FLOAT_EQ(t.noise_filter_imag[centre], 0.0f);
  // Figures quoted to 4 digits: half a unit of the last digit.
  EXPECT_NEAR(FilterMagnitude(t, centre + 7 * 8), 0.5005f, 5e-5);
  EXPECT_NEAR(FilterMagnitude(t, centre + 15 * 8), 0.0318f, 5e-5);
  // Pass band out to 500 Hz (5.8 bins) ripples between 1 and -1 dB.
  for (int j = centre; j <= centre + 46; ++j) {
    EXPECT_LE(FilterMagnitude(t, j), 1.0f + 1e-6f) << j;
    EXPECT_GE(FilterMagnitude(t, j), 0.8912f) << j;
  }
  for (int j = 1; j < centre; ++j) {
    EXPECT_FLOAT_EQ(t.noise_filter_real[centre - j], t.noise_filter_real[centre + j]) << j;
    EXPECT_FLOAT_EQ(t.noise_filter_imag[centre - j], -t.noise_filter_imag[centre + j]) << j;
  }
}

TEST(NoiseTablesTest, NoiseSpectrumIsConjugateSymmetricWhiteNoise) {
  const ZTSynthNoiseTables& t = SynthNoiseTables();
  const int N = kNoiseTableSize;
  EXPECT_EQ(t.noise_imag_table[0], 0.0f);
  EXPECT_EQ(t.noise_imag_table[N / 2], 0.0f);
  double power = 0.0, lowHalf = 0.0;
  for (int k = 0; k < N; ++k) {
    if (k > 0) {
      EXPECT_EQ(t.noise_real_table[N - k], t.noise_real_table[k]) << k;
      EXPECT_EQ(t.noise_imag_table[N - k], -t.noise_imag_table[k]) << k;
    }
    const double p = double(t.noise_real_table[k]) * t.noise_real_table[k] +
                     double(t.noise_imag_table[k]) * t.noise_imag_table[k];
    power += p;
    if (k >= 1 && k < N / 4) lowHalf += p;
  }
  EXPECT_NEAR(std::sqrt(power / N), 0.0572, 1e-6); // float rounding of the entries
  // White: the lower half of the band holds about half the power (a
  // 127-bin chi-square sum stays within +-25% of its mean by a wide margin).
  EXPECT_NEAR(lowHalf / (power / 2.0), 0.5, 0.125);
}

} // namespace
