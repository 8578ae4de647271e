/*
 * Tests the phase-vocoder resynthesis from end to end. PVOCSynthSize and ValidPVOCPartials decide
 * which partial sets count as bin analyses. PVOCSynth::Init derives the FFT size, hop, window and
 * per-bin phases from the set and the shared model's time scale. SynthPVOCBuffer produces frames,
 * and SynthOverlapPVOC writes their overlap-add to a float WAV that each test reads back. BinSet
 * builds the synthetic analyses, one partial per bin, and SetUp and TearDown both put the model's
 * time scale back to 1 because several tests change it.
 */
#include "synthesis/PVOCSynth.h"

#include "SoundFileReading.h"
#include "SynthTestSets.h"
#include "support/RecordingHost.h"
#include "synthesis/SynthModel.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>
#include <wx/filename.h>

#include <functional>

namespace {

constexpr double kSr = 44100.0;

// A phase-vocoder-like set: n partials (bin i at i * sr / N Hz), one
// breakpoint per `step` seconds over [0, duration], amplitude amp(i),
// phase column phase(i).
std::unique_ptr<ZT_ParSet> BinSet(int n, int N, double duration, double step, const std::function<float(int)>& amp,
                                  const std::function<float(int)>& phase = [](int) { return 0.0f; }) {
  std::vector<ZT_Par*> partials;
  // The breakpoint times are duration * f / frames, so the last one lands exactly on duration even
  // when step does not divide it; for example, 0.1 s at 0.05 s gives 2 frames and 3 rows at 0,
  // 0.05 and 0.1.
  const int frames = static_cast<int>(std::lround(duration / step));
  for (int i = 0; i < n; ++i) {
    auto* p = new ZT_Par(4, frames + 1);
    for (int f = 0; f <= frames; ++f) {
      // Row layout is time, frequency, amplitude, phase; bin i sits at i * kSr / N, so bin 40 of N
      // = 1024 is about 1722.7 Hz.
      const float row[4] = {static_cast<float>(duration * f / frames), static_cast<float>(i * kSr / N), amp(i),
                            phase(i)};
      p->AppendElem(row, 4);
    }
    p->UpdateStats();
    partials.push_back(p);
  }
  return MakeSet(partials);
}

class PVOCSynthTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseFloatWavOutput();
    // Init reads this field, so a value left at 2 by an earlier test would halve every analysis
    // hop here.
    SynthModel::SetupSynthModel()->timeScale = 1.0f;
    dir = MakeTestDir("pvoc");
  }
  void TearDown() override { SynthModel::SetupSynthModel()->timeScale = 1.0f; }
  std::vector<float> Render(ZT_ParSet* set) {
    const std::string path = dir + "/out.wav";
    EXPECT_TRUE(SynthOverlapPVOC(set, path, kSr));
    return ReadSound(path);
  }
  std::string dir;
};

TEST_F(PVOCSynthTest, ValidSetsAndTheirSizes) {
  struct Case {
    int partials, size;
    bool valid;
  };
  // Counts of N/2 + 1 (bins 0 to Nyquist) or N/2 map to size N: 9 and 513 give 16 and 1024, 2 and
  // 512 give 4 and 1024. Six fits neither, one partial passes the validity check with size 0, and
  // 32768 partials would need 65536, which gives 0.
  const Case cases[] = {{1, 0, true}, {2, 4, true},      {3, 4, true},        {5, 8, true},
                        {9, 16, true}, {6, 0, false},    {512, 1024, true},   {513, 1024, true},
                        {1025, 2048, true}, {16385, 32768, true}, {32768, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partials);
    EXPECT_EQ(PVOCSynthSize(c.partials), c.size);
    // Sets are built only up to 1025 partials. They all use N = 4, so their frequencies do not
    // match the size, and validity here does not depend on that spacing.
    if (c.partials <= 1025) {
      auto set = BinSet(c.partials, 4, 0.1, 0.05, [](int) { return 0.1f; });
      EXPECT_EQ(ValidPVOCPartials(set.get()), c.valid);
    }
  }
  auto empty = MakeSet({});
  EXPECT_FALSE(ValidPVOCPartials(empty.get()));
  EXPECT_FALSE(ValidPVOCPartials(nullptr));
  // Rows that hold only time and frequency are refused, while two SteadyPartials at 0 and 100 Hz,
  // which are not the bins of any size, pass.
  auto narrow = MakeSet({RowsPartial({{0.0f, 100.0f}, {1.0f, 100.0f}}), RowsPartial({{0.0f, 100.0f}, {1.0f, 100.0f}})});
  EXPECT_FALSE(ValidPVOCPartials(narrow.get()));
  auto threeWide = MakeSet({SteadyPartial(0, 0.1f, 0, 1, 0.5f), SteadyPartial(100, 0.1f, 0, 1, 0.5f)});
  EXPECT_TRUE(ValidPVOCPartials(threeWide.get()));
  auto uneven = BinSet(4, 8, 1.0, 0.01, [](int) { return 0.1f; });
  // One partial that ends a frame early, at 0.99 s instead of 1 s, is enough to make the whole set
  // invalid.
  uneven->Partial(2)->RemoveElem(uneven->Partial(2)->count - 1); // ends at 0.99 s
  uneven->Partial(2)->UpdateStats();
  EXPECT_FALSE(ValidPVOCPartials(uneven.get()));
}

TEST_F(PVOCSynthTest, InitSetsGeometry) {
  // 1025 partials give fftSize 2048, and a step of 512 / kSr gives hop 512. Output starts half a
  // frame early at -1024, and the window's last point is 0.
  auto set = BinSet(1025, 2048, 0.1, 512 / kSr, [](int) { return 0.0f; });
  PVOCSynth synth;
  ASSERT_TRUE(synth.Init(set.get()));
  EXPECT_EQ(synth.fftSize, 2048);
  EXPECT_EQ(synth.hop, 512);
  EXPECT_EQ(synth.outputPosition, -1024);
  EXPECT_FLOAT_EQ(synth.analysisHop, 512.0f);
  EXPECT_EQ(synth.window[2047], 0.0f);
  EXPECT_EQ(synth.outPhase.size(), 1025u);
  // Hann over N - 1 points: the squares sum to 3(N - 1)/8 within 0.2%.
  EXPECT_NEAR(synth.windowNorm, 8.0 / 3.0, 8.0 / 3.0 * 2e-3);

  SynthModel::SetupSynthModel()->timeScale = 2.0f; // half speed: frames step half as far in the input
  // Init can be called again on the same object and re-reads the model, so only analysisHop
  // changes; the output hop stays 512.
  ASSERT_TRUE(synth.Init(set.get()));
  EXPECT_FLOAT_EQ(synth.analysisHop, 256.0f);

  auto six = BinSet(6, 8, 0.1, 0.05, [](int) { return 0.1f; });
  EXPECT_FALSE(synth.Init(six.get()));
}

TEST_F(PVOCSynthTest, LengthFollowsTheEndTimeWithOneShortLastBlock) {
  // A hop of 256 over 1 s: 44100 = 172 * 256 + 68, so 172 full blocks and one short last block of
  // 68 samples, which is logged as a warning exactly once.
  auto set = BinSet(512, 1024, 1.0, 256 / kSr, [](int i) { return i == 40 ? 0.5f : 0.0f; });
  const std::vector<float> out = Render(set.get());
  EXPECT_EQ(out.size(), 44100u);
  int warnings = 0;
  for (const auto& line : TestHost().logs)
    if (line.text.rfind("Warning: SynthOverlapPVOC output length", 0) == 0) ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(TestHost().Logged("Warning: SynthOverlapPVOC output length 68"));
}

TEST_F(PVOCSynthTest, FramesWithoutPeaksAreSilent) {
  struct Case {
    const char* name;
    int partials, N;
    std::function<float(int)> amp;
  };
  // None of these spectra has a bin above both of its neighbours: all equal, monotonic up or down,
  // or a two-bin plateau. Each 0.05 s rendering (2205 samples) is therefore all zeros.
  const Case cases[] = {
      {"three bins never peak", 3, 4, [](int) { return 0.5f; }},
      {"all zero", 9, 16, [](int) { return 0.0f; }},
      {"rising", 9, 16, [](int i) { return 0.05f * i; }},
      {"falling", 9, 16, [](int i) { return 0.5f - 0.05f * i; }},
      {"flat top", 9, 16, [](int i) { return i == 4 || i == 5 ? 0.5f : 0.1f * (i < 4 ? i : 9 - i); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = BinSet(c.partials, c.N, 0.05, 0.01, c.amp);
    const std::vector<float> out = Render(set.get());
    EXPECT_EQ(out.size(), 2205u);
    for (float s : out) ASSERT_EQ(s, 0.0f);
  }
}

// A lone steady peak (its neighbours far below) comes out as the sinusoid
// of its bin with the phase running on at the bin's frequency; its
// amplitude is the bin's magnitude times the overlap-added window gain:
// four windows at a quarter hop sum to 4 * mean(window), times windowNorm
// and 1/4.
TEST_F(PVOCSynthTest, SteadyPeakIsASinusoid) {
  const int N = 1024, bin = 40;
  auto set = BinSet(N / 2 + 1, N, 1.0, 256 / kSr, [](int i) {
    const int d = std::abs(i - bin);
    return d == 0 ? 0.3f : d == 1 ? 2e-5f : d == 2 ? 1e-5f : 0.0f;
  });
  PVOCSynth probe;
  ASSERT_TRUE(probe.Init(set.get()));
  double windowSum = 0.0;
  for (float w : probe.window) windowSum += w;
  // With a Hann mean near 0.5 and windowNorm near 8/3, the gain is 4 * 0.5 * 8/3 * 0.25 ≈ 1.33, so
  // amplitude 0.3 comes out near 0.4.
  const double gain = 4.0 * windowSum / N * probe.windowNorm * 0.25;
  const std::vector<float> out = Render(set.get());
  ASSERT_EQ(out.size(), 44100u);
  double residual = 0.0;
  // Skips the first and last N samples, where fewer than four windows overlap.
  const double amp = FitSinusoid(out, N, out.size() - N, 2 * M_PI * bin / N, &residual);
  EXPECT_NEAR(amp, 0.3 * gain, 0.3 * gain * 1e-3); // the window sum ripples by 0.1% (period N - 1, hop N/4)
  EXPECT_LT(residual, 0.3 * gain * 2e-3);
}

TEST_F(PVOCSynthTest, PeakPhaseAdvancesAndRegionKeepsOffsets) {
  const int N = 16;
  auto set = BinSet(9, N, 0.1, 0.001, [](int i) { return i == 4 ? 0.5f : i == 3 || i == 5 ? 0.3f : 0.1f; },
                    [](int i) { return 0.1f * i; });
  PVOCSynth synth;
  ASSERT_TRUE(synth.Init(set.get()));
  int count = 0;
  ASSERT_NE(SynthPVOCBuffer(count, &synth), nullptr); // three frames: Δ = 0, then twice ω f
  EXPECT_EQ(count, 4);
  // omega is the phase per Hz over one 4-sample hop, computed in float. Each frame after the first
  // advances the peak by omega times its frequency 4 * kSr / N.
  const float omega = static_cast<float>(4 * 6.2831854820251465 / kSr);
  const double peak = 2.0 * omega * (4 * kSr / N);
  EXPECT_NEAR(synth.outPhase[4], std::fmod(peak, 6.2831854820251465), 1e-4);
  for (int j = 0; j <= 8; ++j) // one region: every bin keeps its analysed offset to the peak
    EXPECT_NEAR(std::remainder(synth.outPhase[j] - synth.outPhase[4] - 0.1 * (j - 4), 2 * M_PI), 0.0, 1e-4) << j;
}

TEST_F(PVOCSynthTest, LoudPeaksAreClipped) {
  // Bin 10 at amplitude 40 would reach far beyond 1; a maximum of exactly 1 shows the output is
  // limited to full scale.
  auto set = BinSet(33, 64, 0.2, 16 / kSr, [](int i) { return i == 10 ? 40.0f : i == 9 || i == 11 ? 20.0f : 0.0f; });
  const std::vector<float> out = Render(set.get());
  float peak = 0.0f;
  for (float s : out) peak = std::max(peak, std::abs(s));
  EXPECT_EQ(peak, 1.0f);
}

TEST_F(PVOCSynthTest, HalfSpeedStretchesWithDecayingTail) {
  // Time scale 2 doubles the 1 s input to about 88200 samples, within one FFT size (512). TearDown
  // resets the scale.
  auto set = BinSet(257, 512, 1.0, 128 / kSr, [](int i) { return i == 20 ? 0.5f : i == 19 || i == 21 ? 0.25f : 0.0f; });
  SynthModel::SetupSynthModel()->timeScale = 2.0f;
  const std::vector<float> out = Render(set.get());
  EXPECT_NEAR(double(out.size()), 2.0 * 44100, 512.0);
  // After the last frame (input time 1 s at output 2 s) only the overlap of
  // earlier frames remains: it dies out, nothing repeats.
  float tail = 0.0f, body = 0.0f;
  for (size_t n = 0; n + 64 < out.size(); ++n) body = std::max(body, std::abs(out[n]));
  for (size_t n = out.size() - 64; n < out.size(); ++n) tail = std::max(tail, std::abs(out[n]));
  EXPECT_GT(body, 0.3f);
  // The last 64 samples lie under the last eighth of the last frame's window.
  EXPECT_LT(tail, 0.25f * body);
}

TEST_F(PVOCSynthTest, UnusableSetsAreRefusedWithoutAFile) {
  struct Case {
    const char* name;
    int partials;
  };
  // Both sets use N = 4 and are refused by SynthOverlapPVOC with the same message, before any file
  // is created.
  const Case cases[] = {{"one partial: no hop", 1}, {"six partials: no size", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost().Clear();
    auto set = BinSet(c.partials, 4, 0.1, 0.01, [](int) { return 0.1f; });
    const std::string path = dir + "/refused.wav";
    EXPECT_FALSE(SynthOverlapPVOC(set.get(), path, kSr));
    EXPECT_FALSE(wxFileName::FileExists(path));
    ASSERT_EQ(TestHost().errors.size(), 1u);
    EXPECT_EQ(TestHost().errors[0].message, "This document does not appear to be a valid phase vocoder analysis.");
  }
  int count = 7;
  PVOCSynth idle;
  // A synth that was never initialised yields no buffer and overwrites count with 0.
  EXPECT_EQ(SynthPVOCBuffer(count, &idle), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(PVOCSynthTest, FileFailuresAreReported) {
  auto set = BinSet(5, 8, 0.1, 0.01, [](int) { return 0.1f; });
  const std::string unopenable = dir + "/missing/out.wav";
  EXPECT_FALSE(SynthOverlapPVOC(set.get(), unopenable, kSr));
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "Could not open sound file \"" + unopenable + "\"");

  // The first error is not cleared, so the format refusal is checked as the last entry rather than
  // the first.
  wxConfigBase::Get()->Write("sound_data_format", wxString("8 bit PCM"));
  const std::string refused = dir + "/refused.wav";
  EXPECT_FALSE(SynthOverlapPVOC(set.get(), refused, kSr));
  EXPECT_FALSE(wxFileName::FileExists(refused));
  EXPECT_EQ(TestHost().errors.back().message, "The selected sound file format cannot be used.");
}

} // namespace
