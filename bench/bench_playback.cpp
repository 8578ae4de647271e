// Live playback: the stream callback's time per 192-sample buffer, as the
// audio library calls it, as a fraction of the buffer's duration (4.35 ms
// at 44.1 kHz). A fraction well below 1 leaves the audio thread room to
// keep up while the rest of the machine is busy.

#include "audio/AudioOutput.h"
#include "support/BenchSets.h"
#include "synthesis/SynthModel.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kBufferSeconds = 192.0 / 44100.0;

// Args: partials sounding, breakpoint row width (4: with phase, 5: with
// noise). Live play computes at most 512 of them per buffer.
void BM_PlaybackCallback(benchmark::State& state) {
  const int sounding = static_cast<int>(state.range(0));
  auto set = Chorus(sounding, 2.0, static_cast<int>(state.range(1)));
  SynthModel* model = SynthModel::SetupSynthModel();
  model->maxPartials = 512;
  model->startTime = -1.0f;
  model->Init(set.get());
  model->playing = true;
  float stereo[2 * 192];
  for (auto _ : state) {
    if (synthBufferCallback(nullptr, stereo, 192, nullptr, 0, model) != paContinue) {
      state.PauseTiming();
      model->Init(set.get());
      model->playing = true;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(stereo);
  }
  state.counters["computed"] = model->maxComputed;
  // Seconds of work per second of sound.
  state.counters["buffer_fraction"] = benchmark::Counter(
      kBufferSeconds * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  model->playing = false;
  model->Init(nullptr);
}
BENCHMARK(BM_PlaybackCallback)
    ->Args({64, 4})
    ->Args({512, 4})
    ->Args({512, 5})
    ->Args({2048, 4})
    ->Unit(benchmark::kMicrosecond);

} // namespace
