// Analysis speed: 60 s of a harmonic tone at 44.1 kHz through the
// sinusoidal analysis (default settings, with and without time
// reassignment) and the phase vocoder at window 4096, each beside the bare
// FFTs that the run computes, so that the cost of everything but the
// transforms can be read off as a ratio. A noisy tone (support/NoisyTone.h)
// keeps the noise as partials under the default settings, so that its run
// is bound by tracking rather than by the transforms. Counters: x_realtime
// is seconds of sound per second of work. The analysis may make its spectra
// on a second thread: times are wall-clock (x_realtime too), and the CPU
// column is that of all the program's threads.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "dsp/AnalysisWindow.h"
#include "dsp/FFT.h"
#include "formats/SaveData.h"
#include "formats/SdifGridSave.h"
#include "support/BenchWav.h"
#include "support/NoisyTone.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

// A 110 Hz tone with 30 harmonics at 1/k, a slow 5 Hz vibrato of 1% and a
// gentle tremolo, as 16-bit WAV in the run's temporary folder. Made once.
const std::string& HarmonicTone() {
  static const std::string path = [] {
    double phase = 0.0;
    return WriteBenchWav("harmonic60.wav", kRate, kSeconds, [&](double t) {
      phase += 2 * M_PI * 110.0 * (1.0 + 0.01 * std::sin(2 * M_PI * 5.0 * t)) / kRate;
      double s = 0.0;
      for (int k = 1; k <= 30; ++k) s += std::sin(k * phase) / k;
      return float(0.25 * s * (0.8 + 0.2 * std::sin(2 * M_PI * 0.5 * t)));
    });
  }();
  return path;
}

// Arg "measured": FFTW plans made by measurement (the plan of each size is
// made once, before timing, as a long-running program would have it)
// instead of estimated ones, the default. Estimated plans give the same
// bits on every run; measured ones may change with the machine's load.
class StPlanning {
public:
  StPlanning(bool measured, int fftSize) {
    ZTFFT::SetMeasuredPlans(measured);
    ZTFFT warm(fftSize);
  }
  ~StPlanning() { ZTFFT::SetMeasuredPlans(false); }
};

int SinusoidalFFTSize() {
  int fftSize = 0, window = 0, hop = 0;
  ComputeWindowSize(40.0f, kRate, fftSize, window, hop);
  return fftSize;
}

int PVOCFFTSize() {
  int fftSize = 0, window = 0, hop = 0;
  ComputePVOCParams(4096.0f, kRate, fftSize, window, hop);
  return fftSize;
}

void SetRealtime(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SinusoidalAnalysis(benchmark::State& state) {
  const std::string& path = HarmonicTone();
  ZTPropertyMap params;
  params[zt_analysis_keys::kFrequencyResolution] = wxVariant(40.0);
  params[zt_analysis_keys::kTimeReassignment] = wxVariant(state.range(0) != 0);
  StPlanning planning(state.range(1) != 0, SinusoidalFFTSize());
  long partials = 0;
  for (auto _ : state) {
    wxLogNull quiet;
    ZTPropertyMap info;
    ZTAnalysisOutput out;
    if (!RunSinusoidalAnalysis(path, params, info, out)) state.SkipWithError("analysis failed");
    partials = out.set ? out.set->count : 0;
  }
  state.counters["partials"] = double(partials);
  SetRealtime(state);
}

// Default settings on the noisy tone; counts partials and breakpoints.
void BM_SinusoidalAnalysisNoisy(benchmark::State& state) {
  const std::string& path = NoisyTone();
  ZTPropertyMap params;
  params[zt_analysis_keys::kFrequencyResolution] = wxVariant(40.0);
  StPlanning planning(state.range(0) != 0, SinusoidalFFTSize());
  long partials = 0, breakpoints = 0;
  for (auto _ : state) {
    wxLogNull quiet;
    ZTPropertyMap info;
    ZTAnalysisOutput out;
    if (!RunSinusoidalAnalysis(path, params, info, out)) state.SkipWithError("analysis failed");
    partials = out.set ? out.set->count : 0;
    breakpoints = 0;
    for (long p = 0; p < partials; ++p) breakpoints += out.set->Partial(int(p))->count;
  }
  state.counters["partials"] = double(partials);
  state.counters["breakpoints"] = double(breakpoints);
  SetRealtime(state);
}

// The noisy tone analysed with the default settings and saved as an SDIF
// document, as zolta-cli analyze does it: the whole job, the save with its
// time index included.
void BM_SinusoidalAnalysisNoisyAndSave(benchmark::State& state) {
  const std::string& path = NoisyTone();
  ZTPropertyMap params;
  params[zt_analysis_keys::kFrequencyResolution] = wxVariant(40.0);
  StPlanning planning(false, SinusoidalFFTSize());
  const wxString saved = wxFileName::GetTempDir() + "/bench-noisy.sdif";
  for (auto _ : state) {
    wxLogNull quiet;
    ZTPropertyMap info;
    ZTAnalysisOutput out;
    if (!RunSinusoidalAnalysis(path, params, info, out)) state.SkipWithError("analysis failed");
    if (!SaveDocumentData(saved, *out.set, info, out.sampleRate)) state.SkipWithError("save failed");
  }
  wxRemoveFile(saved);
  SetRealtime(state);
}

void BM_PVOCAnalysis(benchmark::State& state) {
  const std::string& path = HarmonicTone();
  ZTPropertyMap params;
  params[zt_analysis_keys::kPVOCWindowSize] = wxVariant(4096.0);
  StPlanning planning(state.range(0) != 0, PVOCFFTSize());
  for (auto _ : state) {
    wxLogNull quiet;
    ZTAnalysisOutput out;
    if (!RunPVOCAnalysis(path, params, out)) state.SkipWithError("analysis failed");
  }
  SetRealtime(state);
}

// The noisy tone's phase-vocoder settings: window 2048 (hop 512).
ZTPropertyMap NoisyPVOCParams() {
  ZTPropertyMap params;
  params[zt_analysis_keys::kPVOCWindowSize] = wxVariant(2048.0);
  return params;
}

int NoisyPVOCFFTSize() {
  int fftSize = 0, window = 0, hop = 0;
  ComputePVOCParams(2048.0f, kRate, fftSize, window, hop);
  return fftSize;
}

// The phase vocoder at window 2048 (hop 512) on the noisy tone, analysed
// into a set of partials and then saved as an SDIF document, as the
// window's analysis and Save do it.
void BM_PVOCAnalysisAndSave(benchmark::State& state) {
  const std::string& path = NoisyTone();
  const ZTPropertyMap params = NoisyPVOCParams();
  StPlanning planning(false, NoisyPVOCFFTSize());
  const wxString saved = wxFileName::GetTempDir() + "/bench-pvoc.sdif";
  for (auto _ : state) {
    wxLogNull quiet;
    ZTAnalysisOutput out;
    if (!RunPVOCAnalysis(path, params, out)) state.SkipWithError("analysis failed");
    ZTPropertyMap info;
    if (!SaveDocumentData(saved, *out.set, info, out.sampleRate)) state.SkipWithError("save failed");
  }
  wxRemoveFile(saved);
  SetRealtime(state);
}

// The same analysis and document, written while the analysis runs (the
// frames go to the file as they are made, on a second thread), as
// zolta-cli analyze --pvoc --window 2048 does it: the same bytes.
void BM_PVOCAnalysisSavedWhileRunning(benchmark::State& state) {
  const std::string& path = NoisyTone();
  const ZTPropertyMap params = NoisyPVOCParams();
  StPlanning planning(false, NoisyPVOCFFTSize());
  const wxString saved = wxFileName::GetTempDir() + "/bench-pvoc-streamed.sdif";
  for (auto _ : state) {
    wxLogNull quiet;
    ZTPropertyMap info;
    ZTSdifGridSave save(saved, info);
    ZTAnalysisOutput out;
    if (!RunPVOCAnalysis(path, params, save, out)) state.SkipWithError("analysis or save failed");
  }
  wxRemoveFile(saved);
  SetRealtime(state);
}

// The transforms alone: as many DFTs of the run's size as the run makes,
// on the same kind of data (a windowed frame, zero imaginary part).
void BareFFTs(benchmark::State& state, int fftSize, long transforms, bool measured) {
  StPlanning planning(measured, fftSize);
  ZTFFT fft(fftSize);
  std::vector<float> frame(fftSize);
  for (int i = 0; i < fftSize; ++i) frame[i] = float(std::sin(0.01 * i));
  for (auto _ : state) {
    for (long t = 0; t < transforms; ++t) {
      // In the object's own arrays, as the analyses use it.
      std::memcpy(fft.WorkReal(), frame.data(), sizeof(float) * fftSize);
      std::memset(fft.WorkImag(), 0, sizeof(float) * fftSize);
      fft.DFTWork();
      benchmark::DoNotOptimize(fft.WorkReal());
    }
  }
  SetRealtime(state);
}

void BM_BareFFTsSinusoidal(benchmark::State& state) {
  int fftSize = 0, window = 0, hop = 0;
  ComputeWindowSize(40.0f, kRate, fftSize, window, hop);
  const long frames = long(kSeconds * kRate) / hop + 1;
  BareFFTs(state, fftSize, frames * (state.range(0) ? 2 : 1), state.range(1) != 0);
}

void BM_BareFFTsPVOC(benchmark::State& state) {
  int fftSize = 0, window = 0, hop = 0;
  ComputePVOCParams(4096.0f, kRate, fftSize, window, hop);
  BareFFTs(state, fftSize, long(kSeconds * kRate) / hop + 1, state.range(0) != 0);
}

// Wall time in milliseconds, with the CPU time of every thread of the
// process (the analysis makes its spectra on a second thread).
void InMillisecondsOfAllThreads(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

// Every estimated-plan run comes before the first measured plan: FFTW's
// estimating planner also uses the wisdom that measuring leaves behind, so
// a later "estimated" run would time measured plans instead. Within one
// program, benchmarks run in the order they are registered.
const bool kRegistered = [] {
  for (int measured : {0, 1}) {
    benchmark::RegisterBenchmark("BM_SinusoidalAnalysis", BM_SinusoidalAnalysis)
        ->ArgNames({"reassign", "measured"})
        ->Args({0, measured})
        ->Args({1, measured})
        ->Apply(InMillisecondsOfAllThreads);
    benchmark::RegisterBenchmark("BM_BareFFTsSinusoidal", BM_BareFFTsSinusoidal)
        ->ArgNames({"reassign", "measured"})
        ->Args({0, measured})
        ->Args({1, measured})
        ->Apply(InMillisecondsOfAllThreads);
    benchmark::RegisterBenchmark("BM_SinusoidalAnalysisNoisy", BM_SinusoidalAnalysisNoisy)
        ->ArgName("measured")
        ->Arg(measured)
        ->Apply(InMillisecondsOfAllThreads);
    if (!measured)
      benchmark::RegisterBenchmark("BM_SinusoidalAnalysisNoisyAndSave", BM_SinusoidalAnalysisNoisyAndSave)
          ->Apply(InMillisecondsOfAllThreads);
    benchmark::RegisterBenchmark("BM_PVOCAnalysis", BM_PVOCAnalysis)
        ->ArgName("measured")
        ->Arg(measured)
        ->Apply(InMillisecondsOfAllThreads);
    if (!measured) {
      benchmark::RegisterBenchmark("BM_PVOCAnalysisAndSave", BM_PVOCAnalysisAndSave)
          ->Apply(InMillisecondsOfAllThreads);
      benchmark::RegisterBenchmark("BM_PVOCAnalysisSavedWhileRunning", BM_PVOCAnalysisSavedWhileRunning)
          ->Apply(InMillisecondsOfAllThreads);
    }
    benchmark::RegisterBenchmark("BM_BareFFTsPVOC", BM_BareFFTsPVOC)
        ->ArgName("measured")
        ->Arg(measured)
        ->Apply(InMillisecondsOfAllThreads);
  }
  return true;
}();

} // namespace
