// Live playback through the real audio output stream, captured by a file
// device: what the stream plays, at which pitch, level and length, what
// the transport controls change, how a play ends and how the front end
// learns of it, and the choice of device.

#include "audio/AudioOutput.h"
#include "audio/PlaybackWake.h"
#include "host/Preferences.h"
#include "support/AudioCapture.h"
#include "support/RecordingHost.h"
#include "synthesis/SynthModel.h"

#include "SynthTestSets.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

namespace {

std::string CapturePath() { return std::string(std::getenv("HOME")) + "/../playback.raw"; }

class CaptureEnvironment : public ::testing::Environment {
public:
  void SetUp() override { UseCaptureDevice(CapturePath()); }
  void TearDown() override {
    SetPlaybackEndedHandler(nullptr);
    EndPortAudio();
  }
};
const auto* const sEnvironment = ::testing::AddGlobalTestEnvironment(new CaptureEnvironment);

// The controls a play starts with.
struct Controls {
  float timeScale = 1.0f, pitchRatio = 1.0f, ampGain = 1.0f;
  bool selectionOnly = false;
  float startTime = -1.0f;
};

class PlaybackStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    model_ = SynthModel::SetupSynthModel();
    wxConfigBase::Get()->DeleteEntry("portaudio_output_device");
    SetAudioDeviceOverride(wxString());
    ASSERT_TRUE(SetupPortAudio(false)) << "the capture device opens";
  }
  void TearDown() override {
    SynthModel::SynthStop(nullptr, false);
    Apply(Controls{});
  }

  // Plays set to its end with the given controls; returns what the stream
  // played.
  Capture Play(ZT_ParSet* set, const Controls& c) {
    Apply(c);
    const long offset = CaptureSize(CapturePath());
    EXPECT_TRUE(model_->SynthPlay(set, true, false, false));
    EXPECT_TRUE(WaitUntilIdle()) << "the play ends by itself";
    SynthModel::SynthStop(set, false); // returns once the last buffer is out
    return ReadCapture(CapturePath(), offset);
  }
  void Apply(const Controls& c) {
    model_->timeScale = c.timeScale;
    model_->pitchRatio = c.pitchRatio;
    model_->ampGain = c.ampGain;
    model_->selectionOnly = c.selectionOnly;
    model_->startTime = c.startTime;
  }
  // A bound, not a measurement: the capture device has no clock, so a
  // second of sound takes a few milliseconds.
  static bool WaitUntilIdle() {
    for (int i = 0; i < 20000 && SynthBusy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !SynthBusy();
  }

  SynthModel* model_ = nullptr;
};

TEST_F(PlaybackStreamTest, PitchLevelAndLengthFollowTheControls) {
  auto set = MakeSet({SteadyPartial(440.0f, 0.5f, 0.0f, 1.0f, 0.01f)});
  struct Case {
    const char* what;
    Controls controls;
    double hz, amplitude, seconds;
  };
  const Case cases[] = {
      {"as analysed", {}, 440.0, 0.5, 1.0},
      {"speed 2 halves the length", {0.5f}, 440.0, 0.5, 0.5},
      {"speed 1/2 doubles it", {2.0f}, 440.0, 0.5, 2.0},
      {"pitch +12 doubles the frequency", {1.0f, 2.0f}, 880.0, 0.5, 1.0},
      {"pitch -12 halves it", {1.0f, 0.5f}, 220.0, 0.5, 1.0},
      {"volume -6.02 dB halves the level", {1.0f, 1.0f, 0.5f}, 440.0, 0.25, 1.0},
      {"from a start time", {1.0f, 1.0f, 1.0f, false, 0.4f}, 440.0, 0.5, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Capture played = Play(set.get(), c.controls);
    size_t first = 0, last = 0;
    played.Extent(1e-3f, &first, &last);
    ASSERT_GT(last, first + 4410) << "sound was played";
    // One hop of fade at each end.
    EXPECT_NEAR(played.Seconds(), c.seconds, 2 * 192 / 44100.0);
    const size_t a = first + 2000, b = last - 2000;
    EXPECT_NEAR(AmplitudeAt(played.left, a, b, c.hz), c.amplitude, 0.01 * c.amplitude);
    EXPECT_NEAR(AmplitudeAt(played.right, a, b, c.hz), c.amplitude, 0.01 * c.amplitude);
    EXPECT_LT(AmplitudeAt(played.left, a, b, c.hz * 1.5), 0.01) << "no other pitch";
    EXPECT_EQ(played.left, played.right) << "both channels carry the same sound";
  }
}

TEST_F(PlaybackStreamTest, SelectionOnlyPlaysOnlyTheSelectedPartials) {
  auto set = MakeSet(
      {SteadyPartial(440.0f, 0.3f, 0.0f, 0.6f, 0.01f), SteadyPartial(660.0f, 0.3f, 0.0f, 0.6f, 0.01f)});
  set->Partial(1)->SelectAll();
  set->UpdateSelectionStats();
  struct Case {
    bool selectionOnly;
    double at440, at660;
  };
  for (const Case& c : {Case{false, 0.3, 0.3}, Case{true, 0.0, 0.3}}) {
    SCOPED_TRACE(c.selectionOnly ? "selection only" : "everything");
    Controls controls;
    controls.selectionOnly = c.selectionOnly;
    const Capture played = Play(set.get(), controls);
    size_t first = 0, last = 0;
    played.Extent(1e-3f, &first, &last);
    ASSERT_GT(last, first + 4410);
    EXPECT_NEAR(AmplitudeAt(played.left, first + 2000, last - 2000, 440.0), c.at440, 0.005);
    EXPECT_NEAR(AmplitudeAt(played.left, first + 2000, last - 2000, 660.0), c.at660, 0.005);
  }
}

TEST_F(PlaybackStreamTest, APlayEndsByItselfAndWakesTheFrontEnd) {
  std::atomic<int> wakes{0};
  SetPlaybackEndedHandler([&wakes] { ++wakes; });
  auto set = MakeSet({SteadyPartial(440.0f, 0.5f, 0.0f, 0.3f, 0.01f)});
  const Capture played = Play(set.get(), Controls{});
  EXPECT_STREQ(model_->statusText, "num_frames is zero, stream done");
  EXPECT_GT(played.Seconds(), 0.25);
  for (int i = 0; i < 5000 && wakes == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(wakes.load(), 1) << "the end of the play reached the front end's handler";
  SetPlaybackEndedHandler(nullptr);
}

// The device plays the buffer of the callback that ends the stream too: a
// sound that lasts to its end fades out over it instead of ending on
// whatever that buffer held before.
TEST_F(PlaybackStreamTest, APlayThatEndsByItselfFadesOutOverItsLastBuffer) {
  auto set = MakeSet({SteadyPartial(440.0f, 0.5f, 0.0f, 0.3f, 0.01f)});
  const Capture played = Play(set.get(), Controls{});
  size_t first = 0, last = 0;
  played.Extent(1e-3f, &first, &last);
  ASSERT_GT(last, first + 4 * 192);
  auto rms = [&](size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(played.left[i]) * played.left[i];
    return std::sqrt(sum / double(to - from));
  };
  // A sinusoid of amplitude 0.5 has an RMS of 0.354; over the last hop a
  // falling ramp leaves 0.88 of it in the first quarter and 0.14 in the last.
  const size_t hop = last - 192;
  EXPECT_GT(rms(hop, hop + 48), 0.25);
  EXPECT_LT(rms(hop + 144, last), 0.08) << "the sound fades out";
}

// A stream can stop without its callback ending the play (a device
// unplugged, a sound server gone); the model would then play for ever.
TEST_F(PlaybackStreamTest, APlayWhoseStreamStoppedOnItsOwnIsEnded) {
  std::vector<ZT_Par*> partials;
  partials.push_back(SteadyPartial(440.0f, 0.1f, 0.0f, 20000.0f, 1.0f));
  auto set = MakeSet(partials);
  EXPECT_FALSE(EndPlaybackOfLostStream()) << "nothing plays";

  ASSERT_TRUE(model_->SynthPlay(set.get(), true, false, false));
  EXPECT_FALSE(EndPlaybackOfLostStream()) << "the stream runs";
  EXPECT_TRUE(SynthBusy());

  // The stream stops behind the model's back.
  ASSERT_EQ(Pa_AbortStream(PortAudioStream()), paNoError);
  EXPECT_TRUE(SynthBusy()) << "the model has not noticed";
  EXPECT_TRUE(EndPlaybackOfLostStream());
  EXPECT_FALSE(SynthBusy());
  EXPECT_EQ(model_->playSet, nullptr);
  EXPECT_FALSE(EndPlaybackOfLostStream()) << "reported once";

  // A play that ends by itself is no lost stream, and the stream plays again.
  auto shortSet = MakeSet({SteadyPartial(440.0f, 0.5f, 0.0f, 0.3f, 0.01f)});
  const Capture played = Play(shortSet.get(), Controls{});
  EXPECT_FALSE(EndPlaybackOfLostStream());
  EXPECT_NEAR(played.Seconds(), 0.3, 2 * 192 / 44100.0);
}

TEST_F(PlaybackStreamTest, StartAndStopGates) {
  // Material long enough that the stream is still busy when asked again.
  std::vector<ZT_Par*> partials;
  partials.push_back(SteadyPartial(440.0f, 0.1f, 0.0f, 20000.0f, 1.0f));
  auto set = MakeSet(partials);
  auto other = MakeSet({SteadyPartial(440.0f, 0.1f, 0.0f, 1.0f, 0.1f)});

  ASSERT_TRUE(model_->SynthPlay(set.get(), true, false, false));
  EXPECT_TRUE(SynthBusy());
  EXPECT_FALSE(model_->SynthPlay(set.get(), true, false, false)) << "no second start while playing";
  EXPECT_FALSE(model_->SynthPlay(set.get(), false, false, false)) << "a stop needs force";
  EXPECT_FALSE(SynthModel::SynthStop(other.get(), true)) << "another set's stop leaves this play";
  EXPECT_TRUE(SynthBusy());
  EXPECT_FALSE(SynthModel::ToggleSynthPlay(set.get())) << "the toggle stops a running stream";
  EXPECT_FALSE(SynthBusy());
  EXPECT_TRUE(SynthModel::ToggleSynthPlay(set.get())) << "and starts a stopped one";
  EXPECT_TRUE(SynthBusy());
  SynthModel::SynthStop(set.get(), true);
  EXPECT_FALSE(SynthBusy());
  EXPECT_EQ(model_->playSet, nullptr);
}

TEST_F(PlaybackStreamTest, StatisticsOfThePreviousPlayAreLoggedAtTheNextStart) {
  std::vector<ZT_Par*> partials;
  for (int i = 0; i < 600; ++i)
    partials.push_back(SteadyPartial(100.0f + 30.0f * i, 0.001f, 0.0f, 0.2f, 0.05f));
  auto set = MakeSet(partials);
  Play(set.get(), Controls{});
  TestHost().Clear();
  Play(set.get(), Controls{});
  EXPECT_TRUE(TestHost().Logged("Maximum skipped partials: 88"));
  EXPECT_TRUE(TestHost().Logged("Maximum computed partials: 512"));
}

TEST_F(PlaybackStreamTest, TheDeviceComesFromThePreferenceOrTheDefault) {
  const std::vector<wxString> names = PortAudioOutputDeviceNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), PortAudioDefaultOutputDeviceName());
  PaStream* stream = PortAudioStream();
  // A named device, a device that is gone (the default stands in), none.
  for (const char* preference : {"ALSA default", "A device that is gone", ""}) {
    SCOPED_TRACE(preference);
    wxConfigBase::Get()->Write("portaudio_output_device", preference);
    EXPECT_TRUE(SetupPortAudio(true)) << "already open on that device";
    EXPECT_TRUE(SetupPortAudio(false));
    EXPECT_EQ(PortAudioStream(), stream) << "the same device is not reopened";
  }
  EXPECT_EQ(PortAudioFullDeviceName(-1), "");
  EXPECT_EQ(PortAudioFullDeviceName(1 << 20), "");
}

TEST_F(PlaybackStreamTest, TheCallbackWithoutAModelEndsTheStreamUntouched) {
  float out[2 * 192];
  std::fill(std::begin(out), std::end(out), 7.0f);
  EXPECT_EQ(synthBufferCallback(nullptr, out, 192, nullptr, 0, nullptr), paComplete);
  for (float v : out) ASSERT_EQ(v, 7.0f);
}

} // namespace
