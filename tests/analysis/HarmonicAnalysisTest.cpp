/*
 * Runs the sinusoidal analysis on sound files with the harmonic option and checks the partials by
 * their harmonic field. A vibrato tone must give one partial per harmonic and a missing
 * fundamental none for harmonic 1. Noise and inharmonic chords must give nothing unless inharmonic
 * peaks are kept, and then an added sine must become an ordinary partial. Analyze wraps
 * RunSinusoidalAnalysis and hands back the set, and PerHarmonic counts partials by harmonic
 * number. Further tests cover refused parameters, a pass-through peaks hook, and speech.
 */
#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "analysis/HarmonicTracker.h"
#include "analysis/SinusoidalAnalysis.h"
#include "dsp/AnalysisWindow.h"
#include "soundfile/SoundInput.h"

#include "HarmonicSounds.h"
#include "model/ModelBuilders.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

namespace keys = zt_analysis_keys;

// The tests share these values: 40 Hz resolution, harmonics searched from 50 to 1000 Hz, and a
// tolerance of 50. Only keep-inharmonic changes between them.
ZTPropertyMap HarmonicParams(bool keepInharmonic = false) {
  ZTPropertyMap params;
  params[keys::kFrequencyResolution] = wxVariant(40.0);
  params[keys::kHarmonic] = wxVariant(true);
  params[keys::kHarmonicFmin] = wxVariant(50.0);
  params[keys::kHarmonicFmax] = wxVariant(1000.0);
  params[keys::kHarmonicTolerance] = wxVariant(50.0);
  params[keys::kHarmonicKeepInharmonic] = wxVariant(keepInharmonic);
  return params;
}

std::unique_ptr<ZT_ParSet> Analyze(const std::string& path, const ZTPropertyMap& params) {
  ZTAnalysisOutput out;
  ZTPropertyMap info;
  // On failure the message carries every host log.
  EXPECT_TRUE(RunSinusoidalAnalysis(wxString::FromUTF8(path), params, info, out)) << TestHost().AllLogs();
  return std::move(out.set);
}

// Partials per harmonic number (0: none).
std::map<int, int> PerHarmonic(const ZT_ParSet& set) {
  std::map<int, int> counts;
  // Key 0 counts the partials that have no harmonic number.
  for (int i = 0; i < set.count; ++i) ++counts[set.Partial(i)->harmonic];
  return counts;
}

class HarmonicAnalysis : public ::testing::Test {
protected:
  // Each test writes the sounds it makes into this directory.
  std::string dir = MakeTestDir("harmonic_analysis");
};

// The tone of 20 harmonics with vibrato and noise at -32 dB: 20 partials,
// one per harmonic, each over the whole sound, following the harmonic.
TEST_F(HarmonicAnalysis, VibratoToneInNoiseGivesOnePartialPerHarmonic) {
  HarmonicTone tone;
  tone.vibratoDepth = 0.03;
  tone.noiseDb = -32.0;
  const std::string path = WriteMono(dir, "tone.wav", tone.rate, MakeTone(tone));
  const auto set = Analyze(path, HarmonicParams());
  ASSERT_TRUE(set);
  ASSERT_EQ(set->count, 20);
  // Indexed by harmonic number 1 to 20; slot 0 stays unused.
  std::vector<int> seen(21, 0);
  for (int i = 0; i < set->count; ++i) {
    const ZT_Par& partial = *set->Partial(i);
    ASSERT_GE(partial.harmonic, 1);
    ASSERT_LE(partial.harmonic, 20);
    ++seen[static_cast<size_t>(partial.harmonic)];
    EXPECT_LT(partial.startTime, 0.05) << "harmonic " << partial.harmonic;
    EXPECT_GT(partial.endTime, tone.seconds - 0.05) << "harmonic " << partial.harmonic;
    for (int k = 0; k < partial.count; ++k) {
      const float* row = partial.Elem(k);
      // Rows whose third value is 0 are skipped. The first value is used as the time and the
      // second as the frequency.
      if (row[2] == 0.0f) continue;
      const double expected = partial.harmonic * ToneFundamental(tone, row[0]);
      // Each frequency must be within 1 % of the harmonic number times the fundamental at the
      // row's time.
      EXPECT_NEAR(row[1], expected, 0.01 * expected) << "harmonic " << partial.harmonic << " at " << row[0];
    }
  }
  for (int h = 1; h <= 20; ++h) EXPECT_EQ(seen[static_cast<size_t>(h)], 1) << "harmonic " << h;
}

TEST_F(HarmonicAnalysis, MissingFundamentalGivesTheOtherHarmonics) {
  HarmonicTone tone;
  tone.f0 = 180.0;
  tone.vibratoDepth = 0.03;
  tone.missingFundamental = true;
  tone.noiseDb = -32.0;
  tone.seconds = 2.0;
  const auto set = Analyze(WriteMono(dir, "missing.wav", tone.rate, MakeTone(tone)), HarmonicParams());
  ASSERT_TRUE(set);
  const std::map<int, int> counts = PerHarmonic(*set);
  EXPECT_EQ(counts.count(1), 0u);
  EXPECT_EQ(counts.count(0), 0u);
  for (int h = 2; h <= 20; ++h) EXPECT_EQ(counts.count(h) ? counts.at(h) : 0, 1) << "harmonic " << h;
  // 19 partials are harmonics 2 through 20, once each.
  EXPECT_EQ(set->count, 19);
}

// No fundamental: no harmonic partial; with keep-inharmonic the peaks are
// tracked as ordinary partials.
TEST_F(HarmonicAnalysis, NoFundamentalGivesNoHarmonicPartials) {
  const int rate = 44100;
  const std::vector<std::pair<std::string, std::vector<float>>> sounds = {
      {"noise.wav", MakeNoise(1.5, rate, 0.1, 3)},
      {"chord.wav", MakeChord({310.0, 310.0 * std::sqrt(2.0), 310.0 * std::sqrt(3.0)}, 1.5, rate, 0.2)},
  };
  for (const auto& sound : sounds) {
    const std::string path = WriteMono(dir, sound.first, rate, sound.second);
    const auto dropped = Analyze(path, HarmonicParams(false));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->count, 0) << sound.first;
    const auto kept = Analyze(path, HarmonicParams(true));
    ASSERT_TRUE(kept);
    EXPECT_GT(kept->count, 0) << sound.first;
    // With keep-inharmonic every partial shares a single harmonic value, so the map has one key.
    EXPECT_EQ(PerHarmonic(*kept).size(), 1u) << sound.first << ": only partials without a harmonic";
  }
}

TEST_F(HarmonicAnalysis, KeepInharmonicAddsOrdinaryPartialsBesideTheHarmonics) {
  HarmonicTone tone;
  tone.harmonics = 10;
  tone.seconds = 1.5;
  std::vector<float> samples = MakeTone(tone);
  // A sine at amplitude 0.05 is added to every sample of the tone.
  const std::vector<float> extra = MakeChord({1234.5}, tone.seconds, tone.rate, 0.05); // between harmonics 5 and 6
  for (size_t i = 0; i < samples.size(); ++i) samples[i] += extra[i];
  const std::string path = WriteMono(dir, "tone_and_sine.wav", tone.rate, samples);
  const auto kept = Analyze(path, HarmonicParams(true));
  ASSERT_TRUE(kept);
  const std::map<int, int> counts = PerHarmonic(*kept);
  for (int h = 1; h <= 10; ++h) EXPECT_EQ(counts.count(h) ? counts.at(h) : 0, 1) << "harmonic " << h;
  bool sine = false;
  for (int i = 0; i < kept->count; ++i) {
    const ZT_Par& p = *kept->Partial(i);
    // The sine's partial is found by its harmonic 0, a middle-row frequency within 5 Hz of 1234.5,
    // and a length over 1 s.
    if (p.harmonic == 0 && std::fabs(p.Elem(p.count / 2)[1] - 1234.5) < 5.0 && p.endTime - p.startTime > 1.0)
      sine = true;
  }
  EXPECT_TRUE(sine) << "the sine between the harmonics is an ordinary partial";
  const auto dropped = Analyze(path, HarmonicParams(false));
  ASSERT_TRUE(dropped);
  // Without keep-inharmonic the sine is dropped and only the 10 harmonic partials remain.
  EXPECT_EQ(dropped->count, 10);
}

TEST_F(HarmonicAnalysis, RefusesUnusableParameters) {
  HarmonicTone tone;
  tone.seconds = 0.5;
  const std::string path = WriteMono(dir, "short.wav", tone.rate, MakeTone(tone));
  // Tolerances of 0 and 1000, an fmin of 2000 above the fmax of 1000, and an fmax of 30000.
  const std::vector<std::pair<const char*, double>> bad = {
      {keys::kHarmonicTolerance, 0.0}, {keys::kHarmonicTolerance, 1000.0}, {keys::kHarmonicFmin, 2000.0},
      {keys::kHarmonicFmax, 30000.0}};
  for (const auto& entry : bad) {
    ZTPropertyMap params = HarmonicParams();
    params[entry.first] = wxVariant(entry.second);
    ZTAnalysisOutput out;
    ZTPropertyMap info;
    // The errors are cleared so that each entry must report its own.
    TestHost().errors.clear();
    EXPECT_FALSE(RunSinusoidalAnalysis(wxString::FromUTF8(path), params, info, out)) << entry.first;
    EXPECT_FALSE(TestHost().errors.empty()) << entry.first;
  }
}

// A hook that leaves every peak where it is changes nothing: the analysis
// without a hook and with one make the same partials bit for bit.
class PassThrough : public ZTFramePeaksHook {
public:
  void TakePeaks(int, double, std::vector<MagPeak>&) override { ++frames; }
  int frames = 0;
};

TEST_F(HarmonicAnalysis, APassingHookLeavesTheOrdinaryAnalysisUnchanged) {
  HarmonicTone tone;
  tone.vibratoDepth = 0.02;
  tone.noiseDb = -40.0;
  tone.seconds = 1.0;
  const std::string path = WriteMono(dir, "plain.wav", tone.rate, MakeTone(tone));
  int fftSize = 0, windowSize = 0, hopSize = 0;
  ComputeWindowSize(40.0f, 44100.0f, fftSize, windowSize, hopSize);
  // Samples divided by the hop, plus one. For example, a hop of 512 over 44100 samples gives 86 +
  // 1 = 87 frames.
  const unsigned frames = static_cast<unsigned>(tone.seconds * tone.rate) / hopSize + 1;
  auto run = [&](ZTFramePeaksHook* hook) {
    SF_INFO info;
    ZTSoundFilePtr file = OpenSoundFileForReading(path.c_str(), info);
    ZT_ParSet set;
    EXPECT_TRUE(AnalyzeAndTrack(fftSize, windowSize, 40.0f, hopSize, 44100, frames, file.get(), 1, 0, 0,
                                static_cast<unsigned>(info.frames), ZTPropertyMap(), set, hook));
    // Both runs get the same statistics and time-set update before the snapshot, so only the hook
    // differs.
    for (int i = 0; i < set.count; ++i) set.Partial(i)->UpdateStats();
    set.UpdateTimeSet();
    return zt_test::Snap(set);
  };
  PassThrough hook;
  // Each run reopens the file, so the second starts from the same state as the first.
  EXPECT_EQ(run(nullptr), run(&hook));
  // The hook is called once per analysis frame.
  EXPECT_EQ(hook.frames, static_cast<int>(frames));
}

// A spoken sentence: many times fewer partials than the plain analysis.
TEST_F(HarmonicAnalysis, SpokenSentenceGivesFarFewerPartials) {
  const std::string path = SpokenSentence(dir);
  if (path.empty()) GTEST_SKIP() << "espeak-ng is not installed";
  ZTPropertyMap plain;
  plain[keys::kFrequencyResolution] = wxVariant(40.0);
  const auto ordinary = Analyze(path, plain);
  const auto harmonic = Analyze(path, HarmonicParams());
  ASSERT_TRUE(ordinary && harmonic);
  ASSERT_GT(harmonic->count, 0);
  const double ratio = static_cast<double>(ordinary->count) / harmonic->count;
  RecordProperty("partials_plain", ordinary->count);
  RecordProperty("partials_harmonic", harmonic->count);
  std::printf("plain %d partials, harmonic %d partials: %.1f times fewer\n", ordinary->count, harmonic->count, ratio);
  // The plain analysis must give more than 8 times as many partials.
  EXPECT_GT(ratio, 8.0);
  // Keep-inharmonic is off here, so every partial must carry a harmonic number.
  for (int i = 0; i < harmonic->count; ++i) EXPECT_GE(harmonic->Partial(i)->harmonic, 1);
}

} // namespace
