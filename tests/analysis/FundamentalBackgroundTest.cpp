// The fundamental tracked off the main thread (as the window's View > Show
// Fundamental does): the same track as on the main thread, no host
// service touched, progress told on the calling thread, and a cancel that
// stops the run.

#include "analysis/FundamentalTracker.h"
#include "HarmonicSounds.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(FundamentalBackgroundTest, AWorkerThreadGetsTheMainThreadsTrackWithoutTheHost) {
  HarmonicTone tone;
  tone.f0 = 180.0;
  tone.harmonics = 8;
  tone.vibratoDepth = 0.01;
  tone.seconds = 1.0;
  const std::vector<float> samples = MakeTone(tone);
  ZTFundamentalSettings settings;

  ZTFundamentalTrack onMain;
  // The reference track is computed on this thread without a progress callback.
  ASSERT_TRUE(TrackFundamental(samples.data(), samples.size(), tone.rate, settings, onMain));
  // Clearing the recording host means the yields and progress checked below come only from the
  // worker's run.
  TestHost().Clear();

  ZTFundamentalTrack onWorker;
  bool tracked = false;
  int reports = 0;
  double last = -1.0;
  bool ordered = true;
  std::thread::id reportedOn;
  std::thread worker([&] {
    // The callback keeps the run going by returning true, and it checks that each fraction is no
    // smaller than the last and no larger than 1.
    tracked = TrackFundamental(samples.data(), samples.size(), tone.rate, settings, onWorker, [&](double f) {
      ++reports;
      ordered = ordered && f >= last && f <= 1.0;
      last = f;
      reportedOn = std::this_thread::get_id();
      return true;
    });
  });
  // The id is read before join, because a joined std::thread returns a default id.
  const std::thread::id workerId = worker.get_id();
  worker.join();
  ASSERT_TRUE(tracked);
  EXPECT_GT(reports, 0);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(reportedOn, workerId) << "progress is told on the calling thread";
  EXPECT_EQ(TestHost().yields, 0) << "no host service from a worker";
  EXPECT_TRUE(TestHost().progress.empty());
  ASSERT_EQ(onWorker.frames.size(), onMain.frames.size());
  for (size_t i = 0; i < onMain.frames.size(); ++i) {
    // The checks use exact equality: the same samples and settings must give the same values on
    // either thread.
    EXPECT_EQ(onWorker.frames[i].frequency, onMain.frames[i].frequency) << "frame " << i;
    EXPECT_EQ(onWorker.frames[i].confidence, onMain.frames[i].confidence) << "frame " << i;
  }
}

TEST(FundamentalBackgroundTest, TheProgressCallbackCancelsAndAnEmptyOneIsQuiet) {
  HarmonicTone tone;
  tone.harmonics = 5;
  tone.seconds = 1.0;
  const std::vector<float> samples = MakeTone(tone);
  ZTFundamentalSettings settings;
  ZTFundamentalTrack track;
  int calls = 0;
  EXPECT_FALSE(TrackFundamental(samples.data(), samples.size(), tone.rate, settings, track, [&](double) {
    // The tenth call returns false, and a count of exactly 10 shows that no call follows the
    // cancel.
    return ++calls < 10;
  })) << "false from the callback is a cancel";
  EXPECT_EQ(calls, 10);

  TestHost().Clear();
  // An empty ZTFundamentalProgress still completes the track and uses no host yields.
  EXPECT_TRUE(TrackFundamental(samples.data(), samples.size(), tone.rate, settings, track, ZTFundamentalProgress()));
  EXPECT_EQ(TestHost().yields, 0);
  EXPECT_GT(track.VoicedCount(), 0);
}

} // namespace
