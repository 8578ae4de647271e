// Drawing speed of the graph view: a document of 10,000 partials and
// 1,000,000 breakpoints drawn into an off-screen 1600 x 1000 bitmap, at full
// view and zoomed in; and one step of a mouse drag (the edit of 100,000
// selected breakpoints and the redraw over the steady layer), which has
// 25 ms; and redraws with the spectrogram under the partials, its picture
// already computed. Needs a display (run under xvfb-run by hand); not part
// of ctest.

#include "editing/Transforms.h"
#include "host/Preferences.h"
#include "model/PartialSet.h"
#include "render/PartialPainter.h"
#include "render/SpectrogramImage.h"
#include "support/BenchWav.h"
#include "ui/SpectrogramUnderlay.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/graphics.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kWidth = 1600, kHeight = 1000;
constexpr int kPartials = 10000, kPoints = 100; // 1,000,000 breakpoints
constexpr float kSpacing = 0.01f;               // seconds between breakpoints
constexpr float kDuration = 10.0f;              // seconds of the document

// Partials of 1 s each, starting anywhere in the first 9 s, at frequencies
// over the whole range with a slow vibrato and amplitudes from -90 to -6 dB.
std::unique_ptr<ZT_ParSet> MakeSet(int partials = kPartials) {
  auto set = std::make_unique<ZT_ParSet>(partials);
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> start(0.0f, kDuration - 1.0f), freq(40.0f, 20000.0f),
      db(-90.0f, -6.0f);
  for (int i = 0; i < partials; ++i) {
    auto* partial = new ZT_Par(4, kPoints);
    const float t0 = start(random), f0 = freq(random), a0 = std::pow(10.0f, db(random) / 20.0f);
    for (int k = 0; k < kPoints; ++k) {
      const float t = t0 + k * kSpacing;
      const float row[4] = {t, f0 * (1.0f + 0.01f * std::sin(6.0f * t)), a0, 0.0f};
      partial->AppendElem(row, 4);
    }
    partial->UpdateStats();
    set->AppendElem(partial);
  }
  set->minTimeSpan = kSpacing;
  set->UpdateTimeSet();
  return set;
}

const ZT_ParSet& TheSet() {
  static std::unique_ptr<ZT_ParSet> set = MakeSet();
  return *set;
}

void Draw(benchmark::State& state, float hScale, float vScale, int scrollX, int scrollY) {
  const ZT_ParSet& set = TheSet();
  wxBitmap bitmap(kWidth, kHeight, 24);
  wxMemoryDC dc(bitmap);
  ZTViewMapping m;
  m.hScale = hScale;
  m.vScale = vScale;
  m.virtualHeight = static_cast<int>(22100.0f * vScale + 0.5f);
  m.scrollX = scrollX;
  m.scrollY = scrollY;
  ZTPartialPainter painter;
  for (auto _ : state) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    painter.Paint(*gc, set, m, wxRect(0, 0, kWidth, kHeight));
    gc->Flush();
  }
  state.counters["segments"] = static_cast<double>(painter.SegmentCount());
  state.counters["dots"] = static_cast<double>(painter.DotCount());
}

// The whole document: 10 s across 1600 pixels, 0 .. 22100 Hz down 1000.
void BM_RedrawFullView(benchmark::State& state) { Draw(state, kWidth / kDuration, kHeight / 22100.0f, 0, 0); }
// Zoomed in: one second across the width at 1600 pixels per second (every
// breakpoint drawn, with dots), 4000 Hz down the height, in the middle.
void BM_RedrawZoomedIn(benchmark::State& state) {
  const float vScale = kHeight / 4000.0f;
  Draw(state, 1600.0f, vScale, 1600 * 4, static_cast<int>(22100.0f * vScale) - kHeight - 2000);
}
// One step of a transposing drag over the whole view, as the view takes
// it: 1,000 of the partials (100,000 breakpoints) selected, transposed up
// and down by turns, then the steady layer (the other 9,000 partials, drawn
// once into a bitmap when the drag starts) copied and the selected partials
// drawn over it.
void BM_DragStepTranspose(benchmark::State& state) {
  static std::unique_ptr<ZT_ParSet> set = MakeSet();
  for (int i = 0; i < 1000; ++i) set->Partial(i)->selection.insert(0u, static_cast<unsigned>(kPoints));
  set->UpdateSelectionStats();
  ZTViewMapping m;
  m.hScale = kWidth / kDuration;
  m.vScale = kHeight / 22100.0f;
  m.virtualHeight = kHeight;
  const wxRect all(0, 0, kWidth, kHeight);
  ZTPartialPainter painter;
  wxBitmap layer(kWidth, kHeight, 24);
  {
    wxMemoryDC dc(layer);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    painter.Paint(*gc, *set, m, all, ZTPartialPainter::Layer::kSteady);
  }
  wxMemoryDC layerDC(layer);
  wxBitmap bitmap(kWidth, kHeight, 24);
  wxMemoryDC dc(bitmap);
  bool up = true;
  for (auto _ : state) {
    const ZTEditResult result = EditTranspose(*set, up ? 1.01f : 1.0f / 1.01f, false);
    benchmark::DoNotOptimize(result);
    up = !up;
    dc.Blit(0, 0, kWidth, kHeight, &layerDC, 0, 0);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    painter.Paint(*gc, *set, m, all, ZTPartialPainter::Layer::kSelected);
    gc->Flush();
  }
  state.counters["selected"] = 100000;
  state.counters["segments"] = static_cast<double>(painter.SegmentCount());
}

// The same step with the whole document redrawn: what a step costs when the
// steady layer has to be drawn (the drag's first step, a step that scrolls).
void BM_DragStepTransposeFullRedraw(benchmark::State& state) {
  static std::unique_ptr<ZT_ParSet> set = MakeSet();
  for (int i = 0; i < 1000; ++i) set->Partial(i)->selection.insert(0u, static_cast<unsigned>(kPoints));
  set->UpdateSelectionStats();
  wxBitmap bitmap(kWidth, kHeight, 24);
  wxMemoryDC dc(bitmap);
  ZTViewMapping m;
  m.hScale = kWidth / kDuration;
  m.vScale = kHeight / 22100.0f;
  m.virtualHeight = kHeight;
  ZTPartialPainter painter;
  bool up = true;
  for (auto _ : state) {
    const ZTEditResult result = EditTranspose(*set, up ? 1.01f : 1.0f / 1.01f, false);
    benchmark::DoNotOptimize(result);
    up = !up;
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    painter.Paint(*gc, *set, m, wxRect(0, 0, kWidth, kHeight));
    gc->Flush();
  }
  state.counters["selected"] = 100000;
}

BENCHMARK(BM_RedrawFullView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStepTranspose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStepTransposeFullRedraw)->Unit(benchmark::kMillisecond);

// The edit of a drag step alone.
void BM_DragEditTranspose(benchmark::State& state) {
  static std::unique_ptr<ZT_ParSet> set = MakeSet();
  for (int i = 0; i < 1000; ++i) set->Partial(i)->selection.insert(0u, static_cast<unsigned>(kPoints));
  set->UpdateSelectionStats();
  bool up = true;
  for (auto _ : state) {
    const ZTEditResult result = EditTranspose(*set, up ? 1.01f : 1.0f / 1.01f, false);
    benchmark::DoNotOptimize(result);
    up = !up;
  }
}
BENCHMARK(BM_DragEditTranspose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawZoomedIn)->Unit(benchmark::kMillisecond);

// The spectrogram under the partials, its picture already computed (as the
// view keeps it): a 10 s tone of 40 harmonics of 220 Hz. The picture is the
// one the view asks for: the visible area at full view, and half a view
// more on each side and a quarter above and below when zoomed in.
std::unique_ptr<ZTUnderlayPicture> UnderlayPicture(const ZTViewMapping& view, const wxSize& client) {
  static const std::string path = WriteBenchWav("bench-underlay.wav", 44100, kDuration, [](double t) {
    double x = 0.0;
    for (int k = 1; k <= 40; ++k) x += std::sin(2.0 * M_PI * 220.0 * k * t) / (k * 2.0);
    return static_cast<float>(0.3 * x);
  });
  auto picture = std::make_unique<ZTUnderlayPicture>();
  picture->zoom = view;
  picture->zoom.scrollX = picture->zoom.scrollY = 0;
  const bool full = view.scrollX == 0 && view.scrollY == 0;
  picture->area =
      full ? wxRect(wxPoint(0, 0), client)
           : wxRect(view.scrollX - client.x / 2, view.scrollY - client.y / 4, client.x * 2, client.y * 3 / 2);
  picture->levels = ComputeSpectrogram(SpectrogramRequestForArea(picture->zoom, picture->area, path));
  return picture;
}

// A document of the size an analysis of a few seconds of music gives:
// 1,000 partials, 100,000 breakpoints.
const ZT_ParSet& AnalysisSizedSet() {
  static std::unique_ptr<ZT_ParSet> set = MakeSet(1000);
  return *set;
}

// One redraw: the white background, the picture, then the partials of set
// (if any) over it, shaded for a picture underneath as the view does.
void RedrawWithUnderlay(benchmark::State& state, const ZTViewMapping& m, const ZT_ParSet* set) {
  const wxSize client(kWidth, kHeight);
  std::unique_ptr<ZTUnderlayPicture> picture = UnderlayPicture(m, client);
  if (picture->levels.status != ZTSpectrogramStatus::kOk) {
    state.SkipWithError(picture->levels.message.c_str());
    return;
  }
  wxBitmap bitmap(kWidth, kHeight, 24);
  wxMemoryDC dc(bitmap);
  ZTPartialPainter painter;
  for (auto _ : state) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    DrawUnderlayPicture(*gc, *picture, m, client);
    if (set)
      painter.Paint(*gc, *set, m, wxRect(client), ZTPartialPainter::Layer::kAll,
                    ZTPartialPainter::Backdrop::kPicture);
    gc->Flush();
  }
  state.counters["picture_cells"] = static_cast<double>(picture->area.width) * picture->area.height;
}

ZTViewMapping FullViewMapping() {
  ZTViewMapping m;
  m.hScale = kWidth / kDuration;
  m.vScale = kHeight / 22100.0f;
  m.virtualHeight = kHeight;
  return m;
}
ZTViewMapping ZoomedInMapping() {
  ZTViewMapping m;
  m.hScale = 1600.0f;
  m.vScale = kHeight / 4000.0f;
  m.virtualHeight = static_cast<int>(22100.0f * m.vScale + 0.5f);
  m.scrollX = 1600 * 4;
  m.scrollY = m.virtualHeight - kHeight - 2000;
  return m;
}

void BM_RedrawUnderlayOnly(benchmark::State& state) { RedrawWithUnderlay(state, FullViewMapping(), nullptr); }
void BM_RedrawFullViewWithUnderlay(benchmark::State& state) {
  RedrawWithUnderlay(state, FullViewMapping(), &TheSet());
}
void BM_RedrawAnalysisWithUnderlay(benchmark::State& state) {
  RedrawWithUnderlay(state, FullViewMapping(), &AnalysisSizedSet());
}
void BM_RedrawZoomedInUnderlayOnly(benchmark::State& state) {
  RedrawWithUnderlay(state, ZoomedInMapping(), nullptr);
}
void BM_RedrawZoomedInWithUnderlay(benchmark::State& state) {
  RedrawWithUnderlay(state, ZoomedInMapping(), &TheSet());
}
// The main thread's share of a new 1600 x 1000 picture: its colours (made
// by the worker) into the drawing library's form at the first draw
// (argument 0); and all of the colouring, as after a change of the colour
// preferences (argument 1).
void BM_ColourUnderlayPicture(benchmark::State& state) {
  std::unique_ptr<ZTUnderlayPicture> picture = UnderlayPicture(FullViewMapping(), wxSize(kWidth, kHeight));
  const bool recolour = state.range(0) == 1;
  const wxImage image = UnderlayImage(picture->levels, gPrefSpectrogramColourMap, gPrefSpectrogramFloorDb,
                                      gPrefSpectrogramRangeDb);
  wxBitmap bitmap(16, 16, 24);
  wxMemoryDC dc(bitmap);
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
  for (auto _ : state) {
    if (recolour) {
      picture->colourMap = -1;
    } else {
      state.PauseTiming();
      picture->image = image.Copy();
      picture->colourMap = gPrefSpectrogramColourMap;
      picture->floorDb = gPrefSpectrogramFloorDb;
      picture->rangeDb = gPrefSpectrogramRangeDb;
      state.ResumeTiming();
    }
    ColourUnderlayPicture(*gc, *picture);
  }
}
BENCHMARK(BM_ColourUnderlayPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawUnderlayOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawFullViewWithUnderlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAnalysisWithUnderlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawZoomedInUnderlayOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawZoomedInWithUnderlay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  std::string root = "/tmp/zolta-bench-XXXXXX";
  if (!mkdtemp(root.data())) return 2;
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  int status = 0;
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return 2;
  {
    OpenConfigStore();
    SetupDefaultPrefs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
      status = 1;
    else
      benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseConfigStore();
  }
  wxEntryCleanup();
  wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
  return status;
}
