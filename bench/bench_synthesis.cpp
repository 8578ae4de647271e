// Speed of the synthesis methods on one core, as times realtime (output
// seconds per second of work) or nanoseconds per partial per sample.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "host/HostServices.h"
#include "model/PartialSet.h"
#include "synthesis/OscillatorBlocks.h"
#include "synthesis/OscillatorSynth.h"
#include "synthesis/PVOCSynth.h"
#include "synthesis/SynthModel.h"

#include "support/BenchSets.h"
#include "support/NoisyTone.h"

#include <benchmark/benchmark.h>
#include <wx/confbase.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kSr = 44100.0;

void PrepareModel(SynthModel* model, ZT_ParSet* set, int limit) {
  model->maxPartials = limit;
  model->Init(set);
  model->playing = true;
}

// One 192-sample buffer per iteration; the material is replayed when it
// ends.
void BM_InverseFFT(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto set = Chorus(count, 2.0, static_cast<int>(state.range(1)));
  SynthModel* model = SynthModel::SetupSynthModel();
  PrepareModel(model, set.get(), count);
  float stereo[2 * 192];
  for (auto _ : state) {
    if (model->SynthesizeBuffer(nullptr, stereo, 192, 0.0) != 0) {
      state.PauseTiming();
      PrepareModel(model, set.get(), count);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(stereo);
  }
  state.counters["partials"] = model->maxComputed;
  state.counters["x_realtime"] = benchmark::Counter(192.0 / kSr * state.iterations(), benchmark::Counter::kIsRate);
  model->maxPartials = 512;
  model->Init(nullptr);
}
BENCHMARK(BM_InverseFFT)->Args({512, 4})->Args({2048, 4})->Args({512, 5})->Args({0, 4})->Unit(benchmark::kMicrosecond);

// One second of material per iteration, written to a float WAV file.
void BM_OscillatorsWithPhase(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto set = Chorus(count, 1.0, 4);
  if (state.range(1) != 4) {
    set->slotsPerSecond = static_cast<float>(state.range(1));
    set->UpdateTimeSet();
  }
  wxConfigBase::Get()->Write("sound_file_format", wxString("WAV (Microsoft)"));
  wxConfigBase::Get()->Write("sound_data_format", wxString("32 bit float"));
  const wxString path = wxFileName::GetTempDir() + "/bench-oscillators.wav";
  double samples = 0.0;
  for (auto _ : state) {
    if (!SynthWithPhase(set.get(), path, kSr, true, true, true, 1.0, 1.0, 1.0, 1.0)) state.SkipWithError("failed");
    samples += set->endTime * kSr;
  }
  state.counters["x_realtime"] = benchmark::Counter(samples / kSr, benchmark::Counter::kIsRate);
  state.counters["ns_per_partial_sample"] =
      benchmark::Counter(samples * count / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  wxRemoveFile(path);
}
BENCHMARK(BM_OscillatorsWithPhase)->Args({500, 4})->Args({500, 40})->Unit(benchmark::kMillisecond);

// The analysis that the sinusoidal analysis makes of the noisy tone with
// default settings (many short partials besides the harmonics), rendered
// whole into a 24-bit WAV file; arg: with phase. ns_per_partial_sample
// divides by the partials' summed durations in samples.
void BM_OscillatorsOfNoisyAnalysis(benchmark::State& state) {
  static const std::unique_ptr<ZT_ParSet> set = [] {
    wxLogNull quiet;
    ZTPropertyMap params, info;
    params[zt_analysis_keys::kFrequencyResolution] = wxVariant(40.0);
    ZTAnalysisOutput out;
    if (!RunSinusoidalAnalysis(NoisyTone(), params, info, out)) return std::unique_ptr<ZT_ParSet>();
    return std::move(out.set);
  }();
  if (!set) {
    state.SkipWithError("analysis failed");
    return;
  }
  double partialSamples = 0.0;
  for (int p = 0; p < set->count; ++p)
    partialSamples += (double(set->Partial(p)->endTime) - set->Partial(p)->startTime) * kSr;
  wxConfigBase::Get()->Write("sound_file_format", wxString("WAV (Microsoft)"));
  wxConfigBase::Get()->Write("sound_data_format", wxString("24 bit PCM"));
  const wxString path = wxFileName::GetTempDir() + "/bench-noisy-oscillators.wav";
  for (auto _ : state) {
    if (!SynthWithPhase(set.get(), path, kSr, true, state.range(0) != 0, true, 1.0, 1.0, 1.0, 1.0))
      state.SkipWithError("failed");
  }
  state.counters["partials"] = set->count;
  state.counters["ns_per_partial_sample"] =
      benchmark::Counter(partialSamples / 1e9 * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  wxRemoveFile(path);
}
BENCHMARK(BM_OscillatorsOfNoisyAnalysis)->ArgName("phase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The oscillator methods' inner loop alone, without the work around it
// (segment set-up, the oscillator states, the last samples of a segment,
// the file): runs of arg samples (548: the blocks of one 551-sample
// segment, the noisy tone analysis' hop) of 256 oscillators at different
// frequencies, each added to its place in one 0.25 s slot. ns_per_sample
// is per oscillator per sample.
void BM_OscillatorBlocks(benchmark::State& state) {
  const long long count = state.range(0);
  constexpr int kSize = 2048, kRuns = 256, kSlot = 11025;
  static std::vector<double> pairs = [] {
    std::vector<double> t(2 * kSize);
    for (int i = 0; i < kSize; ++i) t[2 * i] = std::cos(2.0 * M_PI * i / kSize);
    for (int i = 0; i < kSize; ++i) t[2 * i + 1] = t[2 * ((i + 1) % kSize)] - t[2 * i];
    return t;
  }();
  const ZTCosinePairs table{pairs.data(), kSize - 1, kSize / (2.0 * M_PI)};
  std::mt19937 random(9);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<ZTOscillatorLanes> runs(kRuns);
  std::vector<int> places(kRuns);
  for (int r = 0; r < kRuns; ++r) {
    // A gliding cubic phase and a linear amplitude, per sample.
    const double d1 = 0.01 + 2.8 * unit(random), d2 = 1e-6 * (unit(random) - 0.5), d3 = 1e-10 * (unit(random) - 0.5);
    const double amp = 0.01 * unit(random), ampStep = 1e-7 * (unit(random) - 0.5);
    double ph = 6.28 * unit(random), e1 = d1, e2 = d2, a = amp;
    ZTOscillatorLanes& l = runs[r];
    for (int j = 0; j < 4; ++j) {
      l.phase[j] = ph, l.phaseStep[j] = 4 * e1 + 6 * e2 + 4 * d3, l.phaseChange[j] = 16 * e2 + 48 * d3;
      l.amp[j] = a, l.ampStep[j] = 4 * ampStep;
      ph += e1, e1 += e2, e2 += d3, a += ampStep;
    }
    l.phaseJerk = 64 * d3, l.ampChange = 0.0;
    places[r] = static_cast<int>(unit(random) * std::max<long long>(1, kSlot - count));
  }
  std::vector<float> slot(static_cast<size_t>(std::max<long long>(kSlot, count)), 0.0f);
  for (auto _ : state) {
    for (int r = 0; r < kRuns; ++r) AddOscillatorBlocks(runs[r], table, slot.data() + places[r], count);
    benchmark::DoNotOptimize(slot.data());
  }
  state.counters["ns_per_sample"] = benchmark::Counter(double(count) * kRuns / 1e9 * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OscillatorBlocks)->Arg(548)->Arg(4096)->Unit(benchmark::kMicrosecond);

// A 4096-point phase-vocoder analysis (2049 bins) of a harmonic sound: one
// 1024-sample block per iteration.
std::unique_ptr<ZT_ParSet> PVOCAnalysisLike(int N, double seconds) {
  auto set = std::make_unique<ZT_ParSet>();
  const int bins = N / 2 + 1, hop = N / 4;
  const int frames = static_cast<int>(seconds * kSr / hop) + 1;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> phase(0.0f, 6.2831853f);
  for (int k = 0; k < bins; ++k) {
    auto* p = new ZT_Par(4, frames);
    const double hz = k * kSr / N;
    for (int f = 0; f < frames; ++f) {
      // Harmonics of 110 Hz as humps over a low floor.
      const double d = std::fmod(hz, 110.0), near = std::min(d, 110.0 - d);
      const float amp = static_cast<float>(1e-4 + 0.05 * std::exp(-near * near / 200.0) * 110.0 / (hz + 110.0));
      const float row[4] = {static_cast<float>(f * hop / kSr), static_cast<float>(hz), amp, phase(random)};
      p->AppendElem(row, 4);
    }
    p->UpdateStats();
    set->AppendElem(p);
  }
  set->UpdateTimeSet();
  return set;
}

void BM_PhaseVocoder(benchmark::State& state) {
  auto set = PVOCAnalysisLike(4096, 3.0);
  SynthModel::SetupSynthModel()->timeScale = 1.0f;
  auto synth = std::make_unique<PVOCSynth>();
  synth->Init(set.get());
  double samples = 0.0;
  for (auto _ : state) {
    int count = 0;
    float* block = SynthPVOCBuffer(count, synth.get());
    if (!block) {
      state.PauseTiming();
      synth = std::make_unique<PVOCSynth>();
      synth->Init(set.get());
      state.ResumeTiming();
      continue;
    }
    benchmark::DoNotOptimize(block);
    samples += count;
  }
  state.counters["x_realtime"] = benchmark::Counter(samples / kSr, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhaseVocoder)->Unit(benchmark::kMicrosecond);

} // namespace
