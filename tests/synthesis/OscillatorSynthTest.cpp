#include "synthesis/OscillatorSynth.h"

#include "SoundFileReading.h"
#include "SynthTestSets.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>
#include <wx/filename.h>

namespace {

constexpr double kSr = 44100.0;
// The cosine table has 2048 entries with linear interpolation: at most
// (2 pi/2048)^2/8 = 1.2e-6 off; the float file adds rounding far below that.
constexpr double kTableError = 2e-6;

class OscillatorSynthTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseFloatWavOutput();
    dir = MakeTestDir("oscillators");
  }
  std::vector<float> Render(ZT_ParSet* set, bool withPhase, double timeScale = 1.0, double pitch = 1.0,
                            double gain = 1.0, double noise = 1.0, bool all = true, double sr = kSr) {
    const std::string path = dir + "/out.wav";
    EXPECT_TRUE(SynthWithPhase(set, path, sr, all, withPhase, true, timeScale, pitch, gain, noise));
    return ReadSound(path, &info);
  }
  std::string dir;
  SF_INFO info{};
};

// Two breakpoints, both 0.5: the amplitude rises as a parabola to 0.5 at
// the middle and falls back to 0; the phase starts at the first
// breakpoint's and runs at the (constant) frequency.
TEST_F(OscillatorSynthTest, TwoBreakpointPartialIsAParabolaOfAmplitude) {
  const float hz = 441.0f, phase0 = 1.0f;
  auto set = MakeSet({RowsPartial({{0.0f, hz, 0.5f, phase0}, {0.5f, hz, 0.5f, 0.0f}})});
  const std::vector<float> out = Render(set.get(), false);
  ASSERT_EQ(out.size(), 22050u);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 1);
  const double h = 22050 / 2.0, w = 6.2831855f * hz / kSr;
  for (size_t n = 0; n < out.size(); ++n) {
    const double a = 2 * 0.5 * n / h - 0.5 * n * n / (h * h);
    ASSERT_NEAR(out[n], a * std::cos(phase0 + w * n), 1e-5) << n; // phase accumulates over 22050 additions
  }
}

TEST_F(OscillatorSynthTest, WithPhaseMeetsEveryBreakpointPhase) {
  // Breakpoints 0.1 s apart at wandering frequencies with phases that do
  // not follow from the frequencies: the cubic must bend to meet them.
  const std::vector<std::vector<float>> rows = {
      {0.0f, 300.0f, 0.4f, 0.3f}, {0.1f, 310.0f, 0.4f, 2.0f}, {0.2f, 290.0f, 0.4f, 5.5f},
      {0.3f, 305.0f, 0.4f, 1.0f}, {0.4f, 300.0f, 0.4f, 4.0f}, {0.5f, 300.0f, 0.4f, 0.0f}};
  auto set = MakeSet({RowsPartial(rows)});
  const std::vector<float> out = Render(set.get(), true);
  ASSERT_EQ(out.size(), 22050u);
  for (size_t k = 1; k + 1 < rows.size(); ++k) { // inner breakpoints: amplitude exactly 0.4
    const size_t n = static_cast<size_t>(rows[k][0] * kSr + 0.5);
    EXPECT_NEAR(out[n], 0.4 * std::cos(rows[k][3]), 0.4 * kTableError) << k;
  }
  // Plain oscillators ignore the measured phases after the first breakpoint.
  const std::vector<float> plain = Render(set.get(), false);
  EXPECT_GT(std::abs(plain[8820] - 0.4 * std::cos(rows[2][3])), 0.01);
}

TEST_F(OscillatorSynthTest, SteadyPartialIsASinusoidAtTheRequestedPitchAndLength) {
  auto set = MakeSet({SteadyPartial(500.0f, 0.3f, 0.0f, 1.0f, 0.05f, 4)});
  struct Case {
    double timeScale, pitch, gain;
    size_t length;
  };
  const Case cases[] = {{1.0, 1.0, 1.0, 44100}, {2.0, 1.0, 1.0, 88200}, {-0.5, 1.5, 2.0, 22050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeScale);
    const std::vector<float> out = Render(set.get(), false, c.timeScale, c.pitch, c.gain);
    ASSERT_EQ(out.size(), c.length);
    double residual = 0.0;
    // Away from the fade-in and fade-out segments.
    const size_t edge = static_cast<size_t>(0.05 * std::abs(c.timeScale) * kSr) + 1;
    const double amp = FitSinusoid(out, edge, out.size() - edge, 6.2831855f * 500.0 * c.pitch / kSr, &residual);
    EXPECT_NEAR(amp, 0.3 * c.gain, 1e-4);
    EXPECT_LT(residual, 1e-4);
  }
}

TEST_F(OscillatorSynthTest, FileTakesTheDocumentSampleRate) {
  auto set = MakeSet({SteadyPartial(500.0f, 0.3f, 0.0f, 0.25f, 0.05f)});
  const std::vector<float> out = Render(set.get(), false, 1.0, 1.0, 1.0, 1.0, true, 48000.0);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(out.size(), 12000u);
}

// A noise gain of 10^1.2 makes partials without noise values pure noise
// bands (z = 1): no sinusoid is left, but the band carries energy.
TEST_F(OscillatorSynthTest, TopNoiseGainRendersNoiseBands) {
  auto set = MakeSet({SteadyPartial(1000.0f, 0.1f, 0.0f, 1.0f, 0.05f)});
  const std::vector<float> out = Render(set.get(), false, 1.0, 1.0, 1.0, std::pow(10.0, 1.2));
  double energy = 0.0;
  for (size_t n = 4410; n < 39690; ++n) energy += out[n] * out[n];
  const double rms = std::sqrt(energy / (39690 - 4410));
  EXPECT_GT(rms, 0.02);
  const double sine = FitSinusoid(out, 4410, 39690, 6.2831855f * 1000.0 / kSr, nullptr);
  EXPECT_LT(sine, 0.1 * 0.1); // the noise has no mean: the carrier's own amplitude is gone
}

TEST_F(OscillatorSynthTest, NoiseColumnWidensThePartial) {
  auto clean = MakeSet({SteadyPartial(1000.0f, 0.1f, 0.0f, 1.0f, 0.05f, 5, 0.0f)});
  auto noisy = MakeSet({SteadyPartial(1000.0f, 0.1f, 0.0f, 1.0f, 0.05f, 5, 0.5f)});
  double residualClean = 0.0, residualNoisy = 0.0;
  const double w = 6.2831855f * 1000.0 / kSr;
  FitSinusoid(Render(clean.get(), false), 4410, 39690, w, &residualClean);
  const double amp = FitSinusoid(Render(noisy.get(), false), 4410, 39690, w, &residualNoisy);
  EXPECT_LT(residualClean, 1e-5);
  EXPECT_GT(residualNoisy, 0.01);
  EXPECT_NEAR(amp, 0.1 * std::sqrt(0.5), 0.1 * 0.1); // sqrt(1 - z) of the carrier, plus the noise's chance share
}

// The noise is low-pass filtered white noise on the carrier: its band stays
// within the filter's width of the partial. Measured by the energy of the
// sample-to-sample differences against the signal's: for a band up to
// 1250 Hz it is below (2 pi 1250 / 44100)^2 = 0.032, for unfiltered noise
// near 1.
TEST_F(OscillatorSynthTest, NoiseStaysInABandAroundThePartial) {
  wxConfigBase::Get()->Write("syn_file_noise_bw", 250.0);
  wxConfigBase::Get()->Write("syn_file_noise_filter_order", 4L);
  struct Case {
    const char* name;
    int columns;
    float noise;      // the noise column's value
    double noiseGain; // the transport's noise control
  };
  const Case cases[] = {{"noise column", 5, 0.5f, 1.0}, {"top noise control", 4, 0.0f, std::pow(10.0, 1.2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = MakeSet({SteadyPartial(1000.0f, 0.1f, 0.0f, 1.0f, 0.05f, c.columns, c.noise)});
    const std::vector<float> out = Render(set.get(), false, 1.0, 1.0, 1.0, c.noiseGain);
    double energy = 0.0, change = 0.0;
    for (size_t n = 4410; n < 39690; ++n) {
      energy += out[n] * out[n];
      change += (out[n] - out[n - 1]) * (out[n] - out[n - 1]);
    }
    ASSERT_GT(energy, 0.0);
    EXPECT_LT(change / energy, 0.05);
  }
}

TEST_F(OscillatorSynthTest, NoiseFilterPreferencesAreClamped) {
  struct Case {
    double bw;
    long order;
    double designedBw;
    unsigned designedOrder;
  };
  const Case cases[] = {{5.0, 4, 10.0, 4}, {250.0, 40, 250.0, 20}, {250.0, 1, 250.0, 2}, {1e6, 4, 0.75 * kSr, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bw);
    wxConfigBase::Get()->Write("syn_file_noise_bw", c.bw);
    wxConfigBase::Get()->Write("syn_file_noise_filter_order", c.order);
    std::vector<double> b, a;
    ChebyshevLowpassCascadeBiquadCoeffs(c.designedOrder, c.designedBw, kSr, 1.0, b, a);
    const ZTBiquadCascade filter = DesignSynthNoiseFilter(kSr);
    EXPECT_EQ(filter.b, b);
    EXPECT_EQ(filter.a, a);
  }
}

// Oscillator methods render whole partials that have any selected
// breakpoint, and nothing of partials without one.
TEST_F(OscillatorSynthTest, SelectionOnlyRendersWholeSelectedPartials) {
  ZT_Par* selected = SteadyPartial(500.0f, 0.3f, 0.0f, 1.0f, 0.1f);
  selected->selection.insert(5u);
  ZT_Par* unselected = SteadyPartial(3000.0f, 0.3f, 0.0f, 1.0f, 0.1f);
  auto set = MakeSet({selected, unselected});
  set->UpdateSelectionStats();
  const std::vector<float> out = Render(set.get(), false, 1.0, 1.0, 1.0, 1.0, false);
  ASSERT_EQ(out.size(), 44100u);
  double residual = 0.0;
  EXPECT_NEAR(FitSinusoid(out, 4410, 39690, 6.2831855f * 500.0 / kSr, &residual), 0.3, 1e-4);
  EXPECT_LT(residual, 1e-4); // nothing of the 3 kHz partial
}

TEST_F(OscillatorSynthTest, ShortSegmentsAndLateStartsStayInPlace) {
  // A zero-length segment, and a second partial that starts at 0.6 s.
  auto set = MakeSet({RowsPartial({{0.0f, 500.0f, 0.2f}, {0.3f, 500.0f, 0.2f}, {0.3f, 800.0f, 0.2f},
                                   {0.5f, 800.0f, 0.2f}}),
                      SteadyPartial(700.0f, 0.2f, 0.6f, 0.8f, 0.05f)});
  const std::vector<float> out = Render(set.get(), false);
  ASSERT_EQ(out.size(), 35280u); // 0.8 s
  for (size_t n = 22051; n < 26460; ++n) ASSERT_EQ(out[n], 0.0f) << n; // the gap between 0.5 and 0.6 s
  // Just after the zero-length segment, early in the fade-out of the last: (1070/8820)^2 below 0.2 at most.
  EXPECT_NEAR(FitSinusoid(out, 13300, 14300, 6.2831855f * 800.0 / kSr, nullptr), 0.2, 0.2 * 0.015);
  EXPECT_NEAR(FitSinusoid(out, 29000, 33000, 6.2831855f * 700.0 / kSr, nullptr), 0.2, 1e-3);
}

TEST_F(OscillatorSynthTest, RefusedFormatWritesNothing) {
  wxConfigBase::Get()->Write("sound_data_format", wxString("8 bit PCM")); // WAV cannot hold signed 8-bit
  auto set = MakeSet({SteadyPartial(500.0f, 0.3f, 0.0f, 0.2f, 0.05f)});
  const std::string path = dir + "/refused.wav";
  EXPECT_FALSE(SynthWithPhase(set.get(), path, kSr, true, false, true, 1, 1, 1, 1));
  EXPECT_FALSE(wxFileName::FileExists(path));
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "The selected sound file format cannot be used.");
}

TEST_F(OscillatorSynthTest, UnopenablePathIsReported) {
  auto set = MakeSet({SteadyPartial(500.0f, 0.3f, 0.0f, 0.2f, 0.05f)});
  const std::string path = dir + "/no/such/folder/out.wav";
  EXPECT_FALSE(SynthWithPhase(set.get(), path, kSr, true, true, true, 1, 1, 1, 1));
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "Could not open sound file \"" + path + "\"");
  EXPECT_TRUE(TestHost().LoggedError("Could not open sound file"));
}

} // namespace
