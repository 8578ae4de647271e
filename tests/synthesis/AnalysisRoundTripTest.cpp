// Analysis followed by resynthesis of a steady harmonic tone: what the
// oscillators with phase leave when subtracted from the source, and how
// well the phase-vocoder resynthesis keeps each harmonic's amplitude.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "synthesis/OscillatorSynth.h"
#include "synthesis/PVOCSynth.h"
#include "synthesis/SynthModel.h"

#include "SoundFileReading.h"
#include "SynthTestSets.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>

#include <cstdio>

namespace {

constexpr double kSr = 44100.0;
constexpr double kFundamental = 220.0;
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
  void SetUp() override {
    UseFloatWavOutput();
    SynthModel::SetupSynthModel()->timeScale = 1.0f;
    dir = MakeTestDir("round-trip");
    source = WriteTone(dir);
    original = ReadSound(source);
  }
  std::string dir, source;
  std::vector<float> original;
};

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
  for (size_t n = size_t(0.1 * kSr); n < size_t(0.8 * kSr); ++n) {
    sourceEnergy += double(original[n]) * original[n];
    residualEnergy += double(original[n] - out[n]) * (original[n] - out[n]);
  }
  const double residualDb = DbOf(std::sqrt(residualEnergy / sourceEnergy));
  std::printf("[ figure ] residual of oscillators with phase: %.1f dB below the source\n", -residualDb);
  // Measured 58 dB; 40 dB still fails a phase or frequency slip of a few percent.
  EXPECT_LT(residualDb, -40.0);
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
  ASSERT_NEAR(double(out.size()), kSr, 2048.0);

  double worstDb = 0.0;
  for (int k = 1; k <= kHarmonics; ++k) {
    const double w = 2 * M_PI * kFundamental * k / kSr;
    const double amp = FitSinusoid(out, 4096, out.size() - 4096, w, nullptr);
    const double errorDb = DbOf(amp / HarmonicAmp(k));
    std::printf("[ figure ] phase-vocoder harmonic %d: amplitude %.4f of %.4f (%+.2f dB)\n", k, amp, HarmonicAmp(k),
                errorDb);
    worstDb = std::max(worstDb, std::abs(errorDb));
  }
  // Measured 0.01 dB; 0.1 dB fails a gain slip of about 1%.
  EXPECT_LT(worstDb, 0.1);
}

} // namespace
