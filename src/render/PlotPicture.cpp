#include "render/PlotPicture.h"

#include "model/PartialSet.h"
#include "render/PartialPainter.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Margins around the plot area: room for tick labels and axis titles.
constexpr int kLeftMargin = 84, kBottomMargin = 54, kTopMargin = 16, kRightMargin = 28;
constexpr int kMajorTick = 8, kMinorTick = 4;
// Minor ticks closer than this are left out; labels keep this gap.
constexpr int kMinTickGap = 3, kLabelGap = 8;
// The legend: a bar this far right of the area, this wide, and room for its
// labels; its labels at least this far apart.
constexpr int kLegendGap = 20, kLegendBar = 14, kLegendMargin = 72, kLegendLabelSpacing = 40;

// Ticks with their marks and labels. horizontal: positions run along x,
// else along y. Labels go on every k-th tick counted from a major one, k the
// smallest divisor of the ticks per major step whose labels all keep clear
// of each other: an even row of round numbers. When not even the major
// labels fit, as many of them (of all ticks, when none is major) as fit,
// each clear of the one before.
void DrawTicks(wxGraphicsContext& gc, const std::vector<ZTAxisTick>& ticks, const wxRect& area,
               bool horizontal) {
  gc.SetPen(wxPen(*wxBLACK, 1));
  const size_t n = ticks.size();
  const double minorSpacing =
      n >= 2 ? std::abs(ticks[1].position - ticks[0].position) : static_cast<double>(kMinTickGap);
  for (const ZTAxisTick& tick : ticks) {
    if (!tick.major && minorSpacing < kMinTickGap) continue;
    const int length = tick.major ? kMajorTick : kMinorTick;
    const double p = tick.position + 0.5; // the centre of the tick's pixel
    if (horizontal)
      gc.StrokeLine(p, area.GetBottom() + 1, p, area.GetBottom() + 1 + length);
    else
      gc.StrokeLine(area.x, p, area.x - length, p);
  }

  // Spans along the axis in rising order: the frequency axis is walked
  // upwards, so its coordinates are negated. Measured when first needed.
  struct Label {
    double lo = 0, hi = 0, w = 0, h = 0;
    bool measured = false;
  };
  std::vector<Label> labels(n);
  const auto along = [&](size_t i) {
    return horizontal ? ticks[i].position + 0.5 : -(ticks[i].position + 0.5);
  };
  // Whether label i keeps clear of a label ending at last.
  const auto clear = [&](size_t i, double last) {
    if (along(i) < last + kLabelGap) return false; // whatever its size
    Label& l = labels[i];
    if (!l.measured) {
      gc.GetTextExtent(ticks[i].label, &l.w, &l.h);
      const double size = horizontal ? l.w : l.h;
      l.lo = along(i) - size / 2;
      l.hi = l.lo + size;
      l.measured = true;
    }
    return l.lo >= last + kLabelGap;
  };

  size_t firstMajor = n, secondMajor = n;
  for (size_t i = 0; i < n && secondMajor == n; ++i)
    if (ticks[i].major) (firstMajor == n ? firstMajor : secondMajor) = i;
  const size_t perMajor = secondMajor < n ? secondMajor - firstMajor : firstMajor < n ? n : 1;
  std::vector<char> drawn(n, 0);
  bool even = false;
  for (size_t k = minorSpacing >= kMinTickGap ? 1 : perMajor; k <= perMajor && !even; ++k) {
    if (perMajor % k != 0) continue;
    const size_t origin = firstMajor < n ? firstMajor % k : 0;
    even = true;
    double last = -1e18;
    for (size_t i = origin; i < n && even; i += k) {
      even = clear(i, last);
      last = labels[i].hi;
    }
    if (even)
      for (size_t i = origin; i < n; i += k) drawn[i] = 1;
  }
  if (!even) {
    double last = -1e18;
    for (size_t i = 0; i < n; ++i)
      if ((ticks[i].major || firstMajor == n) && clear(i, last)) {
        drawn[i] = 1;
        last = labels[i].hi;
      }
  }

  for (size_t i = 0; i < n; ++i) {
    if (!drawn[i]) continue;
    const Label& l = labels[i];
    if (horizontal)
      gc.DrawText(ticks[i].label, l.lo, area.GetBottom() + 1 + kMajorTick + 3);
    else
      gc.DrawText(ticks[i].label, area.x - kMajorTick - 5 - l.w, -l.hi);
  }
}

// The bar's colours, top row the top of the range.
void FillLegendBar(wxImage& image, const wxRect& bar, const ZTPlotLegend& legend) {
  for (int j = 0; j < bar.height; ++j) {
    const float db = legend.floorDb + legend.rangeDb * (1.0f - (j + 0.5f) / bar.height);
    const ZTRGB c = SpectrogramColour(db, legend.floorDb, legend.rangeDb, legend.map);
    image.SetRGB(wxRect(bar.x, bar.y + j, bar.width, 1), c.r, c.g, c.b);
  }
}

// The bar's frame, its level ticks (a round step in dB, at least
// kLegendLabelSpacing pixels apart) and the unit below it.
void DrawLegendScale(wxGraphicsContext& gc, const wxRect& bar, const ZTPlotLegend& legend) {
  gc.SetPen(wxPen(*wxBLACK, 1));
  gc.DrawRectangle(bar.x - 0.5, bar.y - 0.5, bar.width + 1, bar.height + 1);
  double w = 0, h = 0;
  if (std::isfinite(legend.rangeDb) && legend.rangeDb > 0.0f && std::isfinite(legend.floorDb)) {
    const double pixelsPerDb = bar.height / static_cast<double>(legend.rangeDb);
    double step = 1.0;
    for (int k = 0; step * pixelsPerDb < kLegendLabelSpacing && k < 60; ++k)
      step *= (k % 3 == 1) ? 2.5 : 2.0; // 1, 2, 5, 10, 20, 50 ...
    const double top = static_cast<double>(legend.floorDb) + legend.rangeDb;
    for (double db = std::ceil(legend.floorDb / step) * step; db <= top + 1e-9; db += step) {
      const double y = bar.y + (top - db) * pixelsPerDb;
      gc.StrokeLine(bar.GetRight() + 1, y, bar.GetRight() + 5, y);
      const wxString label = wxString::Format("%g", db == 0.0 ? 0.0 : db);
      gc.GetTextExtent(label, &w, &h);
      gc.DrawText(label, bar.GetRight() + 8, y - h / 2);
    }
  }
  gc.GetTextExtent("dB", &w, &h);
  gc.DrawText("dB", bar.x + (bar.width - w) / 2, bar.GetBottom() + 1 + kMajorTick + 3);
}

} // namespace

bool PlotSpecUsable(const ZTPlotSpec& s) {
  if (!(s.width >= kPlotMinSide && s.width <= kPlotMaxSide && s.height >= kPlotMinSide &&
        s.height <= kPlotMaxSide && std::isfinite(s.startTime) && std::isfinite(s.endTime) &&
        s.endTime > s.startTime && std::isfinite(s.lowFrequency) && std::isfinite(s.highFrequency) &&
        s.highFrequency > s.lowFrequency))
    return false;
  const ZTViewMapping m = PlotMapping(s);
  return std::isfinite(m.hScale) && m.hScale > 0.0f && std::isfinite(m.vScale) && m.vScale > 0.0f &&
         std::isfinite(m.timeOrigin) && std::isfinite(m.freqFloor);
}

wxRect PlotArea(const ZTPlotSpec& spec) {
  const int right = kRightMargin + (spec.legend.shown ? kLegendMargin : 0);
  return wxRect(kLeftMargin, kTopMargin, std::max(1, spec.width - kLeftMargin - right),
                std::max(1, spec.height - kTopMargin - kBottomMargin));
}

ZTViewMapping PlotMapping(const ZTPlotSpec& spec) {
  const wxRect area = PlotArea(spec);
  ZTViewMapping m;
  m.timeOrigin = static_cast<float>(spec.startTime);
  m.freqFloor = static_cast<float>(spec.lowFrequency);
  m.hScale = static_cast<float>(area.width / (spec.endTime - spec.startTime));
  m.vScale = static_cast<float>(area.height / (spec.highFrequency - spec.lowFrequency));
  m.virtualHeight = area.height;
  // Virtual pixel 0 lies at the area's left and top edges.
  m.scrollX = -area.x;
  m.scrollY = -area.y;
  return m;
}

wxImage DrawPlot(const ZTPlotSpec& spec, const ZT_ParSet* set, const wxImage& underlay) {
  if (!PlotSpecUsable(spec)) return wxImage();
  const wxRect area = PlotArea(spec);
  wxImage image(spec.width, spec.height, false);
  image.SetRGB(wxRect(0, 0, spec.width, spec.height), 255, 255, 255);
  const bool underlaid =
      underlay.IsOk() && underlay.GetWidth() == area.width && underlay.GetHeight() == area.height;
  if (underlaid) image.Paste(underlay, area.x, area.y);
  const wxRect bar(area.GetRight() + 1 + kLegendGap, area.y, kLegendBar, area.height);
  if (spec.legend.shown) FillLegendBar(image, bar, spec.legend);

  wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
  if (!renderer) return wxImage();
  {
    // The context draws into image when it is destroyed.
    std::unique_ptr<wxGraphicsContext> gc(renderer->CreateContextFromImage(image));
    if (!gc) return wxImage();
    const ZTViewMapping mapping = PlotMapping(spec);
    if (set) {
      gc->Clip(area.x, area.y, area.width, area.height);
      ZTPartialPainter painter;
      painter.Paint(*gc, *set, mapping, area, ZTPartialPainter::Layer::kAll,
                    underlaid ? ZTPartialPainter::Backdrop::kPicture : ZTPartialPainter::Backdrop::kPlain);
      gc->ResetClip();
    }

    gc->SetAntialiasMode(wxANTIALIAS_NONE);
    const wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
    gc->SetFont(font, *wxBLACK);
    gc->SetPen(wxPen(*wxBLACK, 1));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    // The frame lies on the pixels just outside the area.
    gc->DrawRectangle(area.x - 0.5, area.y - 0.5, area.width + 1, area.height + 1);
    DrawTicks(*gc, TimeAxisTicks(mapping.hScale, mapping.timeOrigin, 0, area.width, area.x), area, true);
    std::vector<ZTAxisTick> frequencies =
        FrequencyAxisTicks(mapping.vScale, mapping.freqFloor, area.height, 0, area.height);
    for (ZTAxisTick& tick : frequencies) tick.position += area.y;
    DrawTicks(*gc, frequencies, area, false);
    if (spec.legend.shown) DrawLegendScale(*gc, bar, spec.legend);

    const wxString timeTitle = "Time (s)", frequencyTitle = "Frequency (Hz)";
    double w = 0, h = 0;
    gc->GetTextExtent(timeTitle, &w, &h);
    gc->DrawText(timeTitle, area.x + (area.width - w) / 2, spec.height - h - 6);
    gc->GetTextExtent(frequencyTitle, &w, &h);
    gc->DrawText(frequencyTitle, 6, area.y + (area.height + w) / 2, M_PI / 2);
  }
  return image;
}
