// The fundamental and the harmonic analysis of "ZOLTA Partials": a tone of
// known fundamental, run as a host runs the plugin, against the truth and
// against the core's tracking and harmonic analysis of the same sound.

#include "PluginRun.h"

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "analysis/FundamentalTracker.h"
#include "analysis/HarmonicSounds.h"
#include "analysis/SoundFixtures.h"
#include "model/PartialSet.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Vamp::Plugin;

enum { kPartials = 0, kSounding = 1, kFundamental = 2, kHarmonicPartials = 3 };

// 196 Hz with a 2 % vibrato, ten harmonics, faint noise: 1.5 s at 44.1 kHz.
HarmonicTone Tone() {
  HarmonicTone tone;
  tone.f0 = 196.0;
  tone.harmonics = 10;
  tone.vibratoDepth = 0.02;
  tone.noiseDb = -70.0;
  tone.seconds = 1.5;
  return tone;
}

// The sound as a file (float samples, so the host reads what was made).
struct ToneFile {
  HostSound sound;
  std::string path;
};

const ToneFile& TheTone() {
  static const ToneFile file = [] {
    ToneFile made;
    made.path = WriteMono(MakeTestDir("vamp_harmonic"), "tone.wav", Tone().rate, MakeTone(Tone()));
    made.sound = ReadHostSound(made.path);
    return made;
  }();
  return file;
}

constexpr float kFmin = 80.0f, kFmax = 600.0f, kTolerance = 40.0f;

std::map<std::string, float> PluginParameters(bool harmonic) {
  return {{"resolution", 40.0f}, {"harmonic", harmonic ? 1.0f : 0.0f}, {"fmin", kFmin}, {"fmax", kFmax},
          {"tolerance", kTolerance}};
}

// What zolta-cli analyze --harmonic --fmin 80 --fmax 600 --tolerance 40
// finds in the file.
ZTAnalysisOutput HarmonicAnalysisOfFile(const std::string& path) {
  namespace keys = zt_analysis_keys;
  ZTPropertyMap params, info;
  params[keys::kFrequencyResolution] = wxVariant(40.0);
  params[keys::kAmplitudeMinimum] = wxVariant(kDefaultAmplitudeMinimumDb);
  params[keys::kAmplitudePeakThresh] = wxVariant(kDefaultAmplitudePeakThreshDb);
  params[keys::kTimeReassignment] = wxVariant(false);
  params[keys::kAnalysisChannel] = wxVariant(1L);
  params[keys::kHarmonic] = wxVariant(true);
  params[keys::kHarmonicFmin] = wxVariant(double(kFmin));
  params[keys::kHarmonicFmax] = wxVariant(double(kFmax));
  params[keys::kHarmonicTolerance] = wxVariant(double(kTolerance));
  ZTAnalysisOutput out;
  EXPECT_TRUE(RunSinusoidalAnalysis(wxString::FromUTF8(path), params, info, out));
  return out;
}

struct Point {
  Vamp::RealTime time;
  std::vector<float> values;
  std::string label;
};

// The breakpoints of the partials label names (empty: left out), in time
// order, those at the same time by partial number.
template <typename Label>
std::vector<Point> ExpectedPoints(const ZT_ParSet& set, Label label) {
  std::vector<std::pair<float, Point>> rows;
  for (int p = 0; p < set.count; ++p) {
    const ZT_Par& par = *set.Partial(p);
    if (label(p, par).empty()) continue;
    for (int i = 0; i < par.count; ++i) {
      const float* v = par.Elem(i);
      rows.push_back({v[0], {Vamp::RealTime::fromSeconds(v[0]), {v[1], v[2]}, label(p, par)}});
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Point> points;
  for (auto& row : rows) points.push_back(std::move(row.second));
  return points;
}

void ExpectSamePoints(const Plugin::FeatureList& features, const std::vector<Point>& expected,
                      const std::string& what) {
  ASSERT_GT(expected.size(), 0u) << what;
  ASSERT_EQ(features.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Plugin::Feature& f = features[i];
    if (f.timestamp != expected[i].time || f.values != expected[i].values || f.label != expected[i].label) {
      ADD_FAILURE() << what << ": feature " << i << " is \"" << f.label << "\" at " << f.timestamp.toString()
                    << ", the analysis has \"" << expected[i].label << "\" at " << expected[i].time.toString();
      return;
    }
  }
}

// The voiced frames of track as the fundamental output gives them.
void ExpectSameFundamental(const Plugin::FeatureList& features, const ZTFundamentalTrack& track,
                           const std::string& what) {
  std::vector<const ZTFundamentalFrame*> voiced;
  for (const auto& frame : track.frames)
    if (frame.Voiced()) voiced.push_back(&frame);
  ASSERT_GT(voiced.size(), 0u) << what;
  ASSERT_EQ(features.size(), voiced.size()) << what;
  for (size_t i = 0; i < voiced.size(); ++i) {
    ASSERT_TRUE(features[i].hasTimestamp);
    ASSERT_EQ(features[i].timestamp, Vamp::RealTime::fromSeconds(voiced[i]->time)) << what << ", frame " << i;
    ASSERT_EQ(features[i].values, std::vector<float>{float(voiced[i]->frequency)}) << what << ", frame " << i;
  }
}

struct Blocks {
  size_t block, step;
};

// In the harmonic mode the fundamental output is the core tracker's, frame
// for frame, within 0.5 % of the tone's true fundamental in every voiced frame
// and voiced over nearly all of the tone.
TEST(VampPluginHarmonic, FundamentalFollowsTheToneAsTheCoreTrackerDoes) {
  const ToneFile& tone = TheTone();
  ZTFundamentalSettings settings;
  settings.fminHz = kFmin;
  settings.fmaxHz = kFmax;
  ZTFundamentalTrack core;
  ASSERT_TRUE(TrackFundamental(tone.sound.frames.data(), tone.sound.FrameCount(), tone.sound.rate, settings, core,
                               ZTFundamentalProgress()));
  const std::string what = "harmonic mode";
  auto plugin = LoadPartialsPlugin(float(tone.sound.rate));
  ASSERT_TRUE(plugin);
  HostRun run;
  run.blockSize = run.stepSize = 2048;
  run.parameters = PluginParameters(true);
  const Plugin::FeatureList f0 = RunPlugin(*plugin, tone.sound, run).at(kFundamental);
  ExpectSameFundamental(f0, core, what);
  EXPECT_GT(f0.size(), core.frames.size() * 9 / 10) << what;
  for (const auto& feature : f0) {
    const double truth = ToneFundamental(Tone(), feature.timestamp.sec + feature.timestamp.nsec * 1e-9);
    ASSERT_NEAR(feature.values[0], truth, truth * 0.005) << what << " at " << feature.timestamp.toString();
  }
}

// In the harmonic mode the partials are the harmonic analysis' partials,
// the harmonic partials those of them with a harmonic number, and the
// fundamental the one it followed, whatever the block sizes.
TEST(VampPluginHarmonic, HarmonicOutputsEqualTheHarmonicAnalysisForEveryBlockSize) {
  const ToneFile& tone = TheTone();
  const ZTAnalysisOutput reference = HarmonicAnalysisOfFile(tone.path);
  ASSERT_TRUE(reference.set);
  const auto all = ExpectedPoints(*reference.set, [](int p, const ZT_Par&) { return std::to_string(p + 1); });
  const auto harmonics = ExpectedPoints(*reference.set, [](int, const ZT_Par& par) {
    return par.harmonic > 0 ? "harmonic " + std::to_string(par.harmonic) : std::string();
  });
  int highest = 0;
  for (int p = 0; p < reference.set->count; ++p) highest = std::max(highest, reference.set->Partial(p)->harmonic);
  EXPECT_GE(highest, 8) << "the tone's harmonics are found";

  for (const Blocks& b : {Blocks{512, 512}, Blocks{4096, 1024}}) {
    const std::string what = "block " + std::to_string(b.block) + " step " + std::to_string(b.step);
    auto plugin = LoadPartialsPlugin(float(tone.sound.rate));
    ASSERT_TRUE(plugin);
    HostRun run;
    run.blockSize = b.block;
    run.stepSize = b.step;
    run.parameters = PluginParameters(true);
    const Plugin::FeatureSet features = RunPlugin(*plugin, tone.sound, run);
    ExpectSamePoints(features.at(kHarmonicPartials), harmonics, what + ", harmonic partials");
    ExpectSamePoints(features.at(kPartials), all, what + ", partials");
    EXPECT_EQ(features.at(kSounding).size(), reference.frameCount) << what;
    ExpectSameFundamental(features.at(kFundamental), reference.fundamental, what);
  }
}

// Without the harmonic mode no partial has a harmonic number and no
// fundamental is tracked.
TEST(VampPluginHarmonic, PlainModeGivesNoHarmonicPartials) {
  const ToneFile& tone = TheTone();
  auto plugin = LoadPartialsPlugin(float(tone.sound.rate));
  ASSERT_TRUE(plugin);
  HostRun run;
  run.parameters = PluginParameters(false);
  const Plugin::FeatureSet features = RunPlugin(*plugin, tone.sound, run);
  EXPECT_FALSE(features.at(kPartials).empty());
  EXPECT_TRUE(features.count(kHarmonicPartials) == 0 || features.at(kHarmonicPartials).empty());
  EXPECT_TRUE(features.count(kFundamental) == 0 || features.at(kFundamental).empty());
}

// Settings the harmonic analysis refuses make initialise refuse in that
// mode; without it they only leave the fundamental out.
TEST(VampPluginHarmonic, UnusableFundamentalRangesAreRefusedOrLeftOut) {
  const ToneFile& tone = TheTone();
  const struct {
    const char* name;
    float fmin, fmax;
  } cases[] = {{"empty range", 500.0f, 400.0f}, {"equal ends", 300.0f, 300.0f},
               {"a quarter of the rate", 50.0f, 44100.0f / 4}};
  for (const auto& c : cases) {
    auto plugin = LoadPartialsPlugin(float(tone.sound.rate));
    ASSERT_TRUE(plugin);
    plugin->setParameter("harmonic", 1.0f);
    plugin->setParameter("fmin", c.fmin);
    plugin->setParameter("fmax", c.fmax);
    EXPECT_FALSE(plugin->initialise(1, 1024, 1024)) << c.name;

    plugin = LoadPartialsPlugin(float(tone.sound.rate));
    HostRun run;
    run.parameters = {{"fmin", c.fmin}, {"fmax", c.fmax}};
    const Plugin::FeatureSet features = RunPlugin(*plugin, tone.sound, run);
    ASSERT_EQ(features.count(kPartials), 1u) << c.name;
    EXPECT_FALSE(features.at(kPartials).empty()) << c.name;
    EXPECT_TRUE(features.count(kFundamental) == 0 || features.at(kFundamental).empty()) << c.name;
  }
}

} // namespace
