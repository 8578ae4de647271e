#include "synthesis/SynthModel.h"

#include "SynthTestSets.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int kHop = 192;

class SynthModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    model = SynthModel::SetupSynthModel();
    ASSERT_NE(model, nullptr);
    model->startTime = -1.0f;
    model->timeScale = 1.0f;
    model->ampGain = 1.0f;
    model->noiseGain = 1.0f;
    model->pitchRatio = 1.0f;
    model->selectionOnly = false;
    model->useControls = true;
    model->scrubTime = -1.0f;
    model->maxPartials = 512;
  }
  void TearDown() override { model->Init(nullptr); }

  // Plays set to its end (or maxBuffers); returns the left channel and
  // checks that both channels agree and stay within [-1, 1].
  std::vector<float> Play(ZT_ParSet* set, int maxBuffers = 100000) {
    std::vector<float> out;
    EXPECT_TRUE(model->Init(set));
    model->playing = true;
    float stereo[2 * kHop];
    for (int b = 0; b < maxBuffers; ++b) {
      if (model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0) != 0) break;
      for (int i = 0; i < kHop; ++i) {
        EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
        EXPECT_LE(std::abs(stereo[2 * i]), 1.0f);
        out.push_back(stereo[2 * i]);
      }
    }
    return out;
  }

  SynthModel* model = nullptr;
};

TEST(IndexHashTableTest, SlotCountIsAnOddPrime) {
  struct Case {
    int capacity, slots;
  };
  const Case cases[] = {{0, 3}, {3, 3}, {4, 5}, {9, 11}, {24, 29}, {2048, 2053}};
  for (const Case& c : cases)
    EXPECT_EQ((index_hash_table<int, int>::PrimeSlotCount(c.capacity)), c.slots) << c.capacity;
}

TEST(IndexHashTableTest, FastModuloMatchesDivision) {
  using Table = index_hash_table<int, int>;
  for (std::uint32_t d : {3u, 2052u, 2053u, 65537u, 4294967291u}) {
    const std::uint64_t c = Table::FastModConstant(d);
    for (std::uint32_t h : {0u, 1u, d - 1, d, d + 1, 2053u * 2052u, 123456789u, 2147483647u, 4294967295u})
      ASSERT_EQ(Table::FastMod(h, c, d), h % d) << h << " mod " << d;
  }
}

TEST(IndexHashTableTest, FillsEverySlotThenCountsFailures) {
  index_hash_table<int, int> table(8); // 11 slots
  for (int key = 0; key < 11; ++key) ASSERT_NE(table.Insert(key * 11, key), nullptr) << key; // all collide at slot 0
  for (int key = 0; key < 11; ++key) ASSERT_NE(table.Find(key * 11), nullptr);
  EXPECT_EQ(*table.Find(55), 5);
  EXPECT_EQ(table.Find(7), nullptr);
  EXPECT_EQ(table.Insert(7, 0), nullptr);
  EXPECT_EQ(table.failedInsertions, 1);
  table.Clear();
  EXPECT_EQ(table.Find(55), nullptr);
}

TEST_F(SynthModelTest, InitComputesPlayLength) {
  auto set = MakeSet({SteadyPartial(440, 0.1f, 0.0f, 1.0f, 0.01f)});
  struct Case {
    float start, timeScale;
    bool useControls;
    int totalSamples, hops, position;
  };
  const Case cases[] = {
      {-1.0f, 1.0f, true, 44100, 229, 192},        // trunc(44100/192 + 0.5 - 1)
      {0.5f, 1.0f, true, 22050, 114, 22050 + 192}, // the first frame is one hop after the start
      {-1.0f, 2.0f, true, 88200, 458, 96},  // one hop of output at half speed: half a hop of material
      {-1.0f, 2.0f, false, 44100, 229, 192}, // controls off: speed 1
      {2.0f, 1.0f, true, -44100, 0, 88200 + 192}, // past the end: nothing to play
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    model->startTime = c.start;
    model->timeScale = c.timeScale;
    model->useControls = c.useControls;
    ASSERT_TRUE(model->Init(set.get()));
    EXPECT_EQ(model->totalSamples, c.totalSamples);
    EXPECT_EQ(model->hopsRemaining, c.hops);
    EXPECT_EQ(model->positionSamples, c.position);
    EXPECT_FLOAT_EQ(model->endTime, 1.0f);
    EXPECT_STREQ(model->statusText, "OK");
  }
}

// Times near the float range (a damaged file) saturate instead of
// overflowing the sample counters.
TEST_F(SynthModelTest, HostileTimesSaturate) {
  auto set = MakeSet({RowsPartial({{0.0f, 440.0f, 0.1f}, {1e30f, 440.0f, 0.1f}})});
  model->startTime = 1e30f;
  ASSERT_TRUE(model->Init(set.get()));
  EXPECT_EQ(model->positionSamples, 2147483647);
  model->startTime = -1.0f;
  ASSERT_TRUE(model->Init(set.get()));
  EXPECT_EQ(model->totalSamples, 2147483647);
  EXPECT_GT(model->hopsRemaining, 10000000);
  float stereo[2 * kHop];
  EXPECT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 0);
}

TEST_F(SynthModelTest, StreamEndsWithItsReason) {
  auto set = MakeSet({SteadyPartial(440, 0.1f, 0.0f, 1.0f, 0.01f)});
  auto empty = MakeSet({});
  float stereo[2 * 256]; // room for the wrong buffer size below

  model->startTime = 2.0f; // past the end: the first buffer ends the stream
  ASSERT_TRUE(model->Init(set.get()));
  EXPECT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 1);
  EXPECT_STREQ(model->statusText, "num_frames is zero, stream done");

  model->startTime = -1.0f;
  ASSERT_TRUE(model->Init(set.get()));
  model->playing = true;
  EXPECT_EQ(model->SynthesizeBuffer(nullptr, stereo, 256, 0.0), 1);
  EXPECT_STREQ(model->statusText, "Hop size inavlid: framesPerBuffer = 256, hopSize = 192");
  EXPECT_FALSE(model->playing);

  model->scrubTime = 0.5f; // scrubbing plays even an empty set's hops: it must still stop
  ASSERT_TRUE(model->Init(empty.get()));
  EXPECT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 1);
  EXPECT_STREQ(model->statusText, "num_partials is zero or less");

  model->scrubTime = 30.0f; // beyond the time index
  ASSERT_TRUE(model->Init(set.get()));
  EXPECT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 1);
  EXPECT_STREQ(model->statusText, "time slot out of time set range!");
}

// The device plays the buffer of the call that ends the stream as well:
// every way of ending writes all of it. A play that reaches its end fades
// out over that buffer; the others end in silence.
TEST_F(SynthModelTest, TheBufferThatEndsTheStreamIsWrittenWhole) {
  const float hz = static_cast<float>(10.0 * 44100.0 / 512.0);
  auto set = MakeSet({SteadyPartial(hz, 0.5f, 0.0f, 0.1f, 0.01f)});
  auto empty = MakeSet({});
  constexpr float kUnwritten = 7.0f;
  struct Case {
    const char* what;
    ZT_ParSet* set;
    float startTime, scrubTime;
    unsigned long frames;
    const char* status;
    bool fades; // the end of the material: the last frame fades out
  };
  const Case cases[] = {
      {"the end of the material", set.get(), -1.0f, -1.0f, kHop, "num_frames is zero, stream done", true},
      {"a start past the end", set.get(), 2.0f, -1.0f, kHop, "num_frames is zero, stream done", false},
      {"a buffer of the wrong size", set.get(), -1.0f, -1.0f, 256,
       "Hop size inavlid: framesPerBuffer = 256, hopSize = 192", false},
      {"an empty set", empty.get(), -1.0f, 0.05f, kHop, "num_partials is zero or less", false},
      {"a time outside the index", set.get(), -1.0f, 30.0f, kHop, "time slot out of time set range!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model->startTime = c.startTime;
    model->scrubTime = c.scrubTime;
    ASSERT_TRUE(model->Init(c.set));
    model->playing = true;
    std::vector<float> stereo(2 * c.frames, kUnwritten);
    int result = 0;
    for (int buffers = 0; buffers < 10000 && result == 0; ++buffers) {
      std::fill(stereo.begin(), stereo.end(), kUnwritten);
      result = model->SynthesizeBuffer(nullptr, stereo.data(), c.frames, 0.0);
    }
    ASSERT_EQ(result, 1);
    EXPECT_STREQ(model->statusText, c.status);
    EXPECT_FALSE(model->playing);
    for (unsigned long i = 0; i < c.frames; ++i) {
      ASSERT_NE(stereo[2 * i], kUnwritten) << "frame " << i << " of the last buffer";
      ASSERT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
      if (!c.fades) {
        ASSERT_EQ(stereo[2 * i], 0.0f) << "frame " << i;
      }
    }
    if (c.fades) {
      // The sinusoid goes on under a falling ramp: loud at the start of the
      // buffer, almost gone at its end.
      auto rms = [&](int from, int to) {
        double sum = 0.0;
        for (int i = from; i < to; ++i) sum += double(stereo[2 * i]) * stereo[2 * i];
        return std::sqrt(sum / (to - from));
      };
      // A steady sinusoid of amplitude 0.5 has an RMS of 0.354; a linear
      // ramp from 1 to 0 leaves 0.88 of it in the first quarter and 0.14
      // in the last.
      EXPECT_GT(rms(0, kHop / 4), 0.25);
      EXPECT_LT(rms(3 * kHop / 4, kHop), 0.08);
    }
  }
  model->scrubTime = -1.0f;
}

// The position keeps the fraction of a sample a hop moves at slow speeds,
// so the material lasts as long as the play it was promised: its last
// frame comes with the last buffer, and no silence follows it.
TEST_F(SynthModelTest, SlowSpeedsPlayTheWholeMaterialInThePromisedLength) {
  constexpr float kEnd = 0.1f;
  auto set = MakeSet({SteadyPartial(1000.0f, 0.3f, 0.0f, kEnd, 0.01f)});
  // Time scales (1/speed), down to less than one sample of material per hop.
  for (float timeScale : {1.0f, 2.0f, 3.0f, 1.0f / 3.0f, 100.0f, 500.0f}) {
    SCOPED_TRACE(timeScale);
    model->timeScale = timeScale;
    const std::vector<float> out = Play(set.get());
    // Init promised this many hops of output.
    const double promised = std::trunc(float(int(kEnd * 44100.0 * timeScale)) / 192.0f + 0.5f - 1.0f);
    EXPECT_EQ(out.size(), size_t(promised) * kHop);
    // The last frame lies less than two hops of material before the end.
    const double hopOfMaterial = kHop / double(timeScale) / 44100.0;
    EXPECT_LE(model->currentTime, kEnd);
    EXPECT_GE(model->currentTime, kEnd - 2.0 * hopOfMaterial - 1e-6);
    size_t lastSound = 0;
    for (size_t i = 0; i < out.size(); ++i)
      if (std::abs(out[i]) > 1e-3f) lastSound = i;
    EXPECT_GT(lastSound + 2 * kHop, out.size()) << "sound to the end of the play";
  }
}

// A partial on the 1/32-bin grid below its nearest bin is rendered at its
// own frequency, so the overlap-added frames must form one clean sinusoid:
// any phase step between frames would leave a residual.
TEST_F(SynthModelTest, SteadyPartialPlaysAsContinuousSinusoid) {
  const double bin = 10.0 - 3.0 / 32.0;
  const float hz = static_cast<float>(bin * 44100.0 / 512.0);
  auto set = MakeSet({SteadyPartial(hz, 0.5f, 0.0f, 0.5f, 0.01f)});
  const std::vector<float> out = Play(set.get());
  ASSERT_EQ(out.size(), size_t(kHop * 114));
  double residual = 0.0;
  // Skip the first buffer (fade-in) and the last two (fade-out).
  const double amp = FitSinusoid(out, kHop, out.size() - 2 * kHop, 2 * M_PI * bin / 512.0, &residual);
  EXPECT_NEAR(amp, 0.5, 0.5 * 0.004); // lobe cut to 9 bins: 0.004 of the amplitude
  EXPECT_LT(residual, 0.5 * 0.004);
}

TEST_F(SynthModelTest, ControlsScaleFrequencyAmplitudeAndLength) {
  const double bin = 20.0 - 5.0 / 32.0;
  const float hz = static_cast<float>(bin * 44100.0 / 512.0);
  auto set = MakeSet({SteadyPartial(hz / 2, 0.2f, 0.0f, 0.5f, 0.01f)});
  model->pitchRatio = 2.0f;
  model->ampGain = 2.0f;
  model->timeScale = 2.0f;
  std::vector<float> out = Play(set.get());
  EXPECT_EQ(out.size(), size_t(kHop * 229)); // twice as long
  double residual = 0.0;
  const double amp = FitSinusoid(out, kHop, out.size() - 2 * kHop, 2 * M_PI * bin / 512.0, &residual);
  EXPECT_NEAR(amp, 0.4, 0.4 * 0.004);
  EXPECT_LT(residual, 0.4 * 0.004);

  model->useControls = false; // the same controls now count as 1
  out = Play(set.get());
  EXPECT_EQ(out.size(), size_t(kHop * 114));
  EXPECT_NEAR(FitSinusoid(out, kHop, out.size() - 2 * kHop, 2 * M_PI * bin / 1024.0, nullptr), 0.2, 0.2 * 0.004);
}

TEST_F(SynthModelTest, NewPartialEntersShiftedByItsFrequency) {
  auto set = MakeSet({SteadyPartial(1000.0f, 0.1f, 0.0f, 1.0f, 0.01f)});
  float stereo[2 * kHop];
  model->startTime = 0.5f - 192.0f / 44100.0f; // the first frame falls between breakpoints
  ASSERT_TRUE(model->Init(set.get()));
  model->positionSamples = 22051; // not on a breakpoint time: no phase delivered
  ASSERT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 0);
  const SynthModel::freqPhaseInfo* state = const_cast<SynthModel::StateTable&>(model->CurrentStates()).Find(0);
  ASSERT_NE(state, nullptr);
  const float K = static_cast<float>(512.0 / 44100.0) * 1000.0f;
  float expected = std::fmod(-1.9634955f * K, 6.2831855f) + 6.2831855f;
  EXPECT_NEAR(state->frequency, K, 1e-5);
  EXPECT_NEAR(state->phase, expected, 1e-5);
}

TEST_F(SynthModelTest, LivePlayComputesAtMostThePartialLimit) {
  std::vector<ZT_Par*> partials;
  for (int i = 0; i < 600; ++i) partials.push_back(SteadyPartial(100.0f + 10.0f * i, 0.001f, 0.0f, 0.1f, 0.01f));
  auto set = MakeSet(partials);
  Play(set.get(), 3);
  EXPECT_EQ(model->maxComputed, 512);
  EXPECT_EQ(model->maxSkipped, 88);
}

// A noise gain of 10^1.2 gives partials without noise values full noise:
// no sinusoid is left at the partial's frequency.
TEST_F(SynthModelTest, TopNoiseGainTurnsSinusoidsIntoNoise) {
  const double bin = 30.0 - 5.0 / 32.0;
  const float hz = static_cast<float>(bin * 44100.0 / 512.0);
  auto set = MakeSet({SteadyPartial(hz, 0.3f, 0.0f, 0.5f, 0.01f)});
  model->noiseGain = std::pow(10.0f, 1.2f);
  std::vector<float> out = Play(set.get());
  double energy = 0.0;
  for (float s : out) energy += s * s;
  EXPECT_GT(energy, 1.0); // the band is there
  double residual = 0.0;
  const double amp = FitSinusoid(out, kHop, out.size() - 2 * kHop, 2 * M_PI * bin / 512.0, &residual);
  EXPECT_LT(amp, 0.3 * 0.2); // a random band keeps little in phase with one sinusoid
}

TEST_F(SynthModelTest, ScrubHoldsPositionUntilReleased) {
  auto set = MakeSet({SteadyPartial(440, 0.1f, 0.0f, 1.0f, 0.01f)});
  float stereo[2 * kHop];
  ASSERT_TRUE(model->Init(set.get()));
  model->scrubTime = 1.1f; // past the end, inside the last index slot: remaining length negative, play continues
  for (int i = 0; i < 3; ++i) ASSERT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 0);
  EXPECT_LT(model->hopsRemaining, 0);
  EXPECT_EQ(model->positionSamples, 48510);
  model->scrubTime = -1.0f;
  EXPECT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 1);
}

TEST_F(SynthModelTest, SpeedChangeKeepsPositionAndRecomputesRemainder) {
  auto set = MakeSet({SteadyPartial(440, 0.1f, 0.0f, 1.0f, 0.01f)});
  float stereo[2 * kHop];
  ASSERT_TRUE(model->Init(set.get()));
  for (int i = 0; i < 10; ++i) ASSERT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 0);
  const int position = model->positionSamples;
  model->repositionPending = true;
  model->timeScale = 0.5f;
  ASSERT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 0);
  EXPECT_EQ(model->positionSamples, position + 384);
  // Remaining length at double speed, from the position the frame used, less this frame.
  const int expected = static_cast<int>(float(int(44100.0 * (1.0 - position / 44100.0) * 0.5)) / 192.0f + 0.5f - 1.0f);
  EXPECT_EQ(model->hopsRemaining, expected - 1);
}

// The audio thread only tries the set's lock: while another thread holds
// it, the buffer is silent and the call returns at once.
TEST_F(SynthModelTest, BusySetGivesSilenceWithoutWaiting) {
  auto set = MakeSet({SteadyPartial(440, 0.5f, 0.0f, 1.0f, 0.01f)});
  ASSERT_TRUE(model->Init(set.get()));
  std::mutex m;
  std::condition_variable cv;
  bool held = false, done = false;
  std::thread holder([&] {
    StParSetLock lock(*set);
    std::unique_lock<std::mutex> g(m);
    held = true;
    cv.notify_all();
    cv.wait(g, [&] { return done; });
  });
  {
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [&] { return held; });
  }
  float stereo[2 * kHop];
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 0);
    for (float s : stereo) EXPECT_EQ(s, 0.0f);
  }
  EXPECT_EQ(model->positionSamples, 192 + 4 * 192); // time still advances
  {
    std::lock_guard<std::mutex> g(m);
    done = true;
  }
  cv.notify_all();
  holder.join();
  EXPECT_EQ(model->SynthesizeBuffer(nullptr, stereo, kHop, 0.0), 0);
  float peak = 0.0f;
  for (float s : stereo) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 0.1f);
}

TEST_F(SynthModelTest, SelectionOnlyPlaysSelectedStretch) {
  ZT_Par* p = SteadyPartial(2000.0f, 0.5f, 0.0f, 1.0f, 0.1f);
  p->selection.insert(6u, 11u); // breakpoints 0.6 .. 1.0 s; segments ending there sound
  auto set = MakeSet({p});
  set->UpdateSelectionStats();
  model->selectionOnly = true;
  std::vector<float> out = Play(set.get());
  auto peakIn = [&](double t0, double t1) {
    float peak = 0.0f;
    for (size_t n = size_t(t0 * 44100); n < size_t(t1 * 44100) && n < out.size(); ++n)
      peak = std::max(peak, std::abs(out[n]));
    return peak;
  };
  EXPECT_EQ(peakIn(0.0, 0.49), 0.0f);
  EXPECT_GT(peakIn(0.55, 0.95), 0.45f);
}

} // namespace
