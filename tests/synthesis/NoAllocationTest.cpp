// SynthesizeBuffer runs on the audio thread, where an allocation can block
// on the allocator's lock. This program replaces the global allocation
// functions with counting ones and checks that a run of buffers after Init
// allocates nothing, called directly and through the stream callback as the
// audio library calls it, up to the end of the play and the wake-up of the
// front end.

#include "audio/AudioOutput.h"
#include "audio/PlaybackWake.h"
#include "synthesis/SynthModel.h"

#include "SynthTestSets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

namespace {
std::atomic<bool> sCounting{false};
std::atomic<long> sAllocations{0};

void* Allocate(std::size_t size) {
  if (sCounting) ++sAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (sCounting) ++sAllocations;
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

class StCountAllocations {
public:
  StCountAllocations() {
    sAllocations = 0;
    sCounting = true;
  }
  ~StCountAllocations() { sCounting = false; }
  long Count() const { return sAllocations; }
};

TEST(NoAllocationTest, CounterSeesAllocations) {
  StCountAllocations count;
  auto* v = new std::vector<float>(100);
  delete v;
  EXPECT_EQ(count.Count(), 2);
}

TEST(NoAllocationTest, SynthesizeBufferAllocatesNothing) {
  // Wide rows with noise, partials starting and ending during the run,
  // more partials than the live limit, a selection, every control engaged.
  std::vector<ZT_Par*> partials;
  for (int i = 0; i < 700; ++i) {
    const float t0 = 0.002f * (i % 50);
    partials.push_back(SteadyPartial(80.0f + 25.0f * i, 0.0005f, t0, t0 + 0.3f + 0.001f * (i % 7), 0.005f, 5,
                                     i % 3 == 0 ? 0.3f : 0.0f));
  }
  auto set = MakeSet(partials);
  for (int i = 0; i < set->count; i += 2) set->Partial(i)->SelectAll();
  set->UpdateSelectionStats();

  SynthModel* model = SynthModel::SetupSynthModel();
  model->selectionOnly = true;
  model->noiseGain = 4.0f;
  model->pitchRatio = 1.5f;
  model->ampGain = 0.7f;
  model->timeScale = 1.3f;
  ASSERT_TRUE(model->Init(set.get()));
  model->playing = true;

  float stereo[2 * 192];
  int buffers = 0;
  long allocations = 0;
  {
    StCountAllocations count;
    for (; buffers < 400; ++buffers) {
      if (buffers == 50) model->scrubTime = 0.1f;
      if (buffers == 60) model->scrubTime = -1.0f;
      if (buffers == 70) {
        model->timeScale = 0.8f;
        model->repositionPending = true;
      }
      if (model->SynthesizeBuffer(nullptr, stereo, 192, 0.0) != 0) break;
    }
    allocations = count.Count();
  }
  EXPECT_GT(buffers, 80);
  EXPECT_GT(model->maxComputed, 100);
  EXPECT_EQ(allocations, 0);
  model->Init(nullptr);
}

TEST(NoAllocationTest, StreamCallbackAllocatesNothingToTheEndOfThePlay) {
  std::vector<ZT_Par*> partials;
  for (int i = 0; i < 600; ++i)
    partials.push_back(SteadyPartial(90.0f + 31.0f * i, 0.0005f, 0.001f * (i % 40), 0.25f, 0.004f, 5, 0.2f));
  auto set = MakeSet(partials);
  std::atomic<int> wakes{0};
  SetPlaybackEndedHandler([&wakes] { ++wakes; });

  SynthModel* model = SynthModel::SetupSynthModel();
  model->selectionOnly = false;
  model->noiseGain = 2.0f;
  model->timeScale = 1.0f;
  ASSERT_TRUE(model->Init(set.get()));
  model->playing = true;

  float stereo[2 * 192];
  int buffers = 0, result = paContinue;
  long allocations = 0;
  // The main thread holds the set for the first buffers: they are silent
  // and the callback goes on without waiting.
  std::atomic<bool> held{false}, release{false};
  std::thread holder([&] {
    set->Acquire();
    held = true;
    while (!release) std::this_thread::yield();
    set->Release();
  });
  while (!held) std::this_thread::yield();
  {
    StCountAllocations count;
    for (; buffers < 2000 && result == paContinue; ++buffers) {
      if (buffers == 5) {
        for (float v : stereo) EXPECT_EQ(v, 0.0f) << "a held set gives silence";
        release = true;
        holder.join();
      }
      result = synthBufferCallback(nullptr, stereo, 192, nullptr, 0, model);
    }
    // Callbacks after the end, before the library stops calling.
    for (int i = 0; i < 3; ++i) synthBufferCallback(nullptr, stereo, 192, nullptr, 0, model);
    allocations = count.Count();
  }
  EXPECT_EQ(result, paComplete);
  EXPECT_FALSE(model->playing);
  EXPECT_GT(buffers, 50);
  EXPECT_EQ(allocations, 0);
  for (int i = 0; i < 5000 && wakes == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(wakes.load(), 1);
  SetPlaybackEndedHandler(nullptr);
  model->Init(nullptr);
}

} // namespace
