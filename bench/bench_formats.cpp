// Writing and reading a large partial set: 10,000 partials of 100
// breakpoints (1,000,000 breakpoints of 5 values), in the SDIF document
// layout (as Save writes it) and in the text partials format; and a large
// document as an analysis makes it, the phase vocoder's 1,025 partials over
// 60 s of a noisy tone (window 2048, hop 512), written in the document
// layout. Figures: bytes of the file per second and breakpoints per second.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "formats/SdifPartials.h"
#include "formats/TextFormats.h"
#include "support/NoisyTone.h"

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kPartials = 10000;
constexpr int kPoints = 100;
// One million breakpoints per pass; Report feeds this count to an iteration-invariant rate, so it
// is multiplied by the iterations and divided by the time.
constexpr double kBreakpoints = static_cast<double>(kPartials) * kPoints;

// Partials start on a 10 ms grid over ten seconds, so frames mix many of
// them, each with its own slightly jittered times.
std::unique_ptr<ZT_ParSet> LargeSet() {
  auto set = std::make_unique<ZT_ParSet>(kPartials);
  for (int p = 0; p < kPartials; ++p) {
    // Five values per breakpoint, matching the five floats of each row below.
    auto* partial = new ZT_Par(5, kPoints);
    // p % 1000 puts starts on a 10 ms grid up to 9.99 s, and p % 7 adds up to 0.6 ms of jitter;
    // for example, p = 1234 gives 2.34 + 0.0002 = 2.3402 s.
    const float start = 0.01f * (p % 1000) + 0.0001f * (p % 7);
    for (int i = 0; i < kPoints; ++i) {
      // Each row holds the time in 10 ms steps, a frequency of 100 + 0.5p + i Hz (717 Hz at the
      // start of p = 1234), a slowly rising amplitude, 0.1i, and a constant fifth value of 0.05.
      const float row[5] = {start + 0.01f * i, 100.0f + p * 0.5f + i, 0.01f + 0.0001f * i, 0.1f * i, 0.05f};
      partial->AppendElem(row, 5);
    }
    partial->UpdateStats();
    set->AppendElem(partial);
  }
  set->UpdateTimeSet();
  return set;
}

// Built on the first call, which each benchmark makes before its timing loop, so the set's
// construction is never timed and one set serves every benchmark.
ZT_ParSet& SharedSet() {
  static std::unique_ptr<ZT_ParSet> set = LargeSet();
  return *set;
}

std::string TempPath(const char* name) { return (wxFileName::GetTempDir() + "/" + name).utf8_string(); }

// A failed stat gives 0, so the reported rates and size then read as zero.
long FileBytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// Bytes per second count the file's size once per iteration; file_MB is in decimal megabytes.
void Report(benchmark::State& state, long bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["breakpoints/s"] =
      benchmark::Counter(kBreakpoints, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_WriteSdifDocument(benchmark::State& state) {
  wxLogNull quiet;
  ZT_ParSet& set = SharedSet();
  const std::string path = TempPath("bench.sdif");
  for (auto _ : state)
    if (!WriteSDIFFile(path.c_str(), set, {}, kSdifWriteDocument)) state.SkipWithError("write failed");
  Report(state, FileBytes(path));
}

// The analysis runs once per program; if it fails, an empty set stands in so that the caller can
// see a count of 0 and skip.
ZT_ParSet& PVOCSet() {
  static std::unique_ptr<ZT_ParSet> set = [] {
    wxLogNull quiet;
    ZTPropertyMap params;
    params[zt_analysis_keys::kPVOCWindowSize] = wxVariant(2048.0);
    ZTAnalysisOutput out;
    if (!RunPVOCAnalysis(NoisyTone(), params, out)) out.set = std::make_unique<ZT_ParSet>();
    return std::move(out.set);
  }();
  return *set;
}

void BM_WriteSdifDocumentPVOC(benchmark::State& state) {
  wxLogNull quiet;
  ZT_ParSet& set = PVOCSet();
  // Once the benchmark is skipped here, the timing loop below is not entered.
  if (set.count == 0) state.SkipWithError("analysis failed");
  double breakpoints = 0.0;
  // Phase-vocoder partials vary in length, so the breakpoints are counted from the set rather than
  // taken from kBreakpoints.
  for (int p = 0; p < set.count; ++p) breakpoints += set.Partial(p)->count;
  const std::string path = TempPath("bench-pvoc.sdif");
  for (auto _ : state)
    if (!WriteSDIFFile(path.c_str(), set, {}, kSdifWriteDocument)) state.SkipWithError("write failed");
  const long bytes = FileBytes(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["breakpoints/s"] =
      benchmark::Counter(breakpoints, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["partials"] = set.count;
  state.counters["breakpoints"] = breakpoints;
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ReadSdifDocument(benchmark::State& state) {
  wxLogNull quiet;
  const std::string path = TempPath("bench-read.sdif");
  // Written once, untimed and unchecked; a bad file shows up as a failed read or a wrong partial
  // count in the loop.
  WriteSDIFFile(path.c_str(), SharedSet(), {}, kSdifWriteDocument);
  for (auto _ : state) {
    // A fresh set each iteration, so each read starts empty; its destruction is timed too.
    ZT_ParSet set;
    ZTPropertyMap info;
    if (!ReadSDIFFile(path.c_str(), set, info) || set.count != kPartials) state.SkipWithError("read failed");
  }
  Report(state, FileBytes(path));
}

void BM_WriteTextPartials(benchmark::State& state) {
  wxLogNull quiet;
  ZT_ParSet& set = SharedSet();
  const std::string path = TempPath("bench.txt");
  for (auto _ : state)
    if (!WriteTextPartialsFormat(path.c_str(), set)) state.SkipWithError("write failed");
  Report(state, FileBytes(path));
}

void BM_ReadTextPartials(benchmark::State& state) {
  wxLogNull quiet;
  const std::string path = TempPath("bench-read.txt");
  WriteTextPartialsFormat(path.c_str(), SharedSet());
  for (auto _ : state) {
    ZT_ParSet set;
    if (!ReadTextPartialsFormat(path.c_str(), set) || set.count != kPartials)
      state.SkipWithError("read failed");
  }
  Report(state, FileBytes(path));
}

} // namespace

// Wall-clock time, so that time spent waiting on file I/O counts toward the figures.
BENCHMARK(BM_WriteSdifDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteSdifDocumentPVOC)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSdifDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteTextPartials)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTextPartials)->Unit(benchmark::kMillisecond)->UseRealTime();
