// "ZOLTA Partials" loaded and run as a Vamp host runs it: what it says of
// itself, that its partials are the analysis' partials whatever blocks the
// host gives, and that bad input ends cleanly.

#include "PluginRun.h"

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "analysis/SoundFixtures.h"
#include "model/PartialSet.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <vamp-hostsdk/PluginLoader.h>
#include <wx/confbase.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace {

using Vamp::Plugin;

const std::string kSounds = std::string(ZOLTA_CORPUS_DIR) + "/sounds/";

enum { kPartials = 0, kSounding = 1 };

// The parameters as the plugin takes them, and the same as the analysis
// parameter map that zolta-cli analyze gives the run (all channels mixed).
struct Settings {
  float resolution = 40.0f, minAmp = -90.0f, peakThresh = -60.0f;
  bool reassign = false;

  std::map<std::string, float> PluginParameters() const {
    return {{"resolution", resolution},
            {"min-amp", minAmp},
            {"peak-thresh", peakThresh},
            {"reassign", reassign ? 1.0f : 0.0f}};
  }
  ZTPropertyMap AnalysisParameters(int channels) const {
    namespace keys = zt_analysis_keys;
    ZTPropertyMap params;
    params[keys::kFrequencyResolution] = wxVariant(double(resolution));
    params[keys::kAmplitudeMinimum] = wxVariant(double(minAmp));
    params[keys::kAmplitudePeakThresh] = wxVariant(double(peakThresh));
    params[keys::kTimeReassignment] = wxVariant(reassign);
    params[keys::kAnalysisChannel] = wxVariant(long(channels));
    return params;
  }
};

// What zolta-cli analyze finds in the file at path.
ZTAnalysisOutput AnalyseFile(const std::string& path, const Settings& settings, int channels) {
  ZTPropertyMap info;
  ZTAnalysisOutput out;
  EXPECT_TRUE(RunSinusoidalAnalysis(wxString::FromUTF8(path), settings.AnalysisParameters(channels), info, out))
      << path;
  return out;
}

struct Breakpoint {
  Vamp::RealTime time;
  float frequency, amplitude;
  std::string partial;
};

// The breakpoints of set as the plugin reports them: in time order, those
// at the same time by partial number, numbered from 1.
std::vector<Breakpoint> ExpectedBreakpoints(const ZT_ParSet& set) {
  struct Row {
    float time;
    int partial;
    const float* values;
  };
  std::vector<Row> rows;
  for (int p = 0; p < set.count; ++p)
    for (int i = 0; i < set.Partial(p)->count; ++i) {
      const float* values = set.Partial(p)->Elem(i);
      rows.push_back({values[0], p, values});
    }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time < b.time; });
  std::vector<Breakpoint> points;
  for (const Row& row : rows)
    points.push_back({Vamp::RealTime::fromSeconds(row.values[0]), row.values[1], row.values[2],
                      std::to_string(row.partial + 1)});
  return points;
}

// The plugin's breakpoints equal the analysis' exactly: same count, order,
// times, values and partial numbers.
void ExpectSameBreakpoints(const Plugin::FeatureList& features, const ZT_ParSet& set, const std::string& what) {
  const std::vector<Breakpoint> expected = ExpectedBreakpoints(set);
  ASSERT_EQ(features.size(), expected.size()) << what;
  ASSERT_GT(expected.size(), 0u) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Plugin::Feature& f = features[i];
    ASSERT_TRUE(f.hasTimestamp);
    ASSERT_EQ(f.values.size(), 2u);
    if (f.timestamp != expected[i].time || f.values[0] != expected[i].frequency ||
        f.values[1] != expected[i].amplitude || f.label != expected[i].partial) {
      ADD_FAILURE() << what << ": breakpoint " << i << " is partial " << f.label << " at " << f.timestamp.toString()
                    << " (" << f.values[0] << " Hz, " << f.values[1] << "), the analysis has partial "
                    << expected[i].partial << " at " << expected[i].time.toString() << " ("
                    << expected[i].frequency << " Hz, " << expected[i].amplitude << ")";
      return;
    }
  }
}

// --- What the plugin says of itself -------------------------------------

TEST(VampPluginDescription, NamesParametersAndOutputsAsDocumented) {
  auto plugin = LoadPartialsPlugin(44100.0f);
  ASSERT_TRUE(plugin) << "the loader does not find " << kPluginKey << " in " << ZOLTA_VAMP_DIR;
  EXPECT_EQ(plugin->getIdentifier(), "zolta-partials");
  EXPECT_EQ(plugin->getName(), "ZOLTA Partials");
  EXPECT_EQ(plugin->getMaker(), "ZOLTA developers");
  EXPECT_FALSE(plugin->getDescription().empty());
  EXPECT_FALSE(plugin->getCopyright().empty());
  EXPECT_GE(plugin->getPluginVersion(), 1);
  EXPECT_EQ(plugin->getInputDomain(), Plugin::TimeDomain);
  EXPECT_EQ(plugin->getMinChannelCount(), 1u);
  EXPECT_GE(plugin->getMaxChannelCount(), 16u);

  // zolta-cli analyze's options and defaults.
  struct Expected {
    const char* id;
    const char* unit;
    float standard, minimum, maximum;
    bool quantized;
  };
  const Expected parameters[] = {{"resolution", "Hz", 40.0f, 1.0f, 20000.0f, false},
                                 {"min-amp", "dB", -90.0f, -200.0f, 0.0f, false},
                                 {"peak-thresh", "dB", -60.0f, -200.0f, 0.0f, false},
                                 {"reassign", "", 0.0f, 0.0f, 1.0f, true},
                                 {"harmonic", "", 0.0f, 0.0f, 1.0f, true},
                                 {"fmin", "Hz", 50.0f, 20.0f, 20000.0f, false},
                                 {"fmax", "Hz", 1000.0f, 20.0f, 20000.0f, false},
                                 {"tolerance", "cents", 50.0f, 1.0f, 600.0f, false}};
  const Plugin::ParameterList list = plugin->getParameterDescriptors();
  ASSERT_EQ(list.size(), std::size(parameters));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(parameters[i].id);
    EXPECT_EQ(list[i].identifier, parameters[i].id);
    EXPECT_FALSE(list[i].name.empty());
    EXPECT_EQ(list[i].unit, parameters[i].unit);
    EXPECT_EQ(list[i].defaultValue, parameters[i].standard);
    EXPECT_EQ(list[i].minValue, parameters[i].minimum);
    EXPECT_EQ(list[i].maxValue, parameters[i].maximum);
    EXPECT_EQ(list[i].isQuantized, parameters[i].quantized);
    EXPECT_EQ(plugin->getParameter(list[i].identifier), parameters[i].standard);
  }

  const Plugin::OutputList outputs = plugin->getOutputDescriptors();
  ASSERT_EQ(outputs.size(), 4u);
  const Plugin::OutputDescriptor& partials = outputs[kPartials];
  EXPECT_EQ(partials.identifier, "partials");
  EXPECT_EQ(partials.unit, "Hz");
  EXPECT_TRUE(partials.hasFixedBinCount);
  EXPECT_EQ(partials.binCount, 2u);
  EXPECT_EQ(partials.sampleType, Plugin::OutputDescriptor::VariableSampleRate);
  EXPECT_TRUE(partials.hasDuration);
  const Plugin::OutputDescriptor& sounding = outputs[kSounding];
  EXPECT_EQ(sounding.identifier, "sounding-count");
  EXPECT_EQ(sounding.binCount, 1u);
  EXPECT_EQ(sounding.sampleType, Plugin::OutputDescriptor::FixedSampleRate);
  // One value per hop: 551 frames at 40 Hz and 44.1 kHz.
  EXPECT_FLOAT_EQ(sounding.sampleRate, 44100.0f / 551.0f);
  EXPECT_FALSE(sounding.hasDuration);
  const Plugin::OutputDescriptor& fundamental = outputs[2];
  EXPECT_EQ(fundamental.identifier, "fundamental");
  EXPECT_EQ(fundamental.unit, "Hz");
  EXPECT_EQ(fundamental.binCount, 1u);
  EXPECT_EQ(fundamental.sampleType, Plugin::OutputDescriptor::VariableSampleRate);
  EXPECT_FALSE(fundamental.hasDuration);
  const Plugin::OutputDescriptor& harmonics = outputs[3];
  EXPECT_EQ(harmonics.identifier, "harmonic-partials");
  EXPECT_EQ(harmonics.unit, "Hz");
  EXPECT_EQ(harmonics.binCount, 2u);
  EXPECT_EQ(harmonics.sampleType, Plugin::OutputDescriptor::VariableSampleRate);
  EXPECT_TRUE(harmonics.hasDuration);
}

TEST(VampPluginDescription, ParametersStayInTheirRanges) {
  auto plugin = LoadPartialsPlugin(48000.0f);
  ASSERT_TRUE(plugin);
  const struct {
    const char* id;
    float set, read;
  } cases[] = {{"resolution", 25.5f, 25.5f},   {"resolution", 0.0f, 1.0f},     {"resolution", 1e9f, 20000.0f},
               {"min-amp", -300.0f, -200.0f}, {"min-amp", 12.0f, 0.0f},       {"peak-thresh", -45.0f, -45.0f},
               {"reassign", 1.0f, 1.0f},      {"reassign", 0.2f, 0.0f},       {"reassign", 0.7f, 1.0f}};
  for (const auto& c : cases) {
    plugin->setParameter(c.id, c.set);
    EXPECT_EQ(plugin->getParameter(c.id), c.read) << c.id << " set to " << c.set;
  }
  plugin->setParameter("peak-thresh", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(plugin->getParameter("peak-thresh"), -45.0f) << "a NaN is ignored";
  plugin->setParameter("no-such-parameter", 3.0f);
  // The count's rate follows the resolution: 20 Hz at 48 kHz is a hop of 1200.
  plugin->setParameter("resolution", 20.0f);
  EXPECT_FLOAT_EQ(plugin->getOutputDescriptors()[kSounding].sampleRate, 40.0f);
}

// The category and description files beside the library say what the
// plugin says.
TEST(VampPluginDescription, CategoryAndDescriptionFilesMatchThePlugin) {
  auto plugin = LoadPartialsPlugin(44100.0f);
  ASSERT_TRUE(plugin);
  const auto category = Vamp::HostExt::PluginLoader::getInstance()->getPluginCategory(kPluginKey);
  EXPECT_EQ(category, (std::vector<std::string>{"Low Level Features", "Partials"}));

  std::ifstream file(std::string(ZOLTA_VAMP_DIR) + "/zolta-vamp.n3");
  ASSERT_TRUE(file) << "no zolta-vamp.n3 in " << ZOLTA_VAMP_DIR;
  std::stringstream text;
  text << file.rdbuf();
  const std::string n3 = text.str();
  // Each description in the file: its text from one vamp:identifier to the
  // next, keyed by that identifier.
  std::map<std::string, std::string> described;
  const std::string key = "vamp:identifier";
  for (size_t at = n3.find(key); at != std::string::npos;) {
    const size_t open = n3.find('"', at);
    const size_t close = n3.find('"', open + 1);
    ASSERT_NE(close, std::string::npos);
    const size_t next = n3.find(key, close);
    described[n3.substr(open + 1, close - open - 1)] = n3.substr(close, next - close);
    at = next;
  }
  std::set<std::string> identifiers, reported = {"zolta-vamp", plugin->getIdentifier()};
  for (const auto& [identifier, text] : described) identifiers.insert(identifier);
  for (const auto& p : plugin->getParameterDescriptors()) reported.insert(p.identifier);
  for (const auto& o : plugin->getOutputDescriptors()) reported.insert(o.identifier);
  EXPECT_EQ(identifiers, reported);
  for (const auto& p : plugin->getParameterDescriptors()) {
    const std::string& text = described[p.identifier];
    const size_t value = text.find("vamp:default_value");
    ASSERT_NE(value, std::string::npos) << p.identifier;
    EXPECT_EQ(std::stof(text.substr(value + std::strlen("vamp:default_value"))), p.defaultValue) << p.identifier;
  }
  EXPECT_NE(n3.find("vamp:name             \"" + plugin->getName() + "\""), std::string::npos);
  EXPECT_NE(n3.find(plugin->getDescription()), std::string::npos);
}

// --- The partials are the analysis' partials ------------------------------

struct BlockCase {
  size_t block, step;
  int extraBlocks;
};

const BlockCase kBlockCases[] = {
    {512, 512, 0}, {1024, 1024, 1}, {4096, 4096, 0}, {1024, 256, 0}, {1000, 333, 2}, {65536, 65536, 0},
};

struct SoundCase {
  const char* file;
  Settings settings;
};

class VampPluginBlocks : public ::testing::TestWithParam<SoundCase> {};

// Whatever the block and step sizes, the breakpoints are those of the
// analysis of the file, and so are the counts.
TEST_P(VampPluginBlocks, BreakpointsEqualTheAnalysisForEveryBlockSize) {
  const SoundCase& c = GetParam();
  const std::string path = kSounds + c.file;
  const HostSound sound = ReadHostSound(path);
  ASSERT_GT(sound.FrameCount(), 0u);
  const ZTAnalysisOutput reference = AnalyseFile(path, c.settings, sound.channels);
  ASSERT_TRUE(reference.set);

  for (const BlockCase& b : kBlockCases) {
    const std::string what = std::string(c.file) + ", block " + std::to_string(b.block) + " step " +
                             std::to_string(b.step);
    auto plugin = LoadPartialsPlugin(float(sound.rate));
    ASSERT_TRUE(plugin);
    HostRun run;
    run.blockSize = b.block;
    run.stepSize = b.step;
    run.extraBlocks = b.extraBlocks;
    run.parameters = c.settings.PluginParameters();
    const Plugin::FeatureSet features = RunPlugin(*plugin, sound, run);
    ASSERT_EQ(features.count(kPartials), 1u) << what;
    ExpectSameBreakpoints(features.at(kPartials), *reference.set, what);

    const Plugin::FeatureList& counts = features.at(kSounding);
    ASSERT_EQ(counts.size(), reference.frameCount) << what;
    float peak = 0.0f;
    for (const auto& f : counts) peak = std::max(peak, f.values.at(0));
    EXPECT_GT(peak, 0.0f) << what;
    EXPECT_LE(peak, float(reference.set->count)) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    CorpusSounds, VampPluginBlocks,
    ::testing::Values(SoundCase{"chord_vibrato_mono_16bit_44k.wav", {}},
                      SoundCase{"stereo_speechL_sweepR_16bit_44k.wav", {}},
                      SoundCase{"sines_8ch_16bit_44k.wav", {}},
                      SoundCase{"pluck_A2_mono_16bit_44k.wav", {27.0f, -80.0f, -50.0f, true}},
                      SoundCase{"saw110_mono_16bit_48k.wav", {55.0f, -100.0f, -70.0f, false}}),
    [](const ::testing::TestParamInfo<SoundCase>& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('_')) + (info.param.settings.reassign ? "Reassigned" : "");
    });

// Hosts pad the last block with zeros and do not say where the sound ends,
// so digital silence at the very end is not part of the sound: the
// partials are those of the sound without it, for every block size. The
// pluck ends in 3 zero samples; at 25 Hz (a hop of 882 frames) the sound
// with them has one analysis frame more than without.
TEST(VampPluginOutputs, SilenceAtTheVeryEndIsNotPartOfTheSound) {
  const HostSound sound = ReadHostSound(kSounds + "pluck_A2_mono_16bit_44k.wav");
  size_t sounding = sound.FrameCount();
  while (sounding > 0 && sound.frames[sounding - 1] == 0.0f) --sounding;
  ASSERT_EQ(sound.FrameCount() - sounding, 3u);
  Settings settings;
  settings.resolution = 25.0f;
  ZTAnalysisOutput withoutSilence;
  ASSERT_TRUE(RunSinusoidalAnalysisOfSamples(sound.frames.data(), sounding, sound.rate,
                                             settings.AnalysisParameters(1), withoutSilence));
  const ZTAnalysisOutput withSilence = AnalyseFile(kSounds + "pluck_A2_mono_16bit_44k.wav", settings, 1);
  ASSERT_EQ(withSilence.frameCount, withoutSilence.frameCount + 1);
  for (const BlockCase& b : kBlockCases) {
    auto plugin = LoadPartialsPlugin(float(sound.rate));
    ASSERT_TRUE(plugin);
    HostRun run;
    run.blockSize = b.block;
    run.stepSize = b.step;
    run.extraBlocks = b.extraBlocks;
    run.parameters = settings.PluginParameters();
    const Plugin::FeatureSet features = RunPlugin(*plugin, sound, run);
    ExpectSameBreakpoints(features.at(kPartials), *withoutSilence.set, "block " + std::to_string(b.block));
    EXPECT_EQ(features.at(kSounding).size(), withoutSilence.frameCount);
  }
}

// The count at each frame is the number of partials whose first breakpoint
// is not after the frame and whose last is not before it.
TEST(VampPluginOutputs, SoundingCountCountsThePartialsSpanningEachFrame) {
  const std::string path = kSounds + "chord_vibrato_mono_16bit_44k.wav";
  const HostSound sound = ReadHostSound(path);
  const ZTAnalysisOutput reference = AnalyseFile(path, Settings{}, 1);
  ASSERT_TRUE(reference.set);
  auto plugin = LoadPartialsPlugin(float(sound.rate));
  ASSERT_TRUE(plugin);
  const Plugin::FeatureList counts = RunPlugin(*plugin, sound, HostRun{}).at(kSounding);
  ASSERT_EQ(counts.size(), reference.frameCount);
  for (size_t k = 0; k < counts.size(); ++k) {
    const float t = float(double(k * reference.hopSize) / reference.sampleRate);
    int spanning = 0;
    for (int p = 0; p < reference.set->count; ++p) {
      const ZT_Par& par = *reference.set->Partial(p);
      if (par.Elem(0)[0] <= t && t <= par.Elem(par.count - 1)[0]) ++spanning;
    }
    ASSERT_EQ(counts[k].values.at(0), float(spanning)) << "frame " << k;
    ASSERT_EQ(counts[k].timestamp, Vamp::RealTime::fromSeconds(t)) << "frame " << k;
  }
}

// Each breakpoint lasts until the next one of its partial, so a host draws
// the partial as one unbroken line.
TEST(VampPluginOutputs, BreakpointsLastUntilTheirPartialsNextOne) {
  const HostSound sound = ReadHostSound(kSounds + "chord_vibrato_mono_16bit_44k.wav");
  auto plugin = LoadPartialsPlugin(float(sound.rate));
  ASSERT_TRUE(plugin);
  const Plugin::FeatureList points = RunPlugin(*plugin, sound, HostRun{}).at(kPartials);
  std::map<std::string, std::vector<const Plugin::Feature*>> tracks;
  for (const auto& f : points) tracks[f.label].push_back(&f);
  ASSERT_GT(tracks.size(), 1u);
  for (const auto& [label, track] : tracks) {
    for (size_t i = 0; i + 1 < track.size(); ++i) {
      const Vamp::RealTime gap = track[i + 1]->timestamp - track[i]->timestamp;
      ASSERT_LE(std::abs((track[i]->duration - gap).nsec), 1) << "partial " << label << ", breakpoint " << i;
      ASSERT_EQ((track[i]->duration - gap).sec, 0);
    }
    EXPECT_EQ(track.back()->duration, Vamp::RealTime::zeroTime) << "partial " << label;
  }
}

// A host that starts at a later time (a selection) gets the partials of
// that part, at the host's times.
TEST(VampPluginOutputs, TimesCountFromTheHostsFirstBlock) {
  const HostSound whole = ReadHostSound(kSounds + "chord_vibrato_mono_16bit_44k.wav");
  auto plugin = LoadPartialsPlugin(float(whole.rate));
  ASSERT_TRUE(plugin);
  const Plugin::FeatureSet fromStart = RunPlugin(*plugin, whole, HostRun{});
  ASSERT_FALSE(fromStart.at(kPartials).empty());

  // The same sound given as if it began two seconds into the host's
  // timeline.
  plugin = LoadPartialsPlugin(float(whole.rate));
  ASSERT_TRUE(plugin->initialise(1, 1024, 1024));
  const long offset = 2 * whole.rate;
  std::vector<float> block(1024);
  const float* channels[] = {block.data()};
  Plugin::FeatureSet later;
  for (size_t start = 0; start < whole.FrameCount(); start += 1024) {
    for (size_t i = 0; i < 1024; ++i) block[i] = start + i < whole.FrameCount() ? whole.frames[start + i] : 0.0f;
    plugin->process(channels, Vamp::RealTime::frame2RealTime(offset + long(start), whole.rate));
  }
  later = plugin->getRemainingFeatures();
  const auto& a = fromStart.at(kPartials);
  const auto& b = later.at(kPartials);
  ASSERT_EQ(a.size(), b.size());
  const Vamp::RealTime shift = Vamp::RealTime::frame2RealTime(offset, whole.rate);
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].values, b[i].values) << i;
    ASSERT_EQ(a[i].timestamp + shift, b[i].timestamp) << i;
  }
}

// The plugin runs inside another program: it shows nothing, logs nothing,
// and neither reads nor changes that program's configuration store.
TEST(VampPluginOutputs, LeavesTheHostProgramsLogAndConfigurationAlone) {
  const HostSound sound = ReadHostSound(kSounds + "pluck_A2_mono_16bit_44k.wav");
  wxConfigBase* store = wxConfigBase::Get();
  ASSERT_TRUE(store);
  store->Write("an_frequency_drift_limit", 0.05); // would change the partials if the plugin read it
  const size_t entries = store->GetNumberOfEntries(true);
  auto plugin = LoadPartialsPlugin(float(sound.rate));
  ASSERT_TRUE(plugin);
  const Plugin::FeatureSet features = RunPlugin(*plugin, sound, HostRun{});
  EXPECT_EQ(store->GetNumberOfEntries(true), entries);
  EXPECT_TRUE(TestHost().logs.empty());
  EXPECT_TRUE(TestHost().errors.empty());
  EXPECT_TRUE(wxLog::IsEnabled());
  store->DeleteEntry("an_frequency_drift_limit");

  const ZTAnalysisOutput reference = AnalyseFile(kSounds + "pluck_A2_mono_16bit_44k.wav", Settings{}, 1);
  ASSERT_TRUE(reference.set);
  ExpectSameBreakpoints(features.at(kPartials), *reference.set, "with the defaults");
}

// --- Bad input ends cleanly -----------------------------------------------

// Every value a host gets is a number, every time within the sound.
void ExpectCleanFeatures(const Plugin::FeatureSet& features, double seconds, const std::string& what) {
  for (const auto& [output, list] : features)
    for (const auto& f : list) {
      for (float v : f.values) ASSERT_TRUE(std::isfinite(v)) << what << ", output " << output;
      const double t = f.timestamp.sec + f.timestamp.nsec / 1e9;
      ASSERT_GE(t, 0.0) << what;
      ASSERT_LE(t, seconds + 0.1) << what;
    }
}

TEST(VampPluginBadInput, NoSoundGivesNoPartialsAndOneSilentCount) {
  for (const size_t blocks : {0, 1, 3}) {
    auto plugin = LoadPartialsPlugin(44100.0f);
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->initialise(2, 512, 512));
    std::vector<float> zeros(512, 0.0f);
    const float* channels[] = {zeros.data(), zeros.data()};
    for (size_t k = 0; k < blocks; ++k) plugin->process(channels, Vamp::RealTime::frame2RealTime(long(k) * 512, 44100));
    const Plugin::FeatureSet features = plugin->getRemainingFeatures();
    EXPECT_TRUE(features.count(kPartials) == 0 || features.at(kPartials).empty()) << blocks << " blocks";
    ASSERT_EQ(features.count(kSounding), 1u) << blocks << " blocks";
    ASSERT_EQ(features.at(kSounding).size(), 1u);
    EXPECT_EQ(features.at(kSounding)[0].values.at(0), 0.0f);
  }
}

TEST(VampPluginBadInput, InitialiseRefusesWhatItCannotTake) {
  auto plugin = LoadPartialsPlugin(44100.0f);
  ASSERT_TRUE(plugin);
  EXPECT_FALSE(plugin->initialise(0, 1024, 1024));
  EXPECT_FALSE(plugin->initialise(plugin->getMaxChannelCount() + 1, 1024, 1024));
  EXPECT_FALSE(plugin->initialise(1, 1024, 0));
  // Features asked for without a successful initialise: none, no crash.
  EXPECT_TRUE(plugin->getRemainingFeatures().empty());
  auto unrated = LoadPartialsPlugin(0.0f);
  if (unrated) {
    EXPECT_FALSE(unrated->initialise(1, 1024, 1024));
  }
}

// NaN and infinite samples (a damaged float file) do not crash the
// analysis, and what it reports is still numbers.
TEST(VampPluginBadInput, NaNAndInfiniteSamplesGiveCleanFeatures) {
  const int rate = 44100;
  const auto tone = Cosine(0.5, 440.0, rate);
  const struct {
    const char* name;
    std::function<float(long)> damage; // NaN where it returns NaN, else the tone
  } cases[] = {
      {"a NaN sample", [](long n) { return n == 30000 ? NAN : 0.0f; }},
      {"a run of NaN", [](long n) { return n >= 20000 && n < 26000 ? NAN : 0.0f; }},
      {"all NaN", [](long) { return NAN; }},
      {"infinities", [](long n) { return n % 9973 == 0 ? INFINITY : 0.0f; }},
  };
  for (const auto& c : cases) {
    HostSound sound;
    sound.rate = rate;
    sound.channels = 1;
    for (long n = 0; n < rate; ++n) {
      const float bad = c.damage(n);
      sound.frames.push_back(bad != 0.0f ? bad : tone(n, 0));
    }
    for (const bool reassign : {false, true}) {
      auto plugin = LoadPartialsPlugin(float(rate));
      ASSERT_TRUE(plugin);
      HostRun run;
      run.parameters = {{"reassign", reassign ? 1.0f : 0.0f}};
      ExpectCleanFeatures(RunPlugin(*plugin, sound, run), 1.0, std::string(c.name) + (reassign ? ", reassigned" : ""));
    }
  }
}

// Low and high sample rates, and a sound of many channels: the partials of
// a tone are found at its frequency, and they are the analysis' partials of
// the same sound as a file.
TEST(VampPluginBadInput, LowAndHighRatesAndManyChannels) {
  const struct {
    int rate, channels;
    double frequency;
  } cases[] = {{8000, 1, 440.0}, {192000, 1, 1000.0}, {44100, 16, 660.0}, {96000, 3, 5000.0}};
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels";
    // Each channel a little different, so that the mix is a sum.
    const std::string path = WriteTestSound(MakeTestDir("vamp_rates"), "tone.wav", c.rate, c.channels, c.rate / 2,
                                            [&](long n, int channel) {
                                              return float((0.1 + 0.01 * channel) *
                                                           std::cos(2.0 * M_PI * c.frequency * n / c.rate));
                                            });
    const HostSound sound = ReadHostSound(path);
    const ZTAnalysisOutput reference = AnalyseFile(path, Settings{}, c.channels);
    ASSERT_TRUE(reference.set) << what;
    auto plugin = LoadPartialsPlugin(float(c.rate));
    ASSERT_TRUE(plugin) << what;
    HostRun run;
    run.blockSize = run.stepSize = 2048;
    const Plugin::FeatureSet features = RunPlugin(*plugin, sound, run);
    ExpectSameBreakpoints(features.at(kPartials), *reference.set, what);
    ExpectCleanFeatures(features, 0.5, what);
    // The strongest breakpoint is the tone.
    const auto loudest = std::max_element(
        features.at(kPartials).begin(), features.at(kPartials).end(),
        [](const Plugin::Feature& a, const Plugin::Feature& b) { return a.values[1] < b.values[1]; });
    EXPECT_NEAR(loudest->values[0], c.frequency, c.frequency * 0.01) << what;
  }
}

// The host SDK's channel adapter (what a host uses when it has more
// channels than a plugin takes) is not needed: all 16 channels come in and
// are mixed by the plugin.
TEST(VampPluginBadInput, SixteenChannelsNeedNoAdapter) {
  auto plugin = LoadPartialsPlugin(44100.0f, Vamp::HostExt::PluginLoader::ADAPT_ALL_SAFE);
  ASSERT_TRUE(plugin);
  EXPECT_TRUE(plugin->initialise(16, 4096, 4096));
}

// --- Memory ------------------------------------------------------------------

// Bytes the process has taken from malloc (large blocks are mapped apart),
// or from the sanitizer's allocator where it stands in for malloc.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// The plugin keeps one float per frame of the sound, however many blocks
// carry it.
TEST(VampPluginMemory, KeepsOneFloatPerFrameWhateverTheBlockCount) {
  const size_t frames = size_t(1) << 21; // 47.6 s at 44.1 kHz
  for (const size_t blockSize : {16, 65536}) {
    auto plugin = LoadPartialsPlugin(44100.0f);
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->initialise(2, blockSize, blockSize));
    std::vector<float> left(blockSize), right(blockSize);
    for (size_t i = 0; i < blockSize; ++i) {
      left[i] = float(std::sin(0.01 * double(i)));
      right[i] = -0.5f * left[i];
    }
    const float* channels[] = {left.data(), right.data()};
    const size_t before = HeapInUse();
    for (size_t start = 0; start < frames; start += blockSize)
      plugin->process(channels, Vamp::RealTime::frame2RealTime(long(start), 44100));
    const size_t grown = HeapInUse() - std::min(before, HeapInUse());
    // A growing array of frames holds at most twice what it needs.
    EXPECT_LE(grown, 2 * frames * sizeof(float) + 1048576) << "block size " << blockSize;
    EXPECT_GE(grown, frames * sizeof(float)) << "block size " << blockSize;
    plugin->reset();
    EXPECT_LE(HeapInUse(), before + 1048576) << "reset frees the sound";
  }
}

} // namespace
