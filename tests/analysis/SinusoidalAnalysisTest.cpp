#include "analysis/SinusoidalAnalysis.h"
#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "soundfile/SoundInput.h"

#include "SoundFixtures.h"
#include "host/Progress.h"
#include "support/OneProcessor.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>


#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace keys = zt_analysis_keys;
constexpr int kRate = 44100;
// At 40 Hz: window 4411, FFT 16384, hop 551.
constexpr double kBinHz = 44100.0 / 16384.0;
constexpr int kHop = 551;

ZTPropertyMap Params(double resolution = 40.0, bool reassign = false) {
  ZTPropertyMap params;
  params[keys::kFrequencyResolution] = wxVariant(resolution);
  params[keys::kTimeReassignment] = wxVariant(reassign);
  return params;
}

ZTAnalysisOutput Analyze(const std::string& path, const ZTPropertyMap& params) {
  ZTAnalysisOutput out;
  ZTPropertyMap info;
  EXPECT_TRUE(RunSinusoidalAnalysis(path, params, info, out)) << TestHost().AllLogs();
  return out;
}

// The partial with the most breakpoints near frequency (Hz), or null.
const ZT_Par* LongestNear(const ZT_ParSet& set, double frequency, double tolerance) {
  const ZT_Par* best = nullptr;
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par* par = set.Partial(i);
    if (std::fabs(par->Elem(par->count / 2)[1] - frequency) < tolerance &&
        (!best || par->count > best->count))
      best = par;
  }
  return best;
}

double Wrap(double phase) { return std::remainder(phase, 2.0 * M_PI); }

// A steady cosine; frequency in bins of the 16384-point FFT.
struct SteadyCase {
  double bins;
  double frequencyTolerance; // Hz
  double amplitudeTolerance; // relative
  double phaseTolerance;     // radians
};

class SteadySinusoidTest : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SteadySinusoidTest, BreakpointsCarryFrequencyAmplitudeAndCentrePhase) {
  const SteadyCase c = GetParam();
  const double f = c.bins * kBinHz, amplitude = 0.5, phase0 = 0.7;
  const std::string path = WriteTestSound(MakeTestDir("steady"), "steady.wav", kRate, 1, kRate / 2,
                                          Cosine(amplitude, f, kRate, phase0));
  const ZTAnalysisOutput out = Analyze(path, Params());
  ASSERT_TRUE(out.set);
  const ZT_Par* par = LongestNear(*out.set, f, 5.0);
  ASSERT_NE(par, nullptr);
  // Frames whose window lies wholly inside the file (4 hops of margin).
  int checked = 0;
  for (int i = 0; i < par->count; ++i) {
    const float* bp = par->Elem(i);
    const double centre = std::round(bp[0] * kRate);
    if (centre < 2205 || centre > kRate / 2 - 2206 || bp[2] == 0.0f) continue;
    EXPECT_NEAR(bp[1], f, c.frequencyTolerance) << "t " << bp[0];
    EXPECT_NEAR(bp[2], amplitude, amplitude * c.amplitudeTolerance) << "t " << bp[0];
    EXPECT_NEAR(Wrap(bp[3] - (2 * M_PI * f * centre / kRate + phase0)), 0.0, c.phaseTolerance)
        << "t " << bp[0];
    ++checked;
  }
  EXPECT_GE(checked, 28); // of 32 frames with whole windows
  EXPECT_EQ(out.sampleRate, unsigned(kRate));
}

// On a bin centre delta is 0: only float rounding of the spectrum (1e-3 Hz,
// 1e-4 relative, 1e-3 rad). Between bins (not exactly half way, where the
// two bins tie and neither is a strict maximum), the parabola fitted to the
// Blackman main lobe in dB is off by up to ~1% of a bin and the
// interpolated value by ~1% of amplitude and a few hundredths of a radian.
INSTANTIATE_TEST_SUITE_P(Bins, SteadySinusoidTest,
                         ::testing::Values(SteadyCase{160, 1e-3, 1e-4, 1e-3},
                                           SteadyCase{160.4, 0.03, 0.01, 0.05},
                                           SteadyCase{161.25, 0.03, 0.01, 0.05}));

TEST(SinusoidalAnalysisTest, SilenceGivesNoPartials) {
  const std::string path = WriteTestSound(MakeTestDir("silence"), "silence.wav", kRate, 1, kRate / 4,
                                          [](long, int) { return 0.0f; });
  const ZTAnalysisOutput out = Analyze(path, Params());
  ASSERT_TRUE(out.set);
  EXPECT_EQ(out.set->count, 0);
}

// Float files can hold anything: stretches of NaN, infinities and values far
// beyond full scale between ordinary sound. Both analyses finish, and the
// ordinary stretches still give their partial.
TEST(SinusoidalAnalysisTest, NonFiniteAndHugeSamplesDoNotStopTheAnalyses) {
  const auto tone = Cosine(0.5, 1000.0, kRate);
  const std::string path =
      WriteTestSound(MakeTestDir("nonfinite"), "nonfinite.wav", kRate, 1, kRate * 2, [&](long f, int c) {
        const long tenth = kRate / 10;
        switch (f / tenth) {
        case 3:
          return std::numeric_limits<float>::quiet_NaN();
        case 6:
          return f % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        case 9:
          return 1e30f * tone(f, c);
        case 12:
          return std::numeric_limits<float>::max();
        default:
          return tone(f, c);
        }
      });
  for (bool reassign : {false, true}) {
    const ZTAnalysisOutput out = Analyze(path, Params(40.0, reassign));
    ASSERT_TRUE(out.set) << reassign;
    const ZT_Par* longest = LongestNear(*out.set, 1000.0, 5.0);
    EXPECT_TRUE(longest) << reassign;
    for (int i = 0; i < out.set->count; ++i) {
      const ZT_Par* par = out.set->Partial(i);
      for (int j = 0; j < par->count; ++j) ASSERT_TRUE(std::isfinite(par->Elem(j)[0])) << reassign;
    }
  }
  ZTPropertyMap pvocParams;
  pvocParams[keys::kPVOCWindowSize] = wxVariant(1024.0);
  ZTAnalysisOutput pvoc;
  EXPECT_TRUE(RunPVOCAnalysis(path, pvocParams, pvoc));
  ASSERT_TRUE(pvoc.set);
  EXPECT_EQ(pvoc.set->count, 513);
}

TEST(SinusoidalAnalysisTest, TwoTonesGiveTwoLongPartials) {
  const auto a = Cosine(0.3, 440.0, kRate), b = Cosine(0.2, 660.0, kRate);
  const std::string path = WriteTestSound(MakeTestDir("two"), "two.wav", kRate, 1, kRate / 2,
                                          [&](long n, int c) { return a(n, c) + b(n, c); });
  const ZTAnalysisOutput out = Analyze(path, Params());
  ASSERT_TRUE(out.set);
  const int frames = (kRate / 2) / kHop + 1;
  for (double f : {440.0, 660.0}) {
    const ZT_Par* par = LongestNear(*out.set, f, 2.0);
    ASSERT_NE(par, nullptr) << f;
    EXPECT_GE(par->count, frames - 1) << f;
  }
}

// A resolution the window sizes cannot use falls back to the default
// window (hop 512); the tracker must follow the tones with the resolution
// that window stands for, not break them into one-point partials.
TEST(SinusoidalAnalysisTest, UnusableResolutionTracksWithTheDefaultWindow) {
  const auto a = Cosine(0.3, 440.0, kRate), b = Cosine(0.2, 660.0, kRate);
  const std::string path = WriteTestSound(MakeTestDir("fallback"), "two.wav", kRate, 1, kRate / 2,
                                          [&](long n, int c) { return a(n, c) + b(n, c); });
  const int frames = (kRate / 2) / 512 + 1;
  for (double resolution : {0.0, -40.0, std::numeric_limits<double>::quiet_NaN(), 30000.0}) {
    TestHost().Clear();
    const ZTAnalysisOutput out = Analyze(path, Params(resolution));
    ASSERT_TRUE(out.set) << resolution;
    for (double f : {440.0, 660.0}) {
      const ZT_Par* par = LongestNear(*out.set, f, 2.0);
      ASSERT_NE(par, nullptr) << resolution << " " << f;
      EXPECT_GE(par->count, frames - 2) << resolution << " " << f;
    }
    EXPECT_TRUE(TestHost().Logged("a resolution of 43.08 Hz")) << TestHost().AllLogs();
  }
}

// A linear glide from 300 to 600 Hz in one second: one partial follows it.
TEST(SinusoidalAnalysisTest, GlideIsOnePartialFollowingTheFrequency) {
  const double f0 = 300.0, rate = 300.0; // Hz, Hz per second
  const std::string path =
      WriteTestSound(MakeTestDir("glide"), "glide.wav", kRate, 1, kRate, [&](long n, int) {
        const double t = double(n) / kRate;
        return float(0.5 * std::cos(2 * M_PI * (f0 * t + 0.5 * rate * t * t)));
      });
  const ZTAnalysisOutput out = Analyze(path, Params());
  ASSERT_TRUE(out.set);
  const ZT_Par* par = LongestNear(*out.set, 450.0, 20.0);
  ASSERT_NE(par, nullptr);
  EXPECT_GE(par->count, 70); // of 81 frames
  for (int i = 0; i < par->count; ++i) {
    const float* bp = par->Elem(i);
    if (bp[0] < 0.06 || bp[0] > 0.94 || bp[2] == 0.0f) continue;
    // 2 Hz: a 300 Hz/s glide moves 0.3 Hz within a 0.1 s window (symmetric
    // about the centre), plus the interpolation bias of ~0.03 Hz.
    EXPECT_NEAR(bp[1], f0 + rate * bp[0], 2.0) << "t " << bp[0];
  }
}

// Left 300 Hz, right 500 Hz.
TEST(SinusoidalAnalysisTest, ChannelChoiceAnalysesOneChannelOrTheSum) {
  const auto left = Cosine(0.4, 300.0, kRate), right = Cosine(0.4, 500.0, kRate);
  const std::string path = WriteTestSound(MakeTestDir("stereo"), "stereo.wav", kRate, 2, kRate / 4,
                                          [&](long n, int c) { return c == 0 ? left(n, c) : right(n, c); });
  struct Case {
    long channel;
    bool has300, has500;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, true}}) {
    ZTPropertyMap params = Params();
    params[keys::kAnalysisChannel] = wxVariant(c.channel);
    const ZTAnalysisOutput out = Analyze(path, params);
    ASSERT_TRUE(out.set);
    EXPECT_EQ(LongestNear(*out.set, 300.0, 3.0) != nullptr, c.has300) << "channel " << c.channel;
    EXPECT_EQ(LongestNear(*out.set, 500.0, 3.0) != nullptr, c.has500) << "channel " << c.channel;
  }
  ZTPropertyMap params = Params();
  params[keys::kAnalysisChannel] = wxVariant(3L);
  ZTAnalysisOutput out;
  ZTPropertyMap info;
  EXPECT_FALSE(RunSinusoidalAnalysis(path, params, info, out));
  EXPECT_FALSE(out.set);
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_NE(TestHost().errors[0].message.find("stereo.wav"), std::string::npos);
}

// 300 Hz for the first half second, 700 Hz for the second. The region
// 0.6..0.9 s sees only 700 Hz, even in windows reaching back before 0.6 s,
// and its times start at 0.
TEST(SinusoidalAnalysisTest, RegionStartsAtZeroAndIgnoresSoundOutsideIt) {
  const auto low = Cosine(0.5, 300.0, kRate), high = Cosine(0.5, 700.0, kRate);
  const std::string path =
      WriteTestSound(MakeTestDir("region"), "region.wav", kRate, 1, kRate,
                     [&](long n, int c) { return n < kRate / 2 ? low(n, c) : high(n, c); });
  ZTPropertyMap params = Params();
  params[keys::kStartTime] = wxVariant(0.6);
  params[keys::kEndTime] = wxVariant(0.9);
  params[keys::kFileEndTime] = wxVariant(1.0);
  const ZTAnalysisOutput out = Analyze(path, params);
  ASSERT_TRUE(out.set);
  EXPECT_EQ(LongestNear(*out.set, 300.0, 20.0), nullptr);
  const ZT_Par* par = LongestNear(*out.set, 700.0, 3.0);
  ASSERT_NE(par, nullptr);
  float first = 1e9f, last = -1e9f;
  for (int i = 0; i < out.set->count; ++i) {
    first = std::min(first, out.set->Partial(i)->Elem(0)[0]);
    const ZT_Par* p = out.set->Partial(i);
    last = std::max(last, p->Elem(p->count - 1)[0]);
  }
  EXPECT_FLOAT_EQ(first, 0.0f);
  // The last frame centre is at most 0.3 s in; a closing point adds a hop.
  EXPECT_LE(last, 0.3f + 2.0f * kHop / kRate);
}

// A tone that stops at 0.5 s: its partial ends with a closing breakpoint of
// amplitude 0, one hop after the last peak, at the last frequency.
TEST(SinusoidalAnalysisTest, EndedPartialGetsClosingBreakpoint) {
  const auto tone = Cosine(0.5, 400.0, kRate);
  const std::string path = WriteTestSound(MakeTestDir("stop"), "stop.wav", kRate, 1, kRate,
                                          [&](long n, int c) { return n < kRate / 2 ? tone(n, c) : 0.0f; });
  const ZTAnalysisOutput out = Analyze(path, Params());
  ASSERT_TRUE(out.set);
  const ZT_Par* par = LongestNear(*out.set, 400.0, 3.0);
  ASSERT_NE(par, nullptr);
  const float* close = par->Elem(par->count - 1);
  const float* before = par->Elem(par->count - 2);
  EXPECT_EQ(close[2], 0.0f);
  EXPECT_EQ(close[1], before[1]);
  EXPECT_NEAR(close[0] - before[0], double(kHop) / kRate, 1e-6); // float times of about 0.5 s
  EXPECT_LT(close[0], 0.62);
}

// With time reassignment a partial born after half a hop starts with an
// amplitude-0 point half a hop before its first peak; that peak is moved off
// the frame grid to the energy centre of the tone's start, just after 0.3 s.
TEST(SinusoidalAnalysisTest, ReassignedBirthHasLeadInPoint) {
  const auto tone = Cosine(0.5, 1000.0, kRate);
  const long onset = long(0.3 * kRate);
  const std::string path = WriteTestSound(MakeTestDir("onset"), "onset.wav", kRate, 1, kRate / 2,
                                          [&](long n, int c) { return n >= onset ? tone(n, c) : 0.0f; });
  const ZTAnalysisOutput out = Analyze(path, Params(40.0, true));
  ASSERT_TRUE(out.set);
  const ZT_Par* par = LongestNear(*out.set, 1000.0, 3.0);
  ASSERT_NE(par, nullptr);
  ASSERT_GE(par->count, 3);
  EXPECT_EQ(par->Elem(0)[2], 0.0f);
  EXPECT_NEAR(par->Elem(1)[0] - par->Elem(0)[0], 0.5 * kHop / kRate, 1e-6);
  for (int i = 1; i < par->count; ++i) EXPECT_GT(par->Elem(i)[0], par->Elem(i - 1)[0]);
  const double firstPeak = par->Elem(1)[0];
  EXPECT_GT(firstPeak, 0.3);
  EXPECT_LT(firstPeak, 0.3 + 0.025); // a quarter of the 0.1 s window
  const double inHops = firstPeak * kRate / kHop;
  EXPECT_GT(std::fabs(inHops - std::round(inHops)), 0.01);
}

TEST(SinusoidalAnalysisTest, RunFillsInformationMapWithoutReplacing) {
  const std::string path =
      WriteTestSound(MakeTestDir("info"), "info.wav", kRate, 2, kRate / 10, Cosine(0.5, 500.0, kRate));
  ZTPropertyMap info;
  info["InputFile"] = wxVariant(wxString("kept"));
  ZTAnalysisOutput out;
  ASSERT_TRUE(RunSinusoidalAnalysis(path, Params(), info, out));
  EXPECT_EQ(info["InputFile"].GetString(), "kept");
  EXPECT_EQ(info["InputChannel"].GetLong(), 2);
  EXPECT_EQ(info["SamplingRate"].GetLong(), kRate);
  EXPECT_EQ(info["SampleFormat"].GetString(), "32 bit float");
  EXPECT_EQ(info["FFTSize"].GetLong(), 16384);
  EXPECT_EQ(info["WindowSize"].GetLong(), 4411);
  EXPECT_EQ(info["HopSize"].GetLong(), kHop);
  ASSERT_GT(out.set->count, 0);
  // Breakpoints are a hop apart: the set's minimum spacing is one hop.
  EXPECT_NEAR(out.set->minTimeSpan, double(kHop) / kRate, 1e-6);
  EXPECT_FALSE(out.set->timeIndex.empty());
}

// The same analysis records the same channel however it was asked for: a
// mono file's mix is its channel 0, the index of the dialog's only entry.
TEST(SinusoidalAnalysisTest, InputChannelNamesTheAnalysedChannelOnce) {
  struct Case {
    int channels;
    long asked; // the channel count means all channels mixed
    long recorded;
  };
  const Case cases[] = {{1, 1, 0}, {1, 0, 0}, {2, 2, 2}, {2, 0, 0}, {2, 1, 1}};
  const std::string dir = MakeTestDir("input-channel");
  for (const Case& c : cases) {
    const std::string path = WriteTestSound(dir, "ch" + std::to_string(c.channels) + ".wav", kRate,
                                            c.channels, kRate / 10, Cosine(0.5, 500.0, kRate));
    ZTPropertyMap params = Params();
    params[keys::kAnalysisChannel] = wxVariant(c.asked);
    ZTPropertyMap info;
    ZTAnalysisOutput out;
    ASSERT_TRUE(RunSinusoidalAnalysis(path, params, info, out)) << TestHost().AllLogs();
    EXPECT_EQ(info["InputChannel"].GetLong(), c.recorded) << c.channels << " channels, asked " << c.asked;
  }
}

// The analysis dialog asks the same question as the runs before it closes.
TEST(SinusoidalAnalysisTest, TimeProblemIsTheRunsRefusal) {
  struct Case {
    double start, end, fileEnd;
    const char* problem; // empty: the times are fine
  };
  const Case cases[] = {
      {0.0, 0.1, 0.1, ""},
      {0.02, 0.05, 0.1, ""},
      {0.08, 0.02, 0.1, "The start time (0.080 s) is after the end time (0.020 s)."},
      {0.2, 0.3, 0.1, "The start time (0.200 s) is after the end time (0.100 s)."}, // ends at the file's end
  };
  const std::string path =
      WriteTestSound(MakeTestDir("times"), "times.wav", kRate, 1, kRate / 10, Cosine(0.5, 500.0, kRate));
  for (const Case& c : cases) {
    ZTPropertyMap params = Params();
    params[keys::kStartTime] = wxVariant(c.start);
    params[keys::kEndTime] = wxVariant(c.end);
    params[keys::kFileEndTime] = wxVariant(c.fileEnd);
    EXPECT_EQ(AnalysisTimeProblem(params, kRate / 10, kRate), c.problem) << c.start << " to " << c.end;
    TestHost().Clear();
    ZTPropertyMap info;
    ZTAnalysisOutput out;
    const bool ran = RunSinusoidalAnalysis(path, params, info, out);
    EXPECT_EQ(ran, *c.problem == '\0');
    if (!ran) {
      ASSERT_EQ(TestHost().errors.size(), 1u);
      EXPECT_EQ(TestHost().errors[0].detail, c.problem);
    }
  }
}

TEST(SinusoidalAnalysisTest, FailuresReturnFalseWithTheRightReport) {
  const std::string dir = MakeTestDir("failures");
  const std::string path = WriteTestSound(dir, "short.wav", kRate, 1, kRate / 10, Cosine(0.5, 500.0, kRate));
  ZTAnalysisOutput out;
  ZTPropertyMap info;

  // Unopenable file: false and no message (callers check files first).
  EXPECT_FALSE(RunSinusoidalAnalysis(dir + "/missing.wav", Params(), info, out));
  EXPECT_TRUE(TestHost().errors.empty());

  ZTPropertyMap reversed = Params();
  reversed[keys::kStartTime] = wxVariant(0.08);
  reversed[keys::kEndTime] = wxVariant(0.02);
  reversed[keys::kFileEndTime] = wxVariant(0.1);
  EXPECT_FALSE(RunSinusoidalAnalysis(path, reversed, info, out));
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_NE(TestHost().errors[0].detail.find("start time"), std::string::npos);

  TestHost().Clear();
  {
    StProgressDialog progress("Analyze", "Analyzing file...");
    TestHost().cancelled = true;
    EXPECT_FALSE(RunSinusoidalAnalysis(path, Params(), info, out));
  }
  EXPECT_FALSE(out.set);
  EXPECT_TRUE(TestHost().errors.empty());
  EXPECT_TRUE(info.empty());
}

// Direct calls with sizes or a channel the analysis cannot use.
TEST(SinusoidalAnalysisTest, UnusableSizesOrChannelFailBeforeReading) {
  const std::string path =
      WriteTestSound(MakeTestDir("direct"), "d.wav", kRate, 2, 1000, Cosine(0.5, 500.0, kRate));
  SF_INFO info;
  ZTSoundFilePtr file = OpenSoundFileForReading(path.c_str(), info);
  ASSERT_TRUE(file);
  struct Case {
    unsigned fft, window, channel;
    const char* logged;
  };
  const Case cases[] = {
      {3, 1, 0, "FFT setup failed"}, {1024, 2047, 0, "FFT setup failed"}, {1024, 511, 3, "no channel"}};
  for (const Case& c : cases) {
    TestHost().Clear();
    ZT_ParSet set;
    EXPECT_FALSE(AnalyzeAndTrack(c.fft, c.window, 40.0f, 64, kRate, 4, file.get(), 2, c.channel, 0, 1000,
                                 ZTPropertyMap(), set));
    EXPECT_TRUE(TestHost().LoggedError(c.logged)) << TestHost().AllLogs();
    EXPECT_EQ(set.count, 0);
  }
}

// Resolutions the sizes refuse fall back to the defaults (FFT 8192).
TEST(SinusoidalAnalysisTest, UnusableResolutionUsesDefaultSizes) {
  const std::string path =
      WriteTestSound(MakeTestDir("resolution"), "r.wav", kRate, 1, kRate / 10, Cosine(0.5, 500.0, kRate));
  for (double resolution : {0.0, -40.0, std::nan("")}) {
    ZTPropertyMap info;
    ZTAnalysisOutput out;
    ASSERT_TRUE(RunSinusoidalAnalysis(path, Params(resolution), info, out)) << resolution;
    EXPECT_EQ(info["FFTSize"].GetLong(), 8192) << resolution;
    EXPECT_EQ(info["HopSize"].GetLong(), 512) << resolution;
  }
}

} // namespace

namespace {

std::vector<std::vector<float>> Rows(const ZT_ParSet& set) {
  std::vector<std::vector<float>> rows;
  for (int p = 0; p < set.count; ++p) {
    const ZT_Par* par = set.Partial(p);
    rows.emplace_back(par->Elem(0), par->Elem(0) + static_cast<long>(par->count) * par->dataTypeCount);
  }
  return rows;
}

} // namespace

// Where the process may use a second processor, the spectra of later frames
// are made on it while a frame is tracked: a tone in noise (many short
// partials, every frame busy) gives the very same partials both ways.
TEST(SinusoidalAnalysisTest, SameBitsOnOneProcessorAndOnSeveral) {
  std::uint32_t state = 12345;
  const auto tone = Cosine(0.3, 220.0, kRate);
  const std::string path =
      WriteTestSound(MakeTestDir("noisy"), "noisy.wav", kRate, 1, 2 * kRate, [&](long n, int c) {
        state = state * 1664525u + 1013904223u;
        return tone(n, c) + 0.01f * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
      });
  for (const bool reassign : {false, true}) {
    const ZTAnalysisOutput several = Analyze(path, Params(40.0, reassign));
    ZTAnalysisOutput one;
    {
      StOneProcessor pinned;
      one = Analyze(path, Params(40.0, reassign));
    }
    ASSERT_TRUE(several.set && one.set);
    EXPECT_GT(one.set->count, 20) << reassign;
    EXPECT_TRUE(Rows(*one.set) == Rows(*several.set)) << reassign;
  }
}

// Partials that end early and partials still sounding at the end, with and
// without time reassignment: each comes out of the run with its cached
// times and frequency range as its rows give them.
TEST(SinusoidalAnalysisTest, EveryPartialComesWithItsStatistics) {
  std::uint32_t state = 777;
  const auto tone = Cosine(0.3, 330.0, kRate);
  const std::string path =
      WriteTestSound(MakeTestDir("stats"), "stats.wav", kRate, 1, kRate, [&](long n, int c) {
        state = state * 1664525u + 1013904223u;
        return tone(n, c) + 0.01f * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
      });
  for (const bool reassign : {false, true}) {
    const ZTAnalysisOutput out = Analyze(path, Params(40.0, reassign));
    ASSERT_TRUE(out.set);
    ASSERT_GT(out.set->count, 20) << reassign;
    for (int p = 0; p < out.set->count; ++p) {
      const ZT_Par& par = *out.set->Partial(p);
      float lo = par.Elem(0)[1], hi = lo;
      for (int i = 1; i < par.count; ++i) lo = std::min(lo, par.Elem(i)[1]), hi = std::max(hi, par.Elem(i)[1]);
      EXPECT_EQ(par.startTime, par.Elem(0)[0]) << reassign << " partial " << p;
      EXPECT_EQ(par.endTime, par.Elem(par.count - 1)[0]) << reassign << " partial " << p;
      EXPECT_EQ(par.minFreq, lo) << reassign << " partial " << p;
      EXPECT_EQ(par.maxFreq, hi) << reassign << " partial " << p;
    }
  }
}
