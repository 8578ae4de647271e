// The sinusoidal analysis of a sound held in memory (what a front end that
// is handed blocks of sound uses) against the analysis of the same sound as
// a file: the same windows, the same partials.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "analysis/WindowReader.h"
#include "model/PartialSet.h"
#include "soundfile/SoundInput.h"

#include "SoundFixtures.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The frames of the sound file at path, of one channel or (channel ==
// the channel count) mixed.
std::vector<float> ChannelOf(const std::string& path, int channel) {
  // info.frames and info.channels, filled by the open, size the read below.
  SF_INFO info;
  ZTSoundFilePtr file = OpenSoundFileForReading(path.c_str(), info);
  EXPECT_TRUE(file);
  std::vector<float> frames(size_t(info.frames) * info.channels);
  EXPECT_TRUE(ReadSamples(file.get(), 0, frames.data(), unsigned(info.frames)));
  std::vector<float> out;
  for (sf_count_t f = 0; f < info.frames; ++f) {
    const float* frame = frames.data() + f * info.channels;
    // Asking for the channel count yields the MixFrame of all channels; any smaller index picks
    // that channel's sample from the interleaved frame.
    out.push_back(channel == info.channels ? MixFrame(info.channels, [frame](int c) { return frame[c]; })
                                           : frame[channel]);
  }
  return out;
}

// Windows from memory are those FillInputBuffer reads from the file: one
// channel or the mix, zeros outside the region and past the end.
TEST(SampleAnalysis, SampleWindowsAreTheFilesWindows) {
  // Each sample is 1000·c + f + 1, with channel 1 negated and halved (frame 0 of channel 1 is
  // -500.5). No sample is zero and each is distinct, so a misplaced sample or a zero-padding
  // position shows up in the comparison.
  const std::string path = WriteTestSound(MakeTestDir("sample_windows"), "ramp.wav", 8000, 2, 100,
                                          [](long f, int c) { return float(1000 * c + f + 1) * (c ? -0.5f : 1.0f); });
  SF_INFO info;
  ZTSoundFilePtr file = OpenSoundFileForReading(path.c_str(), info);
  ASSERT_TRUE(file);
  // Channel 2 of this stereo file is the mix of both channels.
  for (int channel : {0, 1, 2}) {
    const std::vector<float> samples = ChannelOf(path, channel);
    // The longest window, 301, exceeds the 100-frame file, so whole windows fall outside the
    // sound.
    for (unsigned length : {1u, 4u, 9u, 301u}) {
      // An interior region, the whole file, and a region ending at 150 past the file. The reader
      // is given min(end, 100), while the in-memory windows get 150 and must still give zeros past
      // frame 100.
      for (const auto& [first, end] : {std::pair{19, 90}, std::pair{0, 100}, std::pair{0, 150}}) {
        ZTSampleWindows windows(samples.data(), samples.size(), length, first, end);
        ZTWindowReader reader(file.get(), length, channel, 2, first, std::min(end, 100));
        // Centres lie well before the sound, across the region's start, inside it, near the end
        // and far beyond.
        for (int centre : {-200, -20, -3, 0, 2, 18, 20, 41, 60, 88, 95, 99, 150, 400}) {
          ASSERT_TRUE(windows.Read(centre));
          ASSERT_TRUE(reader.Read(centre));
          // The windows are compared element for element, so even a single differing float fails.
          ASSERT_EQ(std::vector<float>(windows.Window(), windows.Window() + length),
                    std::vector<float>(reader.Window(), reader.Window() + length))
              << "channel " << channel << ", length " << length << ", region " << first << "-" << end
              << ", centre " << centre;
        }
      }
    }
  }
}

// One parameter set for comparing file and memory runs; the name becomes the test name suffix.
struct RunCase {
  const char* name;
  bool reassign;
  double start, end; // s; negative: not given
};

class SampleAnalysisRuns : public ::testing::TestWithParam<RunCase> {};

// A stereo sound of two gliding tones, mixed: the partials from memory are
// the partials from the file, breakpoint for breakpoint.
TEST_P(SampleAnalysisRuns, PartialsEqualThoseOfTheFile) {
  const RunCase& c = GetParam();
  const int rate = 22050;
  const long frames = rate; // 1 s
  const std::string path =
      WriteTestSound(MakeTestDir("sample_runs"), "glide.wav", rate, 2, frames, [](long n, int channel) {
        const double t = double(n) / 22050.0;
        const double f = channel ? 660.0 + 200.0 * t : 440.0 - 100.0 * t;
        // A small deterministic disturbance from n² mod 10007 is added beneath the two
        // 0.3-amplitude tones.
        return float(0.3 * std::sin(2 * M_PI * f * t) + 1e-4 * std::sin(0.37 * double(n * n % 10007)));
      });
  ZTPropertyMap params;
  namespace keys = zt_analysis_keys;
  params[keys::kFrequencyResolution] = wxVariant(30.0);
  params[keys::kTimeReassignment] = wxVariant(c.reassign);
  // Channel 2 asks the file run to mix the stereo file; the memory run is fed ChannelOf(path, 2),
  // the same mix.
  params[keys::kAnalysisChannel] = wxVariant(2L);
  if (c.start >= 0) params[keys::kStartTime] = wxVariant(c.start);
  if (c.end >= 0) {
    // An end time is always given together with the file's end time, here the file's 1 s length.
    params[keys::kEndTime] = wxVariant(c.end);
    params[keys::kFileEndTime] = wxVariant(1.0);
  }
  ZTPropertyMap info;
  ZTAnalysisOutput fromFile, fromMemory;
  ASSERT_TRUE(RunSinusoidalAnalysis(path, params, info, fromFile));
  const std::vector<float> mix = ChannelOf(path, 2);
  // The same parameter map goes to both runs; the samples are already the mixed channel.
  ASSERT_TRUE(RunSinusoidalAnalysisOfSamples(mix.data(), mix.size(), rate, params, fromMemory));

  // Rate, hop and frame count must agree before any partial is compared.
  EXPECT_EQ(fromMemory.sampleRate, fromFile.sampleRate);
  EXPECT_EQ(fromMemory.hopSize, fromFile.hopSize);
  EXPECT_EQ(fromMemory.frameCount, fromFile.frameCount);
  ASSERT_GT(fromFile.set->count, 0);
  ASSERT_EQ(fromMemory.set->count, fromFile.set->count);
  for (int p = 0; p < fromFile.set->count; ++p) {
    const ZT_Par& a = *fromFile.set->Partial(p);
    const ZT_Par& b = *fromMemory.set->Partial(p);
    ASSERT_EQ(a.count, b.count) << "partial " << p;
    ASSERT_EQ(a.GetDataTypeCount(), b.GetDataTypeCount());
    for (int i = 0; i < a.count; ++i)
      for (int v = 0; v < a.GetDataTypeCount(); ++v)
        ASSERT_EQ(a.Elem(i)[v], b.Elem(i)[v]) << "partial " << p << ", breakpoint " << i << ", value " << v;
  }
}

// The lambda names each instance after its case, for example
// Settings/SampleAnalysisRuns.Reassigned.
INSTANTIATE_TEST_SUITE_P(Settings, SampleAnalysisRuns,
                         ::testing::Values(RunCase{"Whole", false, -1, -1}, RunCase{"Reassigned", true, -1, -1},
                                           RunCase{"Region", false, 0.2, 0.7},
                                           RunCase{"RegionReassigned", true, 0.05, 0.5}),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// One harmonic-mode setting; negative times are left out of the parameter map.
struct HarmonicCase {
  const char* name;
  double start, end; // s; negative: not given
  bool keepInharmonic;
};

class SampleHarmonicRuns : public ::testing::TestWithParam<HarmonicCase> {};

// A tone of six harmonics with vibrato in faint noise: the harmonic mode
// from memory follows the same fundamental and gives the same partials,
// harmonic numbers and information entries as from the file.
TEST_P(SampleHarmonicRuns, HarmonicPartialsEqualThoseOfTheFile) {
  const HarmonicCase& c = GetParam();
  const int rate = 22050;
  const std::string path =
      WriteTestSound(MakeTestDir("sample_harmonic_runs"), "voice.wav", rate, 1, rate, [](long n, int) {
        const double t = double(n) / 22050.0;
        // 180 Hz with 5 Hz vibrato of a few Hz: the phase is the integral.
        const double phase = 2 * M_PI * 180.0 * t - 4.0 / 5.0 * std::cos(2 * M_PI * 5.0 * t);
        double v = 0;
        // Six harmonics at 0.25/h can sum to at most 0.25 × 2.45 ≈ 0.61.
        for (int h = 1; h <= 6; ++h) v += 0.25 / h * std::sin(h * phase);
        return float(v + 1e-4 * std::sin(0.37 * double(n * n % 10007)));
      });
  ZTPropertyMap params;
  namespace keys = zt_analysis_keys;
  params[keys::kFrequencyResolution] = wxVariant(40.0);
  params[keys::kHarmonic] = wxVariant(true);
  // The 80–400 Hz search range contains the whole 176–184 Hz swing.
  params[keys::kHarmonicFmin] = wxVariant(80.0);
  params[keys::kHarmonicFmax] = wxVariant(400.0);
  params[keys::kHarmonicKeepInharmonic] = wxVariant(c.keepInharmonic);
  if (c.start >= 0) params[keys::kStartTime] = wxVariant(c.start);
  if (c.end >= 0) {
    params[keys::kEndTime] = wxVariant(c.end);
    params[keys::kFileEndTime] = wxVariant(1.0);
  }
  ZTPropertyMap fileInfo, memoryInfo;
  ZTAnalysisOutput fromFile, fromMemory;
  ASSERT_TRUE(RunSinusoidalAnalysis(path, params, fileInfo, fromFile));
  // The file is mono, so channel 0 is the full signal.
  const std::vector<float> samples = ChannelOf(path, 0);
  ASSERT_TRUE(
      RunSinusoidalAnalysisOfSamples(samples.data(), samples.size(), rate, params, fromMemory, &memoryInfo));

  // Requiring voiced frames keeps the frame-by-frame comparison below from passing on an unvoiced
  // result.
  ASSERT_GT(fromFile.fundamental.VoicedCount(), 0);
  ASSERT_EQ(fromMemory.fundamental.frames.size(), fromFile.fundamental.frames.size());
  for (size_t k = 0; k < fromFile.fundamental.frames.size(); ++k) {
    EXPECT_EQ(fromMemory.fundamental.frames[k].time, fromFile.fundamental.frames[k].time) << "frame " << k;
    EXPECT_EQ(fromMemory.fundamental.frames[k].frequency, fromFile.fundamental.frames[k].frequency)
        << "frame " << k;
  }
  EXPECT_EQ(fromMemory.hopSize, fromFile.hopSize);
  EXPECT_EQ(fromMemory.frameCount, fromFile.frameCount);
  // Information entries are compared through their string forms, and each must appear exactly once
  // in the memory run's map.
  for (const char* key : {"HarmonicAnalysis", "FundamentalMin", "FundamentalMax", "HarmonicTolerance",
                          "KeepInharmonic"}) {
    ASSERT_EQ(memoryInfo.count(key), 1u) << key;
    EXPECT_EQ(memoryInfo.at(key).MakeString(), fileInfo.at(key).MakeString()) << key;
  }

  ASSERT_GT(fromFile.set->count, 0);
  ASSERT_EQ(fromMemory.set->count, fromFile.set->count);
  int numbered = 0;
  for (int p = 0; p < fromFile.set->count; ++p) {
    const ZT_Par& a = *fromFile.set->Partial(p);
    const ZT_Par& b = *fromMemory.set->Partial(p);
    EXPECT_EQ(b.harmonic, a.harmonic) << "partial " << p;
    // Partials with a harmonic number above 0 are counted; the tone has six harmonics, which the
    // final check expects.
    numbered += a.harmonic > 0;
    ASSERT_EQ(a.count, b.count) << "partial " << p;
    ASSERT_EQ(a.GetDataTypeCount(), b.GetDataTypeCount());
    for (int i = 0; i < a.count; ++i)
      for (int v = 0; v < a.GetDataTypeCount(); ++v)
        ASSERT_EQ(a.Elem(i)[v], b.Elem(i)[v]) << "partial " << p << ", breakpoint " << i << ", value " << v;
  }
  EXPECT_GE(numbered, 6);
}

INSTANTIATE_TEST_SUITE_P(Settings, SampleHarmonicRuns,
                         ::testing::Values(HarmonicCase{"Whole", -1, -1, false},
                                           HarmonicCase{"Region", 0.2, 0.8, false},
                                           HarmonicCase{"KeepInharmonic", -1, -1, true}),
                         [](const ::testing::TestParamInfo<HarmonicCase>& info) { return info.param.name; });

TEST(SampleAnalysis, HarmonicModeRefusesUnusableSettingsAndTakesNoSound) {
  const std::vector<float> samples(4000, 0.1f);
  ZTPropertyMap params;
  params[zt_analysis_keys::kHarmonic] = wxVariant(true);
  // A minimum of 500 Hz above a maximum of 100 Hz must be refused.
  params[zt_analysis_keys::kHarmonicFmin] = wxVariant(500.0);
  params[zt_analysis_keys::kHarmonicFmax] = wxVariant(100.0);
  ZTAnalysisOutput out;
  // The error count is taken before the call, so the check counts only the one new error.
  const size_t errors = TestHost().errors.size();
  EXPECT_FALSE(RunSinusoidalAnalysisOfSamples(samples.data(), samples.size(), 8000, params, out));
  EXPECT_FALSE(out.set);
  EXPECT_EQ(TestHost().errors.size(), errors + 1);

  // No samples at all: nothing to follow, no partials, and no crash.
  params[zt_analysis_keys::kHarmonicFmin] = wxVariant(100.0);
  params[zt_analysis_keys::kHarmonicFmax] = wxVariant(500.0);
  // A null pointer with zero length is accepted and yields an empty set with no voiced frames.
  EXPECT_TRUE(RunSinusoidalAnalysisOfSamples(nullptr, 0, 8000, params, out));
  ASSERT_TRUE(out.set);
  EXPECT_EQ(out.set->count, 0);
  EXPECT_EQ(out.fundamental.VoicedCount(), 0);
}

TEST(SampleAnalysis, RefusesAnUnusableRateAndAStartAfterTheEnd) {
  const std::vector<float> samples(1000, 0.1f);
  ZTAnalysisOutput out;
  // A rate of 0 is refused with an empty parameter map: false, no set, one error.
  EXPECT_FALSE(RunSinusoidalAnalysisOfSamples(samples.data(), samples.size(), 0, {}, out));
  EXPECT_FALSE(out.set);
  ASSERT_EQ(TestHost().errors.size(), 1u);

  ZTPropertyMap params;
  params[zt_analysis_keys::kStartTime] = wxVariant(0.5);
  // At 1000 Hz the 1000 samples last 1 s, so a start of 0.5 s comes after the 0.1 s end.
  params[zt_analysis_keys::kEndTime] = wxVariant(0.1);
  params[zt_analysis_keys::kFileEndTime] = wxVariant(1.0);
  EXPECT_FALSE(RunSinusoidalAnalysisOfSamples(samples.data(), samples.size(), 1000, params, out));
  ASSERT_EQ(TestHost().errors.size(), 2u);
  EXPECT_NE(TestHost().errors[1].detail.find("is after the end time"), std::string::npos);

  // No samples at all: one silent frame, no partials.
  EXPECT_TRUE(RunSinusoidalAnalysisOfSamples(nullptr, 0, 44100, {}, out));
  ASSERT_TRUE(out.set);
  EXPECT_EQ(out.set->count, 0);
  EXPECT_EQ(out.frameCount, 1u);
}

} // namespace
