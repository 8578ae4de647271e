// The fundamental and the harmonic partials. Over 60 s of the noisy tone
// (support/NoisyTone.h: 20 harmonics of 220 Hz with vibrato, noise 32 dB
// down): the fundamental tracking alone, and the harmonic analysis beside
// the default analysis of the same sound (BM_SinusoidalAnalysisNoisy in
// bench_analysis makes the same run; it is repeated here so that one
// program gives both sides of the ratio). Distill on 100,000 partials: the
// fragments of a plain analysis of such a voice, 20 harmonics cut into
// pieces of a few dozen breakpoints, and noise fragments between them, the
// fundamental estimated from the partials (the set is remade untimed
// before each run). Counters: x_realtime is seconds of sound per second of
// work; partials counts the result.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "analysis/FundamentalTracker.h"
#include "editing/HarmonicEdits.h"
#include "model/PartialSet.h"
#include "support/NoisyTone.h"

#include <benchmark/benchmark.h>
#include <wx/log.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr double kSeconds = 60.0;

void SetRealtime(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The noisy tone analysed with params, counting the partials made.
void AnalyseNoisyTone(benchmark::State& state, const ZTPropertyMap& params) {
  long partials = 0;
  for (auto _ : state) {
    wxLogNull quiet;
    ZTPropertyMap info;
    ZTAnalysisOutput out;
    if (!RunSinusoidalAnalysis(NoisyTone(), params, info, out)) state.SkipWithError("analysis failed");
    partials = out.set ? out.set->count : 0;
  }
  state.counters["partials"] = double(partials);
  SetRealtime(state);
}

void BM_DefaultAnalysisNoisy(benchmark::State& state) {
  ZTPropertyMap params;
  params[zt_analysis_keys::kFrequencyResolution] = wxVariant(40.0);
  AnalyseNoisyTone(state, params);
}

void BM_HarmonicAnalysisNoisy(benchmark::State& state) {
  ZTPropertyMap params;
  params[zt_analysis_keys::kFrequencyResolution] = wxVariant(40.0);
  params[zt_analysis_keys::kHarmonic] = wxVariant(true);
  params[zt_analysis_keys::kHarmonicKeepInharmonic] = wxVariant(state.range(0) != 0);
  AnalyseNoisyTone(state, params);
}

void BM_FundamentalTracking(benchmark::State& state) {
  long voiced = 0;
  for (auto _ : state) {
    wxLogNull quiet;
    ZTFundamentalTrack track;
    unsigned rate = 0;
    if (!TrackSoundFundamental(NoisyTone(), ZTPropertyMap(), ZTFundamentalSettings(), track, rate))
      state.SkipWithError("tracking failed");
    voiced = track.VoicedCount();
  }
  state.counters["voiced_frames"] = double(voiced);
  SetRealtime(state);
}

// 100,000 fragments: 20 harmonics of a 220 Hz voice with a 5 Hz vibrato of
// 1 %, each cut into pieces of 16..40 breakpoints every 5.8 ms, and noise
// fragments of 8 breakpoints between the harmonics to make up the count.
std::unique_ptr<ZT_ParSet> Fragments(int count) {
  auto set = std::make_unique<ZT_ParSet>(count);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(16, 40);
  std::uniform_real_distribution<double> between(0.3, 0.7);
  constexpr double hop = 256.0 / 44100.0;
  auto f0 = [](double t) { return 220.0 * (1.0 + 0.01 * std::sin(2.0 * M_PI * 5.0 * t)); };
  const double seconds = 30.0;
  for (int h = 1; h <= 20 && set->count < count; ++h) {
    double t = 0.0;
    while (t < seconds && set->count < count) {
      const int n = length(random);
      auto p = std::make_unique<ZT_Par>(4, n);
      for (int i = 0; i < n; ++i) {
        const float row[4] = {float(t + i * hop), float(h * f0(t + i * hop)), float(0.25 / h), 0.0f};
        p->AppendElem(row, 4);
      }
      p->UpdateStats();
      set->AppendElem(p.release());
      t += (n - 2) * hop;
    }
  }
  std::uniform_real_distribution<double> when(0.0, seconds);
  std::uniform_int_distribution<int> harmonic(1, 19);
  while (set->count < count) {
    const double t = when(random), position = harmonic(random) + between(random);
    auto p = std::make_unique<ZT_Par>(4, 8);
    for (int i = 0; i < 8; ++i) {
      const float row[4] = {float(t + i * hop), float(position * f0(t)), 0.001f, 0.0f};
      p->AppendElem(row, 4);
    }
    p->UpdateStats();
    set->AppendElem(p.release());
  }
  set->minTimeSpan = float(hop);
  set->UpdateTimeSet();
  return set;
}

void BM_Distill(benchmark::State& state) {
  const int count = int(state.range(0));
  long partials = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto set = Fragments(count);
    state.ResumeTiming();
    wxLogNull quiet;
    if (!DistillHarmonics(*set, ZTDistillSettings()).done) state.SkipWithError("nothing distilled");
    partials = set->count;
  }
  state.counters["partials"] = double(partials);
}

BENCHMARK(BM_FundamentalTracking)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DefaultAnalysisNoisy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_HarmonicAnalysisNoisy)
    ->ArgName("keep_inharmonic")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Distill)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
