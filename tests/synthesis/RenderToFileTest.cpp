// Rendering partials into a sound file through the one function every front
// end calls: the controls' conversion, the format the output's name asks
// for, what a cancel keeps, and the account each rendering ends with.

#include "synthesis/RenderToFile.h"

#include "SoundFileReading.h"
#include "SynthTestSets.h"
#include "soundfile/SoundFileFormats.h"
#include "support/RecordingHost.h"
#include "synthesis/OutputSoundFormat.h"
#include "synthesis/SynthModel.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Reads the file's raw bytes, so the cancel test can compare a kept file byte for byte.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The amplitude of hz in the middle of a rendering at rate.
double AmplitudeOf(const std::vector<float>& x, double hz, double rate = 44100.0) {
  double rest = 0.0;
  // Samples 5000 to 17000 are about 0.11 to 0.39 s at 44100 Hz, well inside the half-second tone
  // and clear of its onset and end; the residual is discarded.
  return FitSinusoid(x, 5000, 17000, 2.0 * M_PI * hz / rate, &rest);
}

size_t FilesIn(const std::string& dir) {
  wxArrayString files;
  // GetAllFiles recurses into subfolders by default, so a leftover file anywhere under dir is
  // counted.
  wxDir::GetAllFiles(dir, &files);
  return files.size();
}

class RenderToFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseFloatWavOutput();
    model = SynthModel::SetupSynthModel();
    // Default controls are applied to the shared model so that speed, pitch or gain set by an
    // earlier test cannot carry over. playing is cleared because the inverse FFT refuses to run
    // while it is set.
    ZTSynthControls().ApplyTo(*model);
    model->playing = false;
    dir = MakeTestDir("render-to-file");
  }
  // Half a second of 441 Hz, analysed at 44100 Hz.
  static std::unique_ptr<ZT_ParSet> Tone(float seconds = 0.5f) {
    return MakeSet({SteadyPartial(441.0f, 0.5f, 0.0f, seconds, 0.01f)});
  }
  static ZTRenderRequest Request(ZTSynthMethod method = ZTSynthMethod::kOscillators) {
    ZTRenderRequest request;
    request.method = method;
    request.sampleRate = 44100.0;
    // This source name is the one quoted in the refusal messages, as in "tone.sdif" holds no
    // partials.
    request.sourceName = "tone.sdif";
    return request;
  }
  SynthModel* model = nullptr;
  std::string dir;
};

TEST(SynthControlsTest, UserUnitsBecomeTheModelsFields) {
  struct Case {
    double speed, semitones, gainDb, noiseDb;
    float timeScale, pitchRatio, ampGain, noiseGain;
  };
  // Speed becomes its reciprocal, semitones become 2^(s/12) and decibels become 10^(dB/20): 7
  // semitones gives 1.4983071, 24 dB gives 10^1.2 = 15.848932, and speed 0.25 gives time scale 4.
  const Case cases[] = {
      {1.0, 0.0, 0.0, 0.0, 1.0f, 1.0f, 1.0f, 1.0f},
      {2.0, 12.0, -6.0206, 20.0, 0.5f, 2.0f, 0.5f, 10.0f},
      {0.25, -24.0, 40.0, -40.0, 4.0f, 0.25f, 100.0f, 0.01f},
      {1.0, 7.0, 0.0, 24.0, 1.0f, 1.4983071f, 1.0f, 15.848932f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    const ZTSynthControls controls = ZTSynthControls::FromUserUnits(c.speed, c.semitones, c.gainDb, c.noiseDb);
    EXPECT_FLOAT_EQ(controls.timeScale, c.timeScale);
    EXPECT_FLOAT_EQ(controls.pitchRatio, c.pitchRatio);
    EXPECT_NEAR(controls.ampGain, c.ampGain, c.ampGain * 1e-5); // -6.0206 dB is 0.5 to five digits
    EXPECT_FLOAT_EQ(controls.noiseGain, c.noiseGain);
    // The model takes exactly these values and gives them back.
    SynthModel* model = SynthModel::SetupSynthModel();
    // The round trip through the shared model must be exact, hence EXPECT_EQ rather than a
    // tolerance.
    controls.ApplyTo(*model);
    const ZTSynthControls back = ZTSynthControls::OfModel(*model);
    EXPECT_EQ(back.timeScale, controls.timeScale);
    EXPECT_EQ(back.pitchRatio, controls.pitchRatio);
    EXPECT_EQ(back.ampGain, controls.ampGain);
    EXPECT_EQ(back.noiseGain, controls.noiseGain);
  }
  // Restores the defaults on the shared model for the tests that follow.
  ZTSynthControls().ApplyTo(*SynthModel::SetupSynthModel());
}

TEST(SynthControlsTest, MethodsBySettingAndName) {
  struct Case {
    long setting;
    ZTSynthMethod method;
    const char* name;
  };
  const Case cases[] = {
      {0, ZTSynthMethod::kOscillators, "osc"},
      {1, ZTSynthMethod::kOscillatorsWithPhase, "phase"},
      {2, ZTSynthMethod::kInverseFFT, "ifft"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SynthMethodFromSetting(c.setting), c.method);
    EXPECT_STREQ(SynthMethodName(c.method), c.name);
    // Starts from a different method, so a successful parse is seen to overwrite it.
    ZTSynthMethod parsed = ZTSynthMethod::kPhaseVocoder;
    EXPECT_TRUE(SynthMethodFromName(c.name, &parsed));
    EXPECT_EQ(parsed, c.method);
  }
  // An out-of-range stored setting falls back to oscillators; names are case-sensitive, so "OSC"
  // is refused.
  EXPECT_EQ(SynthMethodFromSetting(7), ZTSynthMethod::kOscillators); // a stored value out of range
  ZTSynthMethod parsed = ZTSynthMethod::kOscillators;
  EXPECT_TRUE(SynthMethodFromName("pvoc", &parsed));
  EXPECT_EQ(parsed, ZTSynthMethod::kPhaseVocoder);
  EXPECT_FALSE(SynthMethodFromName("OSC", &parsed));
}

TEST(SoundLengthTextTest, MinutesSecondsAndMilliseconds) {
  // Minutes:seconds.milliseconds, with hours in front past 3600 s: 3725.0625 s is 1 h 2 min 5.0625
  // s, rounded to .063. Negative lengths show as zero.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0:00.000"}, {0.5, "0:00.500"}, {61.75, "1:01.750"}, {300.0, "5:00.000"},
      {3725.0625, "1:02:05.063"}, {-1.0, "0:00.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSoundLength(c.first), c.second) << c.first;
}

TEST_F(RenderToFileTest, EveryMethodWritesTheWholeFileAndSaysSo) {
  struct Case {
    ZTSynthMethod method;
    double seconds; // of the file; the inverse FFT renders whole 192-sample hops
  };
  const Case cases[] = {
      {ZTSynthMethod::kOscillators, 0.5},
      {ZTSynthMethod::kOscillatorsWithPhase, 0.5},
      {ZTSynthMethod::kInverseFFT, 114 * 192 / 44100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SynthMethodName(c.method));
    auto set = MakeSet({SteadyPartial(441.0f, 0.5f, 0.0f, 0.5f, 0.01f, 4)});
    const std::string path = dir + "/" + SynthMethodName(c.method) + ".wav";
    const ZTRenderResult result = RenderPartialsToFile(set.get(), path, Request(c.method));
    ASSERT_EQ(result.outcome, ZTRenderOutcome::kWritten);
    SF_INFO info{};
    ReadSound(path, &info);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_NEAR(info.frames / 44100.0, c.seconds, 1.0 / 44100);
    EXPECT_NEAR(result.seconds, c.seconds, 1.0 / 44100);
    EXPECT_EQ(result.sampleRate, 44100);
    EXPECT_EQ(result.statusLine,
              "Wrote \"" + std::string(SynthMethodName(c.method)) + ".wav\": " +
                  FormatSoundLength(c.seconds).utf8_string() + " at 44100 Hz.");
  }
  EXPECT_TRUE(TestHost().errors.empty());
  // Three files for three methods: any temporary file left by a rendering would raise the count.
  EXPECT_EQ(FilesIn(dir), 3u) << "no temporary file is left";
}

TEST_F(RenderToFileTest, ControlsCountOnlyWhenApplied) {
  auto set = Tone();
  ZTRenderRequest request = Request();
  // Speed 0.5 doubles the 22050 samples to 44100, and -6.0206 dB halves the amplitude from 0.5 to
  // 0.25. Clearing applyControls makes the same request ignore both.
  request.controls = ZTSynthControls::FromUserUnits(0.5, 0.0, -6.0206, 0.0);
  const std::string slow = dir + "/slow.wav", plain = dir + "/plain.wav";
  ASSERT_EQ(RenderPartialsToFile(set.get(), slow, request).outcome, ZTRenderOutcome::kWritten);
  request.applyControls = false;
  ASSERT_EQ(RenderPartialsToFile(set.get(), plain, request).outcome, ZTRenderOutcome::kWritten);
  EXPECT_EQ(ReadSound(slow).size(), 44100u);  // half speed: twice as long
  EXPECT_EQ(ReadSound(plain).size(), 22050u);
  EXPECT_NEAR(AmplitudeOf(ReadSound(slow), 441.0), 0.25, 0.01);
  EXPECT_NEAR(AmplitudeOf(ReadSound(plain), 441.0), 0.5, 0.01);
}

// A cancel never replaces a finished file with a shorter one; a new file
// keeps what was rendered so far. Both say what became of the file.
TEST_F(RenderToFileTest, CancelKeepsThePreviousFileOrTheRenderedPart) {
  struct Case {
    const char* what;
    ZTSynthMethod method;
    bool existed;
    ZTRenderOutcome outcome;
  };
  const Case cases[] = {
      {"oscillators over a finished file", ZTSynthMethod::kOscillators, true, ZTRenderOutcome::kCancelledKeptOld},
      {"inverse FFT over a finished file", ZTSynthMethod::kInverseFFT, true, ZTRenderOutcome::kCancelledKeptOld},
      {"oscillators into a new file", ZTSynthMethod::kOscillators, false, ZTRenderOutcome::kCancelledKeptPart},
      {"inverse FFT into a new file", ZTSynthMethod::kInverseFFT, false, ZTRenderOutcome::kCancelledKeptPart},
  };
  // A 20 s tone is long enough that a cancel arrives before the rendering ends.
  auto set = Tone(20.0f);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "take" + std::to_string(++n) + ".wav";
    const std::string path = dir + "/" + name;
    std::string before;
    if (c.existed) {
      // The first pass must not see the flag, so it writes a complete file to compare against.
      TestHost().cancelled = false;
      ASSERT_EQ(RenderPartialsToFile(set.get(), path, Request(c.method)).outcome, ZTRenderOutcome::kWritten);
      before = Slurp(path);
    }
    TestHost().cancelled = true;
    const ZTRenderResult result = RenderPartialsToFile(set.get(), path, Request(c.method));
    // Cleared at once so the next case's full render, and later tests, are not cancelled.
    TestHost().cancelled = false;
    EXPECT_EQ(result.outcome, c.outcome);
    ASSERT_TRUE(wxFileName::FileExists(path));
    if (c.existed) {
      EXPECT_EQ(Slurp(path), before) << "the finished file is kept whole";
      EXPECT_EQ(result.statusLine, "Synthesis cancelled; \"" + name + "\" keeps its previous content.");
    } else {
      SF_INFO info{};
      const std::vector<float> kept = ReadSound(path, &info);
      EXPECT_GT(kept.size(), 0u);
      // 20 * 44100 / 2 is 10 s, half the tone; the kept part must be shorter than that.
      EXPECT_LT(kept.size(), 20u * 44100u / 2) << "a part, not the whole";
      EXPECT_NEAR(result.seconds, double(info.frames) / 44100.0, 1e-9);
      EXPECT_EQ(result.statusLine, "Synthesis cancelled; \"" + name + "\" keeps the first " +
                                       FormatSoundLength(result.seconds).utf8_string() +
                                       " rendered, at 44100 Hz.");
    }
  }
  EXPECT_TRUE(TestHost().errors.empty());
  EXPECT_EQ(FilesIn(dir), 4u) << "no temporary file is left";
}

// The extension names the format; a name that asks for one libsndfile
// cannot write is refused before anything is made.
TEST_F(RenderToFileTest, TheOutputsExtensionChoosesTheFormat) {
  // The 16-bit preference sets the subtype for PCM containers and for a name without an extension;
  // Ogg and Opus use their own codecs.
  wxConfigBase::Get()->Write("sound_data_format", wxString("16 bit PCM"));
  struct Case {
    std::string name;
    int format;       // major format | subtype written; 0: refused
    double rate = 44100.0;
  };
  const std::vector<Case> cases = {
      {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"b.AIF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"e.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000.0}, // Opus has no 44100 Hz
      {"f.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
      {"g", SF_FORMAT_WAV | SF_FORMAT_PCM_16}, // no extension: the preference
      {"h.xyz", 0},
      {"i.m4a", 0},
  };
  const int mp3 = FindSoundFileFormatByExtension("mp3");
  ASSERT_GE(mp3, 0);
  std::vector<Case> all = cases;
  // MP3 is expected to be written only when this libsndfile build can write MPEG; otherwise it is
  // refused like .xyz.
  all.push_back({"j.mp3", SoundFileFormatWritable(mp3) ? SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III : 0});
  auto set = Tone();
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    TestHost().Clear();
    const std::string path = dir + "/" + c.name;
    ZTRenderRequest request = Request();
    request.sampleRate = c.rate;
    const ZTRenderResult result = RenderPartialsToFile(set.get(), path, request);
    if (c.format == 0) {
      EXPECT_EQ(result.outcome, ZTRenderOutcome::kFailed);
      EXPECT_FALSE(wxFileName::FileExists(path));
      ASSERT_EQ(TestHost().errors.size(), 1u);
      EXPECT_EQ(TestHost().errors[0].message, "Cannot write \"" + c.name + "\"");
      // The refusal's detail lists the writable extensions, including .wav and .flac.
      EXPECT_NE(TestHost().errors[0].detail.find(".wav"), std::string::npos);
      EXPECT_NE(TestHost().errors[0].detail.find(".flac"), std::string::npos);
      continue;
    }
    ASSERT_EQ(result.outcome, ZTRenderOutcome::kWritten) << (TestHost().errors.empty() ? "" : TestHost().errors[0].message);
    SF_INFO info{};
    const std::vector<float> sound = ReadSound(path, &info);
    EXPECT_EQ(info.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.format);
    EXPECT_NEAR(AmplitudeOf(sound, 441.0, c.rate), 0.5, 0.05); // the lossy codecs keep a pure tone within 10 %
  }
}

TEST_F(RenderToFileTest, RefusalsNameTheReasonAndMakeNothing) {
  auto none = MakeSet({});
  // 90000 s is more than a day (86400 s), which the inverse FFT refuses.
  auto tooLong = MakeSet({SteadyPartial(441.0f, 0.5f, 0.0f, 90000.0f, 1000.0f)});
  std::vector<ZT_Par*> six; // neither a power of two nor one more
  for (int i = 1; i <= 6; ++i) six.push_back(SteadyPartial(441.0f * i, 0.1f, 0.0f, 0.5f, 0.01f, 4));
  auto notBins = MakeSet(six);
  auto tone = Tone();
  struct Case {
    const char* what;
    ZT_ParSet* set;
    ZTSynthMethod method;
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"no partials", none.get(), ZTSynthMethod::kOscillators, "a.wav", "\"tone.sdif\" holds no partials"},
      {"past a day", tooLong.get(), ZTSynthMethod::kInverseFFT, "b.wav", "\"tone.sdif\" lasts too long to synthesize"},
      {"not a phase-vocoder analysis", notBins.get(), ZTSynthMethod::kPhaseVocoder, "c.wav",
       "This document does not appear to be a valid phase vocoder analysis."},
      {"a folder that is missing", tone.get(), ZTSynthMethod::kOscillators, "missing/d.wav",
       "Could not open sound file \"" + dir + "/missing/d.wav\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestHost().Clear();
    const ZTRenderResult result = RenderPartialsToFile(c.set, dir + "/" + c.file, Request(c.method));
    EXPECT_EQ(result.outcome, ZTRenderOutcome::kFailed);
    ASSERT_EQ(TestHost().errors.size(), 1u);
    EXPECT_EQ(TestHost().errors[0].message, c.message);
    // The status line names only the file, so "missing/d.wav" appears as "d.wav".
    EXPECT_EQ(result.statusLine, "Nothing was written to \"" + wxFileName(c.file).GetFullName().utf8_string() + "\".");
  }
  // No case creates anything in dir, not even the folder or a temporary file.
  EXPECT_EQ(FilesIn(dir), 0u);
}

// Opus takes only a few rates: libsndfile's reason reaches the user, and no
// temporary file stays behind.
TEST_F(RenderToFileTest, ARateTheCodecRefusesIsNamed) {
  auto set = Tone();
  const std::string path = dir + "/tone.opus";
  // The default request asks for 44100 Hz, which Opus refuses; the detail passed on from
  // libsndfile names 48000.
  EXPECT_EQ(RenderPartialsToFile(set.get(), path, Request()).outcome, ZTRenderOutcome::kFailed);
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "Could not open sound file \"" + dir + "/tone.opus\"");
  EXPECT_NE(TestHost().errors[0].detail.find("48000"), std::string::npos) << TestHost().errors[0].detail;
  EXPECT_EQ(FilesIn(dir), 0u);
}

TEST_F(RenderToFileTest, InverseFFTWaitsForLivePlayToStop) {
  auto set = Tone();
  model->playing = true;
  const std::string path = dir + "/busy.wav";
  EXPECT_EQ(RenderPartialsToFile(set.get(), path, Request(ZTSynthMethod::kInverseFFT)).outcome,
            ZTRenderOutcome::kFailed);
  // Cleared before the assertions, so a failing ASSERT cannot leave the shared model marked as
  // playing for later tests.
  model->playing = false;
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].detail, "Sound is playing; stop it first.");
  EXPECT_FALSE(wxFileName::FileExists(path));
}

} // namespace
