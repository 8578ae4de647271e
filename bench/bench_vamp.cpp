// The Vamp plugin against zolta-cli analyze's run: 60 s of a harmonic tone
// (support/VibratoTone.h) at the default settings, once through
// RunSinusoidalAnalysis on the file (what zolta-cli analyze runs before it
// writes) and once through the built plugin as a host runs it: loaded and
// initialised once, then for each sound reset(), the file read with
// libsndfile in blocks, each handed to process(), and
// getRemainingFeatures() with every breakpoint as a feature. Block sizes
// 512 and 4096 (the plugin's preferred one). Times are wall-clock (the
// analysis makes its spectra on a second thread); x_realtime is seconds of
// sound per second of work.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "support/VibratoTone.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <vamp-hostsdk/PluginLoader.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kSeconds = 60.0;

void SetRealtime(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AnalyzeFile(benchmark::State& state) {
  const std::string& path = VibratoTone();
  ZTPropertyMap params;
  params[zt_analysis_keys::kFrequencyResolution] = wxVariant(40.0);
  params[zt_analysis_keys::kAnalysisChannel] = wxVariant(1L);
  size_t breakpoints = 0;
  for (auto _ : state) {
    wxLogNull quiet;
    ZTPropertyMap info;
    ZTAnalysisOutput out;
    if (!RunSinusoidalAnalysis(path, params, info, out)) state.SkipWithError("analysis failed");
    breakpoints = 0;
    for (int p = 0; out.set && p < out.set->count; ++p) breakpoints += size_t(out.set->Partial(p)->count);
  }
  state.counters["breakpoints"] = double(breakpoints);
  SetRealtime(state);
}

void BM_VampPlugin(benchmark::State& state) {
  const std::string& path = VibratoTone();
  setenv("VAMP_PATH", ZOLTA_VAMP_DIR, 1);
  const size_t block = size_t(state.range(0));
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // Loaded and initialised once, as a host does for a run; each iteration
  // is one sound from reset() to the last feature.
  std::unique_ptr<Vamp::Plugin> plugin(Vamp::HostExt::PluginLoader::getInstance()->loadPlugin(
      "zolta-vamp:zolta-partials", float(info.samplerate), 0));
  if (!file || !plugin || !plugin->initialise(size_t(info.channels), block, block)) {
    state.SkipWithError("cannot run the plugin");
    if (file) sf_close(file);
    return;
  }
  std::vector<float> interleaved(block * size_t(info.channels));
  std::vector<std::vector<float>> channels(size_t(info.channels), std::vector<float>(block));
  std::vector<const float*> pointers;
  for (auto& c : channels) pointers.push_back(c.data());
  size_t breakpoints = 0;
  for (auto _ : state) {
    plugin->reset();
    sf_seek(file, 0, SEEK_SET);
    for (long start = 0;; start += long(block)) {
      const sf_count_t got = sf_readf_float(file, interleaved.data(), sf_count_t(block));
      if (got <= 0) break;
      for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < block; ++i)
          channels[c][i] = i < size_t(got) ? interleaved[i * channels.size() + c] : 0.0f;
      plugin->process(pointers.data(), Vamp::RealTime::frame2RealTime(start, unsigned(info.samplerate)));
    }
    const Vamp::Plugin::FeatureSet features = plugin->getRemainingFeatures();
    const auto partials = features.find(0);
    breakpoints = partials == features.end() ? 0 : partials->second.size();
  }
  sf_close(file);
  state.counters["breakpoints"] = double(breakpoints);
  SetRealtime(state);
}

BENCHMARK(BM_AnalyzeFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_VampPlugin)
    ->ArgName("block")
    ->Arg(512)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace
