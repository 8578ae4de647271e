#include "synthesis/FrameSynth.h"

#include "dsp/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int N = 512, kOver = 32, kWidth = 9, kHop = 192;

class FrameSynthTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fft.Ready());
    ASSERT_TRUE(make_oversampled_window(N, kOver, kWidth, lobeRe, lobeIm));
    fill_tri_window(tri.data(), N, 3, 4);
    fill_inverse_window(inverse.data(), N, tri.data());
  }
  // One frame of one partial.
  std::vector<float> Render(float bin, float phase, float amp, float noise = 0.0f) {
    std::vector<float> frame(N), imag(N);
    synthesize_sinusoids_with_noise(&bin, &phase, &amp, 1, N, kOver, kWidth, frame.data(), imag.data(),
                                    lobeRe.data(), lobeIm.data(), inverse.data(), &fft, &noise, random);
    return frame;
  }
  // The frame the synthesizer promises: amp * tri[n] * cos(2 pi l (n - N)/N + phase).
  double Ideal(int n, double bin, double phase, double amp) const {
    return amp * tri[n] * std::cos(2.0 * M_PI * bin * (n - N) / N + phase);
  }
  double MaxDeviation(const std::vector<float>& frame, double bin, double phase, double amp) const {
    double worst = 0.0;
    for (int n = 0; n < N; ++n) worst = std::max(worst, std::abs(frame[n] - Ideal(n, bin, phase, amp)));
    return worst;
  }

  ZTFFT fft{N};
  std::vector<float> lobeRe, lobeIm, tri = std::vector<float>(N), inverse = std::vector<float>(N);
  ZTNoiseRandom random;
};

TEST_F(FrameSynthTest, TriangularWindowShape) {
  EXPECT_EQ(tri[63], 0.0f);
  EXPECT_EQ(tri[64], 0.0f);
  EXPECT_FLOAT_EQ(tri[64 + 1], 1.0f / 191);
  EXPECT_EQ(tri[64 + 191], 1.0f);
  EXPECT_EQ(tri[64 + 192], 1.0f);
  EXPECT_FLOAT_EQ(tri[447], 0.0f);
  EXPECT_EQ(tri[448], 0.0f);
  // Two windows a hop apart cover the hop with exactly 1 (to float rounding).
  for (int i = 0; i < kHop; ++i) EXPECT_NEAR(tri[256 + i] + tri[64 + i], 1.0f, 1e-6f) << i;
}

TEST_F(FrameSynthTest, OversampledWindowSpectrumLayout) {
  ASSERT_EQ(lobeRe.size(), 320u);
  // Periodic Hamming: W(0) = 0.54 N, W(+-1) = -0.23 N, W(other integers) = 0.
  EXPECT_NEAR(lobeRe[160], 0.54 * N, 1e-3);
  EXPECT_EQ(lobeIm[160], 0.0f);
  EXPECT_NEAR(lobeRe[160 - kOver], -0.23 * N, 1e-3);
  EXPECT_NEAR(lobeRe[160 + kOver], -0.23 * N, 1e-3);
  EXPECT_NEAR(std::hypot(lobeRe[160 - 2 * kOver], lobeIm[160 - 2 * kOver]), 0.0, 1e-3);
  for (int k = 1; k <= 150; ++k) { // entry c+k is the conjugate of entry c-k
    EXPECT_EQ(lobeRe[160 + k], lobeRe[160 - k]);
    EXPECT_EQ(lobeIm[160 + k], -lobeIm[160 - k]);
  }
  std::vector<float> re, im;
  EXPECT_FALSE(make_oversampled_window(N, 3, kWidth, re, im)); // 1536 is not a power of two
  EXPECT_TRUE(re.empty());
}

// Tolerances are relative to the amplitude. Integer-bin partials hit only
// the exact lobe values, so the frame is the
// ideal one to float rounding (1e-6); fractional ones are quantised to
// 1/32 bin and cut to 9 lobe bins (0.004 of the amplitude).
TEST_F(FrameSynthTest, SinglePartialIsTheWindowedSinusoid) {
  struct Case {
    float bin, phase, amp;
    double renderedBin, tolerance;
  };
  const Case cases[] = {
      {10.0f, 0.0f, 1.0f, 10.0, 1e-6},
      {10.0f, 1.3f, 0.5f, 10.0, 1e-6},
      {1.0f, 0.7f, 1.0f, 1.0, 1e-6},         // lobe bins -3..-1 fold onto 3..1
      {20.1f, 0.4f, 1.0f, 20.0625, 0.004},   // rounds toward the nearest bin: 20 + 2/32
      {20.6f, -2.0f, 1.0f, 20.59375, 0.004}, // 21 - 13/32
      {100.3f, 3.0f, 0.25f, 100.28125, 0.004}, // -9.6 + 0.5 truncates to -9: 100 + 9/32
      {512.0f + 10.0f, 0.0f, 1.0f, 10.0, 1e-6}, // reduced modulo N
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    EXPECT_LT(MaxDeviation(Render(c.bin, c.phase, c.amp), c.renderedBin, c.phase, c.amp), c.tolerance * c.amp);
  }
  // bins 20.1 must not pass as 20.1 or 20.0 with the tight tolerance.
  EXPECT_GT(MaxDeviation(Render(20.1f, 0.4f, 1.0f), 20.1, 0.4, 1.0), 0.01);
}

TEST_F(FrameSynthTest, SkippedAndDroppedPartialsLeaveSilence) {
  struct Case {
    float bin, amp;
  };
  // -3.25 wraps to 508.75, above N/2: all its lobe bins lie beyond 256.
  const Case cases[] = {{-3.25f, 1.0f}, {300.0f, 1.0f}, {50.0f, 0.0f}, {50.0f, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    for (float s : Render(c.bin, 0.5f, c.amp)) ASSERT_EQ(s, 0.0f);
  }
}

// The regrouped lobe table is only a faster way to the same sums: frames
// from both paths are identical, bit for bit, across the spectrum
// (folding near 0 Hz and dropping above N/2 included).
TEST_F(FrameSynthTest, RegroupedLobeTableGivesTheSameFrame) {
  ZTLobePhases grouped;
  ASSERT_TRUE(make_lobe_phases(lobeRe.data(), lobeIm.data(), kOver, kWidth, grouped));
  std::vector<float> bins, phases, amps;
  for (int i = 0; i < 300; ++i) {
    bins.push_back(-6.0f + i * 0.9173f); // -6 .. 268 bins
    phases.push_back(0.37f * i);
    amps.push_back(0.001f * (1 + i % 7));
  }
  std::vector<float> a(N), b(N), imag(N);
  synthesize_sinusoids_with_noise(bins.data(), phases.data(), amps.data(), 300, N, kOver, kWidth, a.data(),
                                  imag.data(), lobeRe.data(), lobeIm.data(), inverse.data(), &fft, nullptr, random);
  synthesize_sinusoids_with_noise(bins.data(), phases.data(), amps.data(), 300, N, kOver, kWidth, b.data(),
                                  imag.data(), lobeRe.data(), lobeIm.data(), inverse.data(), &fft, nullptr, random,
                                  &grouped);
  for (int n = 0; n < N; ++n) ASSERT_EQ(a[n], b[n]) << n;
  EXPECT_FALSE(make_lobe_phases(lobeRe.data(), lobeIm.data(), kOver, 13, grouped)); // wider than the lanes
}

TEST_F(FrameSynthTest, NoiseFractionSplitsSineAndBand) {
  const float bin = 40.0f, phase = 0.3f;
  ZTNoiseRandom seed = random;
  random = seed;
  const std::vector<float> pureNoise = Render(bin, phase, 1.0f, 1.0f);
  random = seed;
  const std::vector<float> half = Render(bin, phase, 1.0f, 0.5f);
  const std::vector<float> pureSine = Render(bin, phase, 1.0f, 0.0f);
  // noise 1: no sinusoid, a band of amplitude sqrt(2)/2 that is not silent.
  double noiseEnergy = 0.0;
  for (float s : pureNoise) noiseEnergy += s * s;
  EXPECT_GT(noiseEnergy, 1.0);
  // noise 0.5 = sqrt(0.5) of the sinusoid + (sqrt(1)/sqrt(2)) of the noise band
  // with the same draw (the frame is linear in both parts).
  for (int n = 0; n < N; ++n)
    EXPECT_NEAR(half[n], std::sqrt(0.5) * pureSine[n] + std::sqrt(0.5) * pureNoise[n], 1e-5) << n;
}

TEST_F(FrameSynthTest, NoiseBandStaysAroundThePartial) {
  std::vector<float> frame = Render(100.0f, 0.0f, 1.0f, 1.0f);
  // Undo the inverse window inside the triangle and look at the spectrum.
  std::vector<float> re(N, 0.0f), im(N, 0.0f);
  for (int n = 0; n < N; ++n) re[n] = frame[n];
  fft.DFT(re.data(), im.data());
  double inside = 0.0, outside = 0.0;
  for (int k = 1; k < N / 2; ++k) {
    const double p = double(re[k]) * re[k] + double(im[k]) * im[k];
    (std::abs(k - 100) <= 20 ? inside : outside) += p;
  }
  // The band is 31 bins wide; the triangle's own leakage puts well under 1% outside.
  EXPECT_LT(outside, 0.01 * inside);
}

// Two frames a hop apart with the phase advanced by the frequency's hop
// increment (the realtime model's update) cross-fade into one continuous
// sinusoid of constant amplitude.
TEST_F(FrameSynthTest, SuccessiveFramesOverlapAddToContinuousSinusoid) {
  const double bin = 30.0 - 5.0 / kOver; // on the 1/32 grid below its nearest bin: not moved
  const double phase0 = 1.0, phase1 = phase0 + 2.0 * M_PI * bin * kHop / N;
  const std::vector<float> prev = Render(float(bin), float(phase0), 0.8f);
  const std::vector<float> cur = Render(float(bin), float(std::fmod(phase1, 2 * M_PI)), 0.8f);
  for (int i = 0; i < kHop; ++i) {
    // Output sample i lies at sample 256 + i of prev, so at N - 256 + i before prev's reference point.
    const double ideal = 0.8 * std::cos(2.0 * M_PI * bin * (256 + i - N) / N + phase0);
    EXPECT_NEAR(prev[256 + i] + cur[64 + i], ideal, 0.004 * 0.8 * 2) << i; // two frames' lobe-cut errors
  }
}

} // namespace
