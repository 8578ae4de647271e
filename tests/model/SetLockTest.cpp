// The set lock shared by the main thread (waiting, re-entrant) and the audio
// thread (trying only, never waiting). Run under ThreadSanitizer as well.

#include "model/ModelBuilders.h"
#include "model/PartialSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace zt_test;
using Clock = std::chrono::steady_clock;

TEST(SetLockTest, MainThreadHoldsReentrantlyAndOtherThreadsOnlyTry) {
  ZT_ParSet set;
  ASSERT_TRUE(set.Acquire());
  ASSERT_TRUE(set.Acquire());
  EXPECT_EQ(set.busyCount.load(), 2);
  bool got = true;
  std::thread([&] { got = set.TryAcquire(); }).join();
  EXPECT_FALSE(got);
  set.Release();
  std::thread([&] { got = set.TryAcquire(); }).join();
  EXPECT_FALSE(got); // still held once
  set.Release();
  EXPECT_EQ(set.busyCount.load(), 0);
  std::thread([&] {
    got = set.TryAcquire();
    if (got) set.Release();
  }).join();
  EXPECT_TRUE(got);
}

TEST(SetLockTest, OperationsNestInsideAHold) {
  ZT_ParSet set;
  set.AppendElem(MakeRamp(3, 0.0f, 0.5f).release());
  StParSetLock hold(set);
  ASSERT_TRUE(hold.Held());
  set.UpdateTimeSet(); // takes the lock again on the same thread
  set.SelectAll();
  EXPECT_TRUE(set.hasSelection);
  EXPECT_EQ(set.busyCount.load(), 1);
}

constexpr int kPartials = 6;
constexpr int kRows = 32;

// The invariant the editor breaks only while holding the set: every row of
// every partial has the same amplitude, and there are kPartials partials of
// kRows rows with a time index listing all of them.
bool Consistent(const ZT_ParSet& set) {
  if (set.count != kPartials || set.timeIndex.empty() || set.timeIndex[0].size() != kPartials) return false;
  const float amp = set.Partial(0)->Elem(0)[2];
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par* par = set.Partial(i);
    if (par->count != kRows) return false;
    for (int r = 0; r < par->count; ++r)
      if (par->Elem(r)[2] != amp) return false;
  }
  return true;
}

// An editor thread changes the set under the lock (re-entrantly too) for
// about a second and a half while an audio-like thread try-acquires it every
// few milliseconds and checks the invariant. Now and then the editor keeps
// the set held until the trying side reports a failed attempt: a trying
// side that waited would never report, and the editor's wait runs out.
TEST(SetLockTest, TryingSideNeverSeesAHalfEditAndNeverWaits) {
  ZT_ParSet set;
  for (int i = 0; i < kPartials; ++i) set.AppendElem(MakeRamp(kRows, 0.0f, 0.01f).release());
  for (int i = 0; i < kPartials; ++i) set.Partial(i)->DataScale(0.0f, 2);
  set.UpdateTimeSet();
  ASSERT_TRUE(Consistent(set));

  std::atomic<bool> stop{false};
  std::atomic<bool> holdingForProbe{false};
  std::mutex probeMutex;
  std::condition_variable probeSignal;
  bool probeFailedTry = false;
  std::atomic<int> inconsistent{0}, reads{0}, misses{0};

  std::thread audio([&] {
    while (!stop.load()) {
      if (set.TryAcquire()) {
        if (!Consistent(set)) ++inconsistent;
        ++reads;
        set.Release();
      } else {
        ++misses;
        if (holdingForProbe.load()) {
          std::lock_guard<std::mutex> guard(probeMutex);
          probeFailedTry = true;
          probeSignal.notify_one();
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });

  int probes = 0, probesAnswered = 0;
  float amp = 0.0f;
  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  for (int edit = 0; Clock::now() < end; ++edit) {
    {
      StParSetLock hold(set);
      ASSERT_TRUE(hold.Held());
      amp += 1.0f;
      // Amplitudes change one partial at a time, the structure changes
      // through a removal and a re-insertion, with nested holds on the way.
      for (int i = 0; i < set.count; ++i) {
        ZT_Par* par = set.Partial(i);
        for (int r = 0; r < par->count; ++r) par->Elem(r)[2] = amp;
        if (i == 2) std::this_thread::yield();
      }
      ZT_Par* last = set.Partial(set.count - 1);
      set.RemoveElem(set.count - 1);
      set.UpdateTimeSet();
      {
        StParSetLock nested(set);
        set.AppendElem(last);
        set.UpdateTimeSet();
        set.SelectAll();
        set.SelectNone();
      }
      if (edit % 50 == 0) {
        ++probes;
        std::unique_lock<std::mutex> lock(probeMutex);
        probeFailedTry = false;
        holdingForProbe = true;
        if (probeSignal.wait_for(lock, std::chrono::seconds(20), [&] { return probeFailedTry; })) ++probesAnswered;
        holdingForProbe = false;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  stop = true;
  audio.join();

  EXPECT_EQ(inconsistent.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_GT(misses.load(), 0);
  EXPECT_GT(probes, 0);
  EXPECT_EQ(probesAnswered, probes) << "the trying side did not come back while the set was held";
  EXPECT_EQ(set.busyCount.load(), 0);
  EXPECT_TRUE(Consistent(set));
}

} // namespace
