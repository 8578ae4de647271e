/*
 * Checks the analysis window helpers: the values and mirror symmetry of a three-term cosine
 * window, scaling by a divisor, sizes 1 and 0, and tables of FFT, window and hop sizes from
 * ComputeWindowSize and ComputePVOCParams for ordinary, boundary and invalid inputs.
 */
#include "dsp/AnalysisWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(AnalysisWindowTest, BlackmanOfFivePointsIsMirroredWithPeriodN) {
  std::vector<float> w(5, -1.0f);
  MakeFFTWindow(w.data(), 5, 0.42, 0.5, 0.08, 1.0);
  // 1e-7: float rounding of values below 1.
  EXPECT_NEAR(w[0], 0.0, 1e-7);
  EXPECT_EQ(w[0], w[4]);
  EXPECT_EQ(w[1], w[3]);
  // With period 5, index i uses cos(2πi/5): at i = 0 the sum is 0.42 - 0.5 + 0.08 = 0.
  EXPECT_NEAR(w[2], 0.42 - 0.5 * std::cos(4 * M_PI / 5) + 0.08 * std::cos(8 * M_PI / 5), 1e-6);
  EXPECT_NEAR(w[1], 0.42 - 0.5 * std::cos(2 * M_PI / 5) + 0.08 * std::cos(4 * M_PI / 5), 1e-6);
}

TEST(AnalysisWindowTest, DivisorScalesAndTinySizesStayInBounds) {
  std::vector<float> w(4095);
  MakeFFTWindow(w.data(), 4095, 0.5, 0.5, 0.0, 4096.0);
  // With coefficients 0.5 and 0.5, the middle point is about 1, divided by 4096.
  EXPECT_NEAR(w[2047], 1.0 / 4096.0, 1e-9);
  for (size_t i = 0; i < w.size(); ++i) ASSERT_EQ(w[i], w[w.size() - 1 - i]);

  float one[2] = {-1.0f, 7.0f};
  MakeFFTWindow(one, 1, 0.42, 0.5, 0.08, 1.0);
  EXPECT_NEAR(one[0], 0.0, 1e-7);
  // A one-point window writes only its first element, which is 0, and leaves the next at 7.
  EXPECT_EQ(one[1], 7.0f);
  MakeFFTWindow(nullptr, 0, 0.42, 0.5, 0.08, 1.0); // writes nothing
}

TEST(AnalysisWindowTest, SinusoidalSizes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float resolution, rate;
    int fft, window, hop;
  };
  // The window is about four periods, 4 * rate / resolution, made odd (4410 becomes 4411 at 40
  // Hz), and the FFT is twice the next power of two above it (4411, 8192, 16384); zero, negative,
  // NaN and over-limit resolutions give 8192, 4095, 512.
  const Case cases[] = {
      {32, 44100, 16384, 5513, 689},
      {40, 44100, 16384, 4411, 551},
      {0, 44100, 8192, 4095, 512},
      {-5, 44100, 8192, 4095, 512},
      {nan, 44100, 8192, 4095, 512},
      {20001, 44100, 8192, 4095, 512},
      {20000, 44100, 32, 9, 1},      // 8.82 -> 8, even, grows to 9
      {100, 44100, 4096, 1765, 220}, // 1764 even -> 1765
      {4, 1001, 2048, 1001, 125},    // exactly 1001: already odd
      {1e-9f, 44100, 1 << 21, kMaxAnalysisWindow, kMaxAnalysisWindow / 8},
  };
  for (const Case& c : cases) {
    int fft = 0, window = 0, hop = 0;
    ComputeWindowSize(c.resolution, c.rate, fft, window, hop);
    EXPECT_EQ(fft, c.fft) << c.resolution;
    EXPECT_EQ(window, c.window) << c.resolution;
    EXPECT_EQ(hop, c.hop) << c.resolution;
  }
}

TEST(AnalysisWindowTest, PhaseVocoderSizes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float window;
    int fft, windowOut, hop;
  };
  // The hop is a quarter of the FFT size, at least 1; invalid or over-limit windows give 2048,
  // 2048, 512.
  const Case cases[] = {
      {2048, 2048, 2047, 512},
      {2049, 4096, 2049, 1024},
      {4096, 4096, 4095, 1024},
      {1025, 2048, 1025, 512},
      {32768, 32768, 32767, 8192},
      {32769, 2048, 2048, 512},
      {0, 2048, 2048, 512},
      {-1, 2048, 2048, 512},
      {nan, 2048, 2048, 512},
      {0.5f, 2048, 2048, 512},
      {1, 2, 1, 1},
      {3, 4, 3, 1},
  };
  for (const Case& c : cases) {
    int fft = 0, window = 0, hop = 0;
    ComputePVOCParams(c.window, 44100, fft, window, hop);
    EXPECT_EQ(fft, c.fft) << c.window;
    EXPECT_EQ(window, c.windowOut) << c.window;
    EXPECT_EQ(hop, c.hop) << c.window;
  }
}

} // namespace
