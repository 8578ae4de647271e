/*
 * Renders partial sets to a sound file with SynthModel::SynthToFile and reads the result back with
 * ReadSound. The frame count and a fitted sinusoid are compared with what live play produces.
 * SetUp forces 32-bit float WAV output and resets the model's controls. SynthToFile consults that
 * same model: it refuses while the model is playing, and it honours selectionOnly and the time
 * scale. The failing cases check that a refused write leaves no file and reports the expected
 * error.
 */
#include "synthesis/SynthModel.h"

#include "SoundFileReading.h"
#include "SynthTestSets.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>
#include <wx/filename.h>

namespace {

class SynthToFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Float WAV keeps each rendered value as computed, so the sinusoid fit sees no quantisation.
    UseFloatWavOutput();
    model = SynthModel::SetupSynthModel();
    model->startTime = -1.0f;
    model->timeScale = 1.0f;
    model->ampGain = 1.0f;
    model->pitchRatio = 1.0f;
    model->noiseGain = 1.0f;
    model->selectionOnly = false;
    model->playing = false;
    dir = MakeTestDir("synth-to-file");
  }
  SynthModel* model = nullptr;
  std::string dir;
};

TEST_F(SynthToFileTest, WritesWhatLivePlayWouldPlay) {
  const double bin = 15.0 - 7.0 / 32.0; // on the lobe grid: rendered at its own frequency
  // The frequency is the bin times 44100/512, so the partial sits exactly on the fractional bin
  // chosen above.
  auto set = MakeSet({SteadyPartial(static_cast<float>(bin * 44100.0 / 512.0), 0.5f, 0.0f, 1.0f, 0.01f)});
  const std::string path = dir + "/ifft.wav";
  ASSERT_TRUE(SynthModel::SynthToFile(set.get(), path, true));
  SF_INFO info{};
  const std::vector<float> out = ReadSound(path, &info);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 1);
  // One second is 44100 samples: trunc(44100/192 + 0.5 - 1) = trunc(229.19) gives 229 hops of 192
  // frames.
  ASSERT_EQ(out.size(), 229u * 192u);
  double residual = 0.0;
  // The fit starts one hop in and leaves out the last two hops, skipping the fade-in and fade-out.
  EXPECT_NEAR(FitSinusoid(out, 192, out.size() - 384, 2 * M_PI * bin / 512.0, &residual), 0.5, 0.5 * 0.004);
  EXPECT_LT(residual, 0.5 * 0.004); // lobe cut to 9 bins: 0.004 of the amplitude
  // After the render the model is left not playing, with controls on and a partial limit of 2048.
  EXPECT_FALSE(model->playing);
  EXPECT_TRUE(model->useControls);
  EXPECT_EQ(model->partialLimit, 2048);
  ASSERT_FALSE(TestHost().progressTitles.empty());
  EXPECT_EQ(TestHost().progressTitles.back(), "Synthesize");
}

TEST_F(SynthToFileTest, AppliesControlsOnlyWhenAsked) {
  auto set = MakeSet({SteadyPartial(1000.0f, 0.1f, 0.0f, 0.5f, 0.01f)});
  model->timeScale = 2.0f;
  const std::string path = dir + "/scaled.wav";
  ASSERT_TRUE(SynthModel::SynthToFile(set.get(), path, true));
  // With controls on, 0.5 s at time scale 2 lasts 44100 samples, giving 229 hops. Without them it
  // is 22050 samples, and trunc(114.84 + 0.5 - 1) gives 114 hops.
  EXPECT_EQ(ReadSound(path).size(), 229u * 192u);
  ASSERT_TRUE(SynthModel::SynthToFile(set.get(), path, false));
  EXPECT_EQ(ReadSound(path).size(), 114u * 192u);
}

// With selection only, the inverse-FFT method sounds only the selected
// stretch of a partial.
TEST_F(SynthToFileTest, SelectionOnlySoundsTheSelectedStretch) {
  ZT_Par* p = SteadyPartial(1000.0f, 0.5f, 0.0f, 1.0f, 0.1f);
  p->selection.insert(3u, 6u);
  auto set = MakeSet({p});
  set->UpdateSelectionStats();
  model->selectionOnly = true;
  const std::string path = dir + "/selection.wav";
  ASSERT_TRUE(SynthModel::SynthToFile(set.get(), path, true));
  const std::vector<float> out = ReadSound(path);
  auto peak = [&](double t0, double t1) {
    float m = 0.0f;
    for (size_t n = size_t(t0 * 44100); n < size_t(t1 * 44100) && n < out.size(); ++n) m = std::max(m, std::abs(out[n]));
    return m;
  };
  // With breakpoints every 0.1 s, the checks keep a margin around the selected stretch: silence
  // well before and well after it, full amplitude inside.
  EXPECT_EQ(peak(0.0, 0.19), 0.0f);
  EXPECT_GT(peak(0.25, 0.45), 0.45f);
  EXPECT_EQ(peak(0.52, 0.95), 0.0f);
}

TEST_F(SynthToFileTest, FailuresWriteNothing) {
  auto set = MakeSet({SteadyPartial(1000.0f, 0.1f, 0.0f, 0.5f, 0.01f)});

  // A live play in progress makes the write refuse at once, without creating the file or reporting
  // an error.
  model->playing = true; // playing live: nothing happens
  const std::string busy = dir + "/busy.wav";
  EXPECT_FALSE(SynthModel::SynthToFile(set.get(), busy, true));
  EXPECT_FALSE(wxFileName::FileExists(busy));
  EXPECT_TRUE(TestHost().errors.empty());
  model->playing = false;

  // WAV cannot take signed 8-bit PCM, so the format check fails before any file is opened.
  wxConfigBase::Get()->Write("sound_data_format", wxString("8 bit PCM"));
  const std::string refused = dir + "/refused.wav";
  EXPECT_FALSE(SynthModel::SynthToFile(set.get(), refused, true));
  EXPECT_FALSE(wxFileName::FileExists(refused));
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "The selected sound file format cannot be used.");

  // Restoring a usable data format makes the path the only cause of the next failure.
  wxConfigBase::Get()->Write("sound_data_format", wxString("16 bit PCM"));
  const std::string unopenable = dir + "/missing/folder/out.wav";
  EXPECT_FALSE(SynthModel::SynthToFile(set.get(), unopenable, true));
  ASSERT_EQ(TestHost().errors.size(), 2u);
  EXPECT_EQ(TestHost().errors[1].message, "Could not open sound file \"" + unopenable + "\"");
}

TEST_F(SynthToFileTest, CancelLeavesAShorterValidFile) {
  auto set = MakeSet({SteadyPartial(1000.0f, 0.1f, 0.0f, 2.0f, 0.01f)});
  // Two seconds of material would give 458 hops. A cancelled render still returns true and leaves
  // a readable file that holds at least one hop but fewer than 458.
  TestHost().cancelled = true;
  const std::string path = dir + "/cancelled.wav";
  EXPECT_TRUE(SynthModel::SynthToFile(set.get(), path, true));
  const std::vector<float> out = ReadSound(path);
  EXPECT_GE(out.size(), 192u);
  EXPECT_LT(out.size(), 458u * 192u);
}

} // namespace
