// Analysis followed by resynthesis of a steady harmonic tone: what the
// oscillators with phase leave when subtracted from the source (by hand and
// as the residual sound), and how well the phase-vocoder resynthesis keeps
// each harmonic's amplitude.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "analysis/Spectrogram.h"
#include "host/Progress.h"
#include "synthesis/OscillatorSynth.h"
#include "synthesis/PVOCSynth.h"
#include "synthesis/Residual.h"
#include "synthesis/SynthModel.h"

#include "SoundFileReading.h"
#include "SynthTestSets.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>

#include <cstdio>
#include <fstream>

namespace {

constexpr double kSr = 44100.0;
constexpr double kFundamental = 220.0;
// Six harmonics of 220 Hz with amplitude 0.25 / k: 0.25, 0.125, and so on down to about 0.042.
// Their sum stays below 0.25 × 2.45 ≈ 0.61, inside full scale.
constexpr int kHarmonics = 6;

double HarmonicAmp(int k) { return 0.25 / k; }

// One second of the tone as a float WAV file.
std::string WriteTone(const std::string& dir) {
  const std::string path = dir + "/tone.wav";
  SF_INFO info{};
  info.samplerate = static_cast<int>(kSr);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  std::vector<float> x(static_cast<size_t>(kSr));
  for (size_t n = 0; n < x.size(); ++n) {
    double s = 0.0;
    // Harmonic k starts at phase 0.7 k radians rather than zero, so the oscillators must reproduce
    // each phase to cancel the source.
    for (int k = 1; k <= kHarmonics; ++k) s += HarmonicAmp(k) * std::cos(2 * M_PI * kFundamental * k * n / kSr + 0.7 * k);
    x[n] = static_cast<float>(s);
  }
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr);
  sf_write_float(f, x.data(), static_cast<sf_count_t>(x.size()));
  sf_close(f);
  return path;
}

double DbOf(double ratio) { return 20.0 * std::log10(ratio); }

class AnalysisRoundTripTest : public ::testing::Test {
protected:
  // Runs before each test: float WAV output, a synth time scale of 1, a fresh folder holding the
  // tone, and the source samples read back for frame-by-frame comparison.
  void SetUp() override {
    UseFloatWavOutput();
    SynthModel::SetupSynthModel()->timeScale = 1.0f;
    dir = MakeTestDir("round-trip");
    source = WriteTone(dir);
    original = ReadSound(source);
  }
  // The sinusoidal analysis of the tone (with phases).
  std::unique_ptr<ZT_ParSet> Analyze() {
    ZTPropertyMap params, info;
    // 100 Hz, below the 220 Hz spacing of the harmonics.
    params[zt_analysis_keys::kFrequencyResolution] = wxVariant(100.0);
    ZTAnalysisOutput analysis;
    EXPECT_TRUE(RunSinusoidalAnalysis(source, params, info, analysis));
    return std::move(analysis.set);
  }
  std::string dir, source;
  std::vector<float> original;
};

ZTSpectrogram SpectrogramOf(const std::string& path) {
  ZTSpectrogramRequest request;
  request.path = path;
  request.startTime = 0.1; // clear of the partials' fades at both ends
  request.endTime = 0.8;
  request.lowFrequency = 0.0;
  request.highFrequency = 2000.0;
  // 14 columns over 0.7 s is 0.05 s a column.
  request.columns = 14;
  request.rows = 400; // 5 Hz rows
  return ComputeSpectrogram(request);
}

TEST_F(AnalysisRoundTripTest, OscillatorsWithPhaseLeaveASmallResidual) {
  ZTPropertyMap params, info;
  params[zt_analysis_keys::kFrequencyResolution] = wxVariant(100.0);
  ZTAnalysisOutput analysis;
  ASSERT_TRUE(RunSinusoidalAnalysis(source, params, info, analysis));
  ASSERT_GE(analysis.set->count, kHarmonics);

  const std::string path = dir + "/resynth.wav";
  ASSERT_TRUE(SynthWithPhase(analysis.set.get(), path, analysis.sampleRate, true, true, true, 1, 1, 1, 1));
  const std::vector<float> out = ReadSound(path);
  ASSERT_GE(out.size(), size_t(0.8 * kSr));

  // Away from the first and last 0.1 s, where the partials fade in and out.
  double sourceEnergy = 0.0, residualEnergy = 0.0;
  // Frames 4410 to 35279.
  for (size_t n = size_t(0.1 * kSr); n < size_t(0.8 * kSr); ++n) {
    sourceEnergy += double(original[n]) * original[n];
    residualEnergy += double(original[n] - out[n]) * (original[n] - out[n]);
  }
  // Twenty times log10 of the rms ratio: a residual with 1e-6 of the source's energy gives -60 dB.
  const double residualDb = DbOf(std::sqrt(residualEnergy / sourceEnergy));
  std::printf("[ figure ] residual of oscillators with phase: %.1f dB below the source\n", -residualDb);
  // Measured 58 dB; 40 dB still fails a phase or frequency slip of a few percent.
  EXPECT_LT(residualDb, -40.0);
}

TEST_F(AnalysisRoundTripTest, ResidualIsFarBelowTheSourceAtThePartials) {
  const auto set = Analyze();
  ASSERT_TRUE(set);
  const std::string path = dir + "/residual.wav";
  wxString reason;
  ASSERT_TRUE(WriteResidualSound(*set, source, 0.0, 0.0, path, &reason)) << reason;
  SF_INFO info{};
  ASSERT_EQ(ReadSound(path, &info).size(), original.size());
  EXPECT_EQ(info.samplerate, static_cast<int>(kSr));
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

  const ZTSpectrogram before = SpectrogramOf(source), after = SpectrogramOf(path);
  ASSERT_EQ(before.status, ZTSpectrogramStatus::kOk) << before.message;
  ASSERT_EQ(after.status, ZTSpectrogramStatus::kOk) << after.message;
  double leastDrop = 1e9;
  for (int k = 1; k <= kHarmonics; ++k) {
    // At 5 Hz a row, harmonic k lies near row 44 k: row 44 for 220 Hz, row 264 for 1320 Hz.
    const int row = static_cast<int>(kFundamental * k / 5.0);
    for (int c = 0; c < before.columns; ++c) {
      // The harmonic's bin can fall on either side of a row edge.
      float source = kSpectrogramFloorDb, residual = kSpectrogramFloorDb;
      for (int r = row - 1; r <= row + 1; ++r) {
        source = std::max(source, before.At(c, r));
        residual = std::max(residual, after.At(c, r));
      }
      // Keeps the smallest drop over every harmonic and column, so a single poorly cancelled cell
      // fails the test.
      leastDrop = std::min(leastDrop, double(source - residual));
    }
  }
  std::printf("[ figure ] residual spectrogram at the harmonics: at least %.1f dB below the source\n", leastDrop);
  // The time-domain residual above is about 58 dB down; 40 dB still fails a
  // resynthesis without phase or at the wrong rate.
  EXPECT_GT(leastDrop, 40.0);
}

TEST_F(AnalysisRoundTripTest, ResidualOfATimeRangeIsSilentOutsideIt) {
  const auto set = Analyze();
  ASSERT_TRUE(set);
  const std::string whole = dir + "/whole.wav", part = dir + "/part.wav";
  // The residual written with end -1.0 is the reference against which the ranged one is compared.
  ASSERT_TRUE(WriteResidualSound(*set, source, 0.0, -1.0, whole, nullptr));
  ASSERT_TRUE(WriteResidualSound(*set, source, 0.25, 0.5, part, nullptr));
  const std::vector<float> all = ReadSound(whole), range = ReadSound(part);
  ASSERT_EQ(range.size(), all.size());
  // Frames 11025 to 22050 inclusive must equal the reference exactly, and every other frame must
  // be exactly zero, with the file keeping the full length.
  const size_t first = static_cast<size_t>(0.25 * kSr), last = static_cast<size_t>(0.5 * kSr);
  for (size_t n = 0; n < range.size(); ++n) {
    const float expected = n >= first && n <= last ? all[n] : 0.0f;
    ASSERT_EQ(range[n], expected) << "frame " << n;
  }
}

TEST_F(AnalysisRoundTripTest, ResidualRefusalsKeepTheOutput) {
  const auto set = Analyze();
  ASSERT_TRUE(set);
  const auto noPhase = MakeSet({SteadyPartial(220.0f, 0.25f, 0.0f, 1.0f, 0.01f, 3)});
  const std::string out = dir + "/kept.wav";
  struct Case {
    const char* name;
    const ZT_ParSet* set;
    std::string source;
    bool cancel;
    const char* reason; // part of the reason; empty after a cancel
  };
  const ZT_ParSet empty;
  // Each case must fail and leave out holding "old". In the "not a sound" case, out itself is the
  // source, so the three bytes must be refused as audio.
  const Case cases[] = {
      {"no partials", &empty, source, false, "no partials"},
      {"no phases", noPhase.get(), source, false, "no phases"},
      {"missing source", set.get(), dir + "/missing.wav", false, "\"missing.wav\" cannot be read"},
      {"not a sound", set.get(), dir + "/kept.wav", false, "\"kept.wav\" cannot be read"},
      {"cancelled", set.get(), source, true, ""},
  };
  for (const Case& c : cases) {
    // Rewritten before every case, so each case's check does not depend on the one before it.
    std::ofstream(out) << "old";
    // The shared host's cancelled flag is what the cancelled case relies on. It is reset after the
    // loop.
    TestHost().cancelled = c.cancel;
    // Starts non-empty, so the cancelled case proves the reason was emptied.
    wxString reason = "unset";
    EXPECT_FALSE(WriteResidualSound(*c.set, c.source, 0.0, 0.0, out, &reason)) << c.name;
    if (*c.reason)
      EXPECT_NE(reason.Find(c.reason), wxNOT_FOUND) << c.name << ": " << reason;
    else
      EXPECT_TRUE(reason.empty()) << c.name << ": " << reason;
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << c.name;
  }
  TestHost().cancelled = false;
}

TEST_F(AnalysisRoundTripTest, PhaseVocoderResynthesisKeepsTheSpectrum) {
  ZTPropertyMap params;
  params[zt_analysis_keys::kPVOCWindowSize] = wxVariant(2048.0);
  ZTAnalysisOutput analysis;
  ASSERT_TRUE(RunPVOCAnalysis(source, params, analysis));
  ASSERT_TRUE(ValidPVOCPartials(analysis.set.get()));

  const std::string path = dir + "/pvoc.wav";
  ASSERT_TRUE(SynthOverlapPVOC(analysis.set.get(), path, analysis.sampleRate));
  const std::vector<float> out = ReadSound(path);
  // The length must lie within one 2048-sample window of the source's 44100 frames.
  ASSERT_NEAR(double(out.size()), kSr, 2048.0);

  double worstDb = 0.0;
  for (int k = 1; k <= kHarmonics; ++k) {
    const double w = 2 * M_PI * kFundamental * k / kSr;
    // The fit skips 4096 samples, two window lengths, at each end, and is done at each harmonic's
    // radians per sample.
    const double amp = FitSinusoid(out, 4096, out.size() - 4096, w, nullptr);
    // The error relative to the source amplitude: for example, 0.2475 fitted of 0.25 gives about
    // -0.087 dB.
    const double errorDb = DbOf(amp / HarmonicAmp(k));
    std::printf("[ figure ] phase-vocoder harmonic %d: amplitude %.4f of %.4f (%+.2f dB)\n", k, amp, HarmonicAmp(k),
                errorDb);
    // Keeps the largest error in either direction.
    worstDb = std::max(worstDb, std::abs(errorDb));
  }
  // Measured 0.01 dB; 0.1 dB fails a gain slip of about 1%.
  EXPECT_LT(worstDb, 0.1);
}

} // namespace
