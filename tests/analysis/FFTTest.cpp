#include "dsp/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

TEST(FFTTest, OnlyPowersOfTwoFromTwoAreReady) {
  struct Case {
    int n;
    bool ready;
  };
  const Case cases[] = {{-4, false}, {0, false}, {1, false},    {2, true},   {3, false},
                        {6, false},  {8, true},  {1000, false}, {4096, true}};
  for (const Case& c : cases) {
    ZTFFT fft(c.n);
    EXPECT_EQ(fft.Ready(), c.ready) << "n = " << c.n;
  }
  EXPECT_EQ(ZTFFT(4096).Log2Size(), 12);
}

// Direct O(n^2) DFT in double with the exponent sign given.
std::vector<std::complex<double>> NaiveDFT(const std::vector<float>& re, const std::vector<float>& im,
                                           int sign) {
  const size_t n = re.size();
  std::vector<std::complex<double>> out(n);
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < n; ++j)
      out[k] += std::complex<double>(re[j], im[j]) *
                std::polar(1.0, sign * 2.0 * M_PI * double(j * k % n) / double(n));
  return out;
}

class FFTSizeTest : public ::testing::TestWithParam<int> {};

// Both directions against a direct sum, on data of unit size with an
// unaligned copy too: tolerance 1e-4 relative to n, float rounding over
// log2 n butterfly stages.
TEST_P(FFTSizeTest, MatchesDirectSumUnscaledBothWays) {
  const int n = GetParam();
  ZTFFT fft(n);
  ASSERT_TRUE(fft.Ready());
  std::vector<float> re(n), im(n);
  for (int i = 0; i < n; ++i) {
    re[i] = float(std::sin(0.7 * i) + 0.25 * (i % 3));
    im[i] = float(std::cos(1.3 * i) - 0.5 * (i % 2));
  }
  for (int sign : {-1, +1}) {
    const auto expected = NaiveDFT(re, im, sign);
    // offset 1 puts the arrays off the SIMD alignment.
    for (int offset : {0, 1}) {
      std::vector<float> r(n + 1), m(n + 1);
      std::copy(re.begin(), re.end(), r.begin() + offset);
      std::copy(im.begin(), im.end(), m.begin() + offset);
      if (sign < 0)
        fft.DFT(r.data() + offset, m.data() + offset);
      else
        fft.IDFT(r.data() + offset, m.data() + offset);
      for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(r[k + offset], expected[k].real(), 1e-4 * n) << "sign " << sign << " bin " << k;
        ASSERT_NEAR(m[k + offset], expected[k].imag(), 1e-4 * n) << "sign " << sign << " bin " << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FFTSizeTest, ::testing::Values(2, 4, 16, 256, 2048));

TEST(FFTTest, ImpulseGivesFlatSpectrumAndRoundTripScalesByN) {
  const int n = 1024;
  ZTFFT fft(n);
  ASSERT_TRUE(fft.Ready());
  std::vector<float> re(n, 0.0f), im(n, 0.0f);
  re[0] = 1.0f;
  fft.DFT(re.data(), im.data());
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(re[k], 1.0f);
    ASSERT_EQ(im[k], 0.0f);
  }
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = float(i % 7) - 3.0f;
    y[i] = float(i % 5) * 0.5f;
  }
  re = x;
  im = y;
  fft.DFT(re.data(), im.data());
  fft.IDFT(re.data(), im.data());
  // 1e-5 relative: float rounding of two passes of 10 stages.
  for (int i = 0; i < n; ++i) {
    ASSERT_NEAR(re[i], x[i] * n, 1e-5 * n * 4);
    ASSERT_NEAR(im[i], y[i] * n, 1e-5 * n * 4);
  }
}

// The work arrays run the same plan as DFT, without the copies: the same
// bits come out, interleaved, and the input is left as it was.
TEST(FFTTest, TransformInWorkArraysEqualsDFTAndKeepsInput) {
  const int n = 512;
  ZTFFT fft(n);
  ASSERT_TRUE(fft.Ready());
  std::vector<float> re(n), im(n);
  for (int i = 0; i < n; ++i) {
    re[i] = float(std::cos(0.37 * i * i));
    im[i] = float(i % 11) / 11.0f;
  }
  std::copy(re.begin(), re.end(), fft.WorkReal());
  std::copy(im.begin(), im.end(), fft.WorkImag());
  fft.DFTWork();
  EXPECT_EQ(re, std::vector<float>(fft.WorkReal(), fft.WorkReal() + n));
  EXPECT_EQ(im, std::vector<float>(fft.WorkImag(), fft.WorkImag() + n));
  std::vector<float> spectrumRe(n), spectrumIm(n);
  for (int k = 0; k < n; ++k) {
    spectrumRe[k] = fft.Spectrum()[2 * k];
    spectrumIm[k] = fft.Spectrum()[2 * k + 1];
  }
  fft.DFT(re.data(), im.data());
  EXPECT_EQ(re, spectrumRe);
  EXPECT_EQ(im, spectrumIm);
}

TEST(FFTTest, VectorMultiplyIsElementWiseAndMayAlias) {
  std::vector<float> a = {1, 2, 3, -4}, b = {0.5f, 0.5f, -1, 2};
  vector_multiply(a.data(), b.data(), a.data(), a.size());
  EXPECT_EQ(a, (std::vector<float>{0.5f, 1, -3, -8}));
}

} // namespace

#include "analysis/FastAtan.h"

namespace {

// Against the library over all quadrants, both axes and tiny and huge
// magnitudes: 3e-7 rad is the documented bound (a few float ulp near pi).
TEST(FastAtanTest, AgreesWithTheLibraryEverywhere) {
  double worst = 0.0;
  for (float scale : {1e-30f, 1e-3f, 1.0f, 1e20f})
    for (int i = 0; i < 3600; ++i) {
      const double angle = -M_PI + 2.0 * M_PI * i / 3600.0;
      const float y = float(std::sin(angle)) * scale, x = float(std::cos(angle)) * scale;
      worst = std::max(worst, std::fabs(double(fast_atan2f(y, x)) - std::atan2(double(y), double(x))));
    }
  EXPECT_LT(worst, 3e-7);
  EXPECT_EQ(fast_atan2f(0.0f, 0.0f), 0.0f);
  EXPECT_NEAR(fast_atan2f(0.0f, -1.0f), M_PI, 3e-7);
  EXPECT_NEAR(fast_atan2f(-1.0f, 0.0f), -M_PI / 2, 3e-7);
  EXPECT_TRUE(std::isnan(fast_atan2f(std::nanf(""), 1.0f)));
}

} // namespace
