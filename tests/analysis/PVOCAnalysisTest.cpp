#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"

#include "SoundFixtures.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace keys = zt_analysis_keys;
constexpr int kRate = 44100;

ZTPropertyMap PVOCParams(double window = 2048.0) {
  ZTPropertyMap params;
  params[keys::kPVOCWindowSize] = wxVariant(window);
  return params;
}

// Window 2048 -> FFT 2048, hop 512: 1025 partials.
TEST(PVOCAnalysisTest, EveryBinIsAPartialWithOnePointPerFrame) {
  const long frames = 8192;
  const std::string path =
      WriteTestSound(MakeTestDir("pvoc_grid"), "grid.wav", kRate, 1, frames, Cosine(0.5, 1000.0, kRate));
  ZTAnalysisOutput out;
  ASSERT_TRUE(RunPVOCAnalysis(path, PVOCParams(), out));
  ASSERT_TRUE(out.set);
  ASSERT_EQ(out.set->count, 1025);
  const int frameCount = int(frames / 512 + 1);
  for (int k = 0; k < out.set->count; ++k) {
    const ZT_Par* par = out.set->Partial(k);
    ASSERT_EQ(par->count, frameCount) << k;
    ASSERT_EQ(par->GetDataTypeCount(), 4);
    ASSERT_EQ(par->Elem(0)[0], 0.0f);
    ASSERT_FLOAT_EQ(par->Elem(frameCount - 1)[0], float((frameCount - 1) * 512.0 / kRate));
  }
  EXPECT_EQ(out.set->Partial(0)->Elem(0)[1], 0.0f);
  EXPECT_EQ(out.set->Partial(1024)->Elem(0)[1], kRate / 2.0f);
  EXPECT_TRUE(TestHost().Logged("Total partials: 1025    Total points"));
}

// A cosine on bin 40, and a quarter bin above it: from the second frame on,
// partial 40 reads the true frequency; the first frame shows the bin's.
TEST(PVOCAnalysisTest, InstantaneousFrequencyFromPhaseAdvance) {
  const double binHz = double(kRate) / 2048.0;
  for (double offset : {0.0, 0.25}) {
    const double f = (40.0 + offset) * binHz;
    const std::string path =
        WriteTestSound(MakeTestDir("pvoc_freq"), "tone.wav", kRate, 1, kRate / 4, Cosine(0.5, f, kRate, 0.3));
    ZTAnalysisOutput out;
    ASSERT_TRUE(RunPVOCAnalysis(path, PVOCParams(), out));
    const ZT_Par* par = out.set->Partial(40);
    EXPECT_FLOAT_EQ(par->Elem(0)[1], float(40.0 * binHz));
    // Frames with the whole window inside the sound; 0.01 Hz: float phases
    // (1e-6 rad) scaled by rate / (2 pi hop) ~ 14 Hz per radian.
    for (int j = 3; j < par->count - 3; ++j) {
      EXPECT_NEAR(par->Elem(j)[1], f, 0.01) << "offset " << offset << " frame " << j;
      // Hann magnitude: the doubled bin value of a cosine on the bin is its
      // amplitude times the window's mean (0.5 for Hann over 2047/2048).
      if (offset == 0.0) {
        EXPECT_NEAR(par->Elem(j)[2], 0.25, 0.001);
      }
    }
  }
}

TEST(PVOCAnalysisTest, MixChoiceAnalysesTheLeftChannel) {
  const double binHz = double(kRate) / 2048.0;
  const auto left = Cosine(0.5, 30 * binHz, kRate), right = Cosine(0.5, 60 * binHz, kRate);
  const std::string path = WriteTestSound(MakeTestDir("pvoc_mix"), "stereo.wav", kRate, 2, 8192,
                                          [&](long n, int c) { return c == 0 ? left(n, c) : right(n, c); });
  ZTPropertyMap params = PVOCParams();
  params[keys::kAnalysisChannel] = wxVariant(2L); // mix
  ZTAnalysisOutput out;
  ASSERT_TRUE(RunPVOCAnalysis(path, params, out));
  EXPECT_GT(out.set->Partial(30)->Elem(4)[2], 0.2f);
  EXPECT_LT(out.set->Partial(60)->Elem(4)[2], 1e-4f);
}

TEST(PVOCAnalysisTest, HopFromTheMapAndItsFailures) {
  const std::string path =
      WriteTestSound(MakeTestDir("pvoc_hop"), "hop.wav", kRate, 1, 4096, Cosine(0.5, 440.0, kRate));
  ZTPropertyMap params = PVOCParams();
  params[keys::kPVOCHopSize] = wxVariant(1024.0);
  ZTAnalysisOutput out;
  ASSERT_TRUE(RunPVOCAnalysis(path, params, out));
  EXPECT_EQ(out.set->Partial(0)->count, 4096 / 1024 + 1);

  for (double hop : {0.0, -5.0, std::nan("")}) {
    TestHost().Clear();
    params[keys::kPVOCHopSize] = wxVariant(hop);
    EXPECT_FALSE(RunPVOCAnalysis(path, params, out)) << hop;
    EXPECT_FALSE(out.set);
    ASSERT_EQ(TestHost().errors.size(), 1u) << hop;
    EXPECT_NE(TestHost().errors[0].detail.find("hop size"), std::string::npos);
  }
}

} // namespace
