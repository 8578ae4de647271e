// Pictures drawn without a display, as zolta-cli plot draws them: 1600 x
// 1000 pixels of a 60 s document of 100 partials (a million breakpoints)
// over the whole file and 0 .. 22050 Hz. BM_PlotPicture/underlay:0 draws
// partials and axes on white, underlay:1 also places a spectrogram picture
// computed beforehand (the redraw); BM_SpectrogramColours times turning the
// spectrogram's levels into that picture; BM_PlotFirstPicture does it all
// from the sound file (spectrogram, colours, partials, axes). One thread.

#include "render/PlotPicture.h"
#include "render/SpectrogramImage.h"
#include "support/BenchSets.h"
#include "support/VibratoTone.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

const ZT_ParSet& Partials() {
  static const std::unique_ptr<ZT_ParSet> set = Chorus(100, kSeconds, 4);
  return *set;
}

ZTPlotSpec Spec() {
  ZTPlotSpec spec;
  spec.width = 1600;
  spec.height = 1000;
  spec.startTime = 0.0;
  spec.endTime = kSeconds;
  spec.lowFrequency = 0.0;
  spec.highFrequency = kRate / 2.0;
  return spec;
}

ZTSpectrogram Levels() {
  const ZTPlotSpec spec = Spec();
  return ComputeSpectrogram(SpectrogramRequestForArea(PlotMapping(spec), PlotArea(spec), VibratoTone()));
}

void BM_PlotPicture(benchmark::State& state) {
  const ZTPlotSpec spec = Spec();
  const wxImage underlay =
      state.range(0) ? SpectrogramImage(Levels(), -100.0f, 90.0f, ZTColourMap::kViridis) : wxImage();
  const ZT_ParSet& set = Partials();
  for (auto _ : state) {
    const wxImage picture = DrawPlot(spec, &set, underlay);
    if (!picture.IsOk()) state.SkipWithError("no picture");
    benchmark::DoNotOptimize(picture.GetData());
  }
}
BENCHMARK(BM_PlotPicture)->ArgName("underlay")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_SpectrogramColours(benchmark::State& state) {
  const ZTSpectrogram levels = Levels();
  for (auto _ : state) {
    const wxImage image = SpectrogramImage(levels, -100.0f, 90.0f, ZTColourMap::kViridis);
    benchmark::DoNotOptimize(image.GetData());
  }
}
BENCHMARK(BM_SpectrogramColours)->Unit(benchmark::kMillisecond);

void BM_PlotFirstPicture(benchmark::State& state) {
  const ZTPlotSpec spec = Spec();
  const ZT_ParSet& set = Partials();
  VibratoTone();
  for (auto _ : state) {
    const wxImage underlay = SpectrogramImage(Levels(), -100.0f, 90.0f, ZTColourMap::kViridis);
    const wxImage picture = DrawPlot(spec, &set, underlay);
    if (!picture.IsOk()) state.SkipWithError("no picture");
    benchmark::DoNotOptimize(picture.GetData());
  }
}
BENCHMARK(BM_PlotFirstPicture)->Unit(benchmark::kMillisecond);

} // namespace
