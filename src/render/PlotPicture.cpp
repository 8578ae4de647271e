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

bool SpecUsable(const ZTPlotSpec& s) {
  return s.width >= kPlotMinSide && s.width <= kPlotMaxSide && s.height >= kPlotMinSide &&
         s.height <= kPlotMaxSide && std::isfinite(s.startTime) && std::isfinite(s.endTime) &&
         s.endTime > s.startTime && std::isfinite(s.lowFrequency) && std::isfinite(s.highFrequency) &&
         s.highFrequency > s.lowFrequency;
}

// Ticks with their marks, and the labels that fit without touching the
// previous one. horizontal: positions run along x, else along y.
void DrawTicks(wxGraphicsContext& gc, const std::vector<ZTAxisTick>& ticks, const wxRect& area,
               bool horizontal) {
  const wxColour ink(0, 0, 0);
  gc.SetPen(wxPen(ink, 1));
  const double minorSpacing =
      ticks.size() >= 2 ? std::abs(ticks[1].position - ticks[0].position) : static_cast<double>(kMinTickGap);
  double lastEnd = -1e9; // far edge of the last label drawn, along the axis
  for (const ZTAxisTick& tick : ticks) {
    if (!tick.major && minorSpacing < kMinTickGap) continue;
    const int length = tick.major ? kMajorTick : kMinorTick;
    const double p = tick.position + 0.5; // the centre of the tick's pixel
    if (horizontal) {
      const double y = area.GetBottom() + 1;
      gc.StrokeLine(p, y, p, y + length);
    } else {
      const double x = area.x;
      gc.StrokeLine(x, p, x - length, p);
    }
    if (!tick.major) continue;
    double w = 0, h = 0;
    gc.GetTextExtent(tick.label, &w, &h);
    // Along the axis the label is centred on its tick.
    const double from = horizontal ? p - w / 2 : p - h / 2;
    const double along = horizontal ? w : h;
    const double direction = horizontal ? 1.0 : -1.0; // frequency labels are walked upwards
    const double nearEdge = direction > 0 ? from : -(from + along);
    if (nearEdge < lastEnd + kLabelGap) continue;
    lastEnd = nearEdge + along;
    if (horizontal)
      gc.DrawText(tick.label, from, area.GetBottom() + 1 + kMajorTick + 3);
    else
      gc.DrawText(tick.label, area.x - kMajorTick - 5 - w, from);
  }
}

} // namespace

wxRect PlotArea(int width, int height) {
  return wxRect(kLeftMargin, kTopMargin, std::max(1, width - kLeftMargin - kRightMargin),
                std::max(1, height - kTopMargin - kBottomMargin));
}

ZTViewMapping PlotMapping(const ZTPlotSpec& spec) {
  const wxRect area = PlotArea(spec.width, spec.height);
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
  if (!SpecUsable(spec)) return wxImage();
  const wxRect area = PlotArea(spec.width, spec.height);
  wxImage image(spec.width, spec.height, false);
  image.SetRGB(wxRect(0, 0, spec.width, spec.height), 255, 255, 255);
  if (underlay.IsOk() && underlay.GetWidth() == area.width && underlay.GetHeight() == area.height)
    image.Paste(underlay, area.x, area.y);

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
      painter.Paint(*gc, *set, mapping, area);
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

    const wxString timeTitle = "Time (s)", frequencyTitle = "Frequency (Hz)";
    double w = 0, h = 0;
    gc->GetTextExtent(timeTitle, &w, &h);
    gc->DrawText(timeTitle, area.x + (area.width - w) / 2, spec.height - h - 6);
    gc->GetTextExtent(frequencyTitle, &w, &h);
    gc->DrawText(frequencyTitle, 6, area.y + (area.height + w) / 2, M_PI / 2);
  }
  return image;
}
