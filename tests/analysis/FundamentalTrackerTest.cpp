/*
 * Tests the fundamental tracker on synthetic tones, noise, chords, sound files, corpus recordings
 * and speech, and tests its track's interpolation and the settings it refuses. Track runs
 * TrackFundamental with default settings and a chosen range. Inside picks the frames that lie away
 * from the sound's ends, which must all be voiced. File tests go through TrackSoundFundamental,
 * which also reports the sample rate.
 */
#include "analysis/FundamentalTracker.h"

#include "HarmonicSounds.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The EXPECT_TRUE inside marks the test failed but still returns the track, so the caller's checks
// also run.
ZTFundamentalTrack Track(const std::vector<float>& samples, int rate, double fmin = 50.0, double fmax = 1000.0) {
  ZTFundamentalSettings settings;
  settings.fminHz = fmin;
  settings.fmaxHz = fmax;
  ZTFundamentalTrack track;
  EXPECT_TRUE(TrackFundamental(samples.data(), samples.size(), rate, settings, track));
  return track;
}

// Frames more than margin seconds from both ends of a sound of seconds.
bool Inside(const ZTFundamentalFrame& frame, double seconds, double margin = 0.05) {
  // Frames within margin of either end are not held to the voicing rule.
  return frame.time >= margin && frame.time <= seconds - margin;
}

struct ToneCase {
  const char* name;
  HarmonicTone tone;
};

class KnownFundamental : public ::testing::TestWithParam<ToneCase> {};

// Every voiced frame within 0.5 % of the true fundamental, and (away from
// the sound's ends) every frame voiced.
TEST_P(KnownFundamental, VoicedEverywhereWithinHalfAPercent) {
  const HarmonicTone& tone = GetParam().tone;
  const ZTFundamentalTrack track = Track(MakeTone(tone), tone.rate);
  ASSERT_FALSE(track.Empty());
  int inside = 0, voicedInside = 0;
  double worst = 0.0;
  for (const ZTFundamentalFrame& frame : track.frames) {
    if (Inside(frame, tone.seconds)) {
      ++inside;
      voicedInside += frame.Voiced() ? 1 : 0;
    }
    if (!frame.Voiced()) continue;
    // Each frame is compared with the tone's fundamental at that frame's time, so vibrato is
    // followed, and the error is relative: 0.005 is half a percent.
    const double error = std::fabs(frame.frequency / ToneFundamental(tone, frame.time) - 1.0);
    worst = std::max(worst, error);
    EXPECT_LT(error, 0.005) << "at " << frame.time << " s: " << frame.frequency << " Hz";
    EXPECT_GT(frame.confidence, 0.5);
  }
  EXPECT_EQ(voicedInside, inside);
  // Records the worst error, in percent, as a property of the test result.
  RecordProperty("worst_error_percent", std::to_string(100.0 * worst));
}

HarmonicTone Tone(double f0, int harmonics, double vibrato, bool missing, double noiseDb, int rate = 44100) {
  HarmonicTone tone;
  tone.f0 = f0;
  tone.harmonics = harmonics;
  tone.vibratoDepth = vibrato;
  tone.missingFundamental = missing;
  tone.noiseDb = noiseDb;
  tone.seconds = 2.0;
  tone.rate = rate;
  return tone;
}

// The name generator gives each instance its case name, which must be only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tones, KnownFundamental,
    ::testing::Values(ToneCase{"steady220", Tone(220.0, 20, 0.0, false, -200.0)},
                      ToneCase{"vibrato220Noise32", Tone(220.0, 20, 0.03, false, -32.0)},
                      ToneCase{"missingFundamental180", Tone(180.0, 20, 0.03, true, -32.0)},
                      ToneCase{"low60", Tone(60.0, 30, 0.01, false, -40.0)},
                      ToneCase{"high800", Tone(800.0, 8, 0.02, false, -40.0)},
                      ToneCase{"strongSecondHarmonicAt48k", [] {
                                 // The only case at 48000 Hz: 150 Hz with 3 harmonics.
                                 HarmonicTone t = Tone(150.0, 3, 0.0, false, -50.0, 48000);
                                 return t;
                               }()}),
    [](const ::testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

struct NoFundamentalCase {
  const char* name;
  std::vector<float> samples;
};

// Noise and chords of tones that are no harmonics of one fundamental in the
// range: no frame voiced.
TEST(FundamentalTracker, NoiseAndInharmonicChordsAreUnvoiced) {
  const int rate = 44100;
  // The chords use frequency ratios of sqrt 2 and sqrt 3, of pi/2 and e/2, and a cluster of three
  // close tones. The silence is one second of zeros.
  const std::vector<NoFundamentalCase> cases = {
      {"white noise", MakeNoise(2.0, rate, 0.1, 7)},
      {"chord 310, 310*sqrt2, 310*sqrt3", MakeChord({310.0, 310.0 * std::sqrt(2.0), 310.0 * std::sqrt(3.0)}, 2.0, rate, 0.2)},
      {"cluster 261.6, 277.2, 370", MakeChord({261.6, 277.2, 370.0}, 2.0, rate, 0.2)},
      {"chord 500, 500*pi/2, 500*e/2", MakeChord({500.0, 500.0 * M_PI / 2.0, 500.0 * std::exp(1.0) / 2.0}, 2.0, rate, 0.2)},
      {"silence", std::vector<float>(static_cast<size_t>(rate), 0.0f)},
  };
  for (const NoFundamentalCase& c : cases) {
    const ZTFundamentalTrack track = Track(c.samples, rate);
    EXPECT_EQ(track.VoicedCount(), 0) << c.name;
  }
}

// The frequency at any time between frames follows the frames, and is 0
// outside them or next to an unvoiced frame.
TEST(FundamentalTracker, FrequencyAtInterpolatesVoicedFrames) {
  ZTFundamentalTrack track;
  track.startTime = 1.0;
  track.hop = 0.01;
  // Frames at 1.00, 1.01, 1.02 and 1.03 s carry 100, 200, 0 and 300 Hz, and the third is unvoiced.
  for (double f : {100.0, 200.0, 0.0, 300.0}) {
    ZTFundamentalFrame frame;
    frame.time = 1.0 + track.frames.size() * 0.01;
    frame.frequency = f;
    track.frames.push_back(frame);
  }
  // Halfway between 100 and 200 Hz the result is the geometric mean, 141.42, so interpolation is
  // on log frequency.
  EXPECT_NEAR(track.FrequencyAt(1.005), std::sqrt(100.0 * 200.0), 1e-6);
  EXPECT_DOUBLE_EQ(track.FrequencyAt(1.0), 100.0);
  // 1.019 lies between the 200 Hz frame and the unvoiced one, so the result is 0.
  EXPECT_EQ(track.FrequencyAt(1.019), 0.0);
  EXPECT_EQ(track.FrequencyAt(0.9), 0.0);
  EXPECT_EQ(track.FrequencyAt(std::nan("")), 0.0);
  // Three of the four frames have a nonzero frequency.
  EXPECT_EQ(track.VoicedCount(), 3);
}

TEST(FundamentalTracker, RefusesUnusableSettings) {
  const std::vector<float> samples(4410, 0.0f);
  struct Bad {
    double fmin, fmax, hop;
  };
  // Each entry sets all three values. Against the usable 50, 1000 and 0.005, each has one value
  // changed (zero, NaN, too low, too high, fmin above fmax, or a tiny hop).
  for (const Bad& bad : {Bad{0.0, 1000.0, 0.005}, Bad{500.0, 400.0, 0.005}, Bad{std::nan(""), 1000.0, 0.005},
                         Bad{50.0, 20000.0, 0.005}, Bad{50.0, 1000.0, 0.0}, Bad{5.0, 1000.0, 0.005},
                         Bad{50.0, 1000.0, 1e-9}}) {
    ZTFundamentalSettings settings;
    settings.fminHz = bad.fmin;
    settings.fmaxHz = bad.fmax;
    settings.hopSeconds = bad.hop;
    // The message check and the run must agree: a settings problem means TrackFundamental fails
    // too.
    EXPECT_FALSE(FundamentalSettingsProblem(settings, 44100.0).empty()) << bad.fmin << " " << bad.fmax;
    ZTFundamentalTrack track;
    EXPECT_FALSE(TrackFundamental(samples.data(), samples.size(), 44100.0, settings, track));
  }
}

// From a file: the region's times start at 0, like the analysis' partials.
TEST(FundamentalTracker, SoundFileRegionTimesStartAtTheRegion) {
  const std::string dir = MakeTestDir("f0_region");
  HarmonicTone tone;
  tone.f0 = 200.0;
  tone.seconds = 2.0;
  const std::string path = WriteMono(dir, "tone.wav", tone.rate, MakeTone(tone));
  ZTPropertyMap params;
  // The region is 0.5 to 1.5 s of a 2 s file.
  params["start-time"] = wxVariant(0.5);
  params["end-time"] = wxVariant(1.5);
  params["file-end-time"] = wxVariant(2.0);
  ZTFundamentalTrack track;
  unsigned rate = 0;
  ASSERT_TRUE(TrackSoundFundamental(wxString::FromUTF8(path), params, ZTFundamentalSettings(), track, rate));
  EXPECT_EQ(rate, 44100u);
  ASSERT_FALSE(track.Empty());
  // Times are counted from the region's start, so the first frame is at 0 and the last is near the
  // region's length of 1 s.
  EXPECT_DOUBLE_EQ(track.frames.front().time, 0.0);
  EXPECT_NEAR(track.frames.back().time, 1.0, 0.006);
  // 0.5 s into the region is 1.0 s into the file.
  EXPECT_NEAR(track.FrequencyAt(0.5), 200.0, 1.0);

  // Channel 3 of a mono file makes the call fail and report an error to the host.
  params["analysis-channel"] = wxVariant(3L);
  EXPECT_FALSE(TrackSoundFundamental(wxString::FromUTF8(path), params, ZTFundamentalSettings(), track, rate));
  EXPECT_FALSE(TestHost().errors.empty());
}

struct CorpusCase {
  const char* file;
  double fundamental; // Hz, 0: no frame voiced
  double voicedShare; // at least this share of the frames voiced
};

// Sounds made by other programs.
TEST(FundamentalTracker, CorpusSounds) {
  const std::vector<CorpusCase> cases = {
      {"saw110_mono_16bit_48k.wav", 110.0, 0.9},
      {"pluck_A2_mono_16bit_44k.wav", 110.0, 0.9},
      {"pluck_D3_mono_float32_44k.caf", 146.83, 0.9},
      {"triangle_chord_mono_float32_44k.au", 0.0, 0.0},
  };
  for (const CorpusCase& c : cases) {
    const std::string path = std::string(ZOLTA_CORPUS_DIR) + "/sounds/" + c.file;
    ZTFundamentalTrack track;
    unsigned rate = 0;
    ASSERT_TRUE(TrackSoundFundamental(wxString::FromUTF8(path), ZTPropertyMap(), ZTFundamentalSettings(), track, rate))
        << c.file;
    // A fundamental of 0 marks a sound that must stay wholly unvoiced.
    if (c.fundamental == 0.0) {
      EXPECT_EQ(track.VoicedCount(), 0) << c.file;
      continue;
    }
    // The voiced count must reach the share times the frame count, for example 0.9 × 200 = 180.
    EXPECT_GE(track.VoicedCount(), c.voicedShare * track.frames.size()) << c.file;
    for (const ZTFundamentalFrame& frame : track.frames)
      if (frame.Voiced()) {
        EXPECT_NEAR(frame.frequency, c.fundamental, 0.005 * c.fundamental) << c.file << " at " << frame.time;
      }
  }
}

// Speech: a male voice between 60 and 250 Hz, voiced in part (vowels),
// unvoiced in part (consonants, pauses), never jumping an octave between
// neighbouring voiced frames.
TEST(FundamentalTracker, SpokenSentence) {
  const std::string dir = MakeTestDir("f0_speech");
  // Two inputs: the sentence SpokenSentence makes, whose path is empty when it cannot make one,
  // and a corpus recording.
  for (const std::string& path :
       {SpokenSentence(dir), std::string(ZOLTA_CORPUS_DIR) + "/sounds/speech_mono_16bit_44k.wav"}) {
    if (path.empty()) {
      std::printf("espeak-ng is not installed: the made sentence is left out\n");
      continue;
    }
    ZTFundamentalTrack track;
    unsigned rate = 0;
    ASSERT_TRUE(TrackSoundFundamental(wxString::FromUTF8(path), ZTPropertyMap(), ZTFundamentalSettings(), track, rate));
    // Between a quarter and nine tenths of the frames must be voiced.
    const double share = static_cast<double>(track.VoicedCount()) / track.frames.size();
    EXPECT_GT(share, 0.25) << path;
    EXPECT_LT(share, 0.9) << path;
    for (size_t i = 0; i < track.frames.size(); ++i) {
      const ZTFundamentalFrame& frame = track.frames[i];
      if (!frame.Voiced()) continue;
      EXPECT_GT(frame.frequency, 60.0) << path << " at " << frame.time;
      EXPECT_LT(frame.frequency, 250.0) << path << " at " << frame.time;
      if (i > 0 && track.frames[i - 1].Voiced()) {
        // A log2 ratio below 0.5 keeps neighbouring voiced frames within half an octave, so a
        // doubling (log2 of 2 is 1) fails the test.
        EXPECT_LT(std::fabs(std::log2(frame.frequency / track.frames[i - 1].frequency)), 0.5)
            << path << " at " << frame.time;
      }
    }
  }
}

} // namespace
