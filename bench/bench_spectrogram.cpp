// Spectrogram speed: pictures of 1600 x 1000 cells of a 60 s, 44.1 kHz
// harmonic tone, as the graph view would ask for them. Arg "view": 0 the
// whole file over 0 .. 22050 Hz (short windows, a seek per column), 1 ten
// seconds over 0 .. 5000 Hz, 2 two seconds over 0 .. 2000 Hz (the longest
// windows). One thread; counter fft is the transform size the zoom chose.

#include "analysis/Spectrogram.h"
#include "support/VibratoTone.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

void BM_Spectrogram(benchmark::State& state) {
  struct View {
    double t0, t1, f1;
  };
  const View views[] = {{0.0, kSeconds, kRate / 2.0}, {25.0, 35.0, 5000.0}, {29.0, 31.0, 2000.0}};
  const View& v = views[state.range(0)];
  ZTSpectrogramRequest q;
  q.path = VibratoTone();
  q.startTime = v.t0;
  q.endTime = v.t1;
  q.lowFrequency = 0.0;
  q.highFrequency = v.f1;
  q.columns = 1600;
  q.rows = 1000;
  int fft = 0;
  for (auto _ : state) {
    const ZTSpectrogram s = ComputeSpectrogram(q);
    if (s.status != ZTSpectrogramStatus::kOk) state.SkipWithError(s.message.c_str());
    fft = s.fftSize;
    benchmark::DoNotOptimize(s.db.data());
  }
  state.counters["fft"] = fft;
}

BENCHMARK(BM_Spectrogram)->ArgName("view")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
