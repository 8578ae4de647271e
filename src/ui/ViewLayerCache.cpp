// ZTView: the steady layer kept during a drag. A transform drag changes
// only the partials with selected breakpoints, which the painter draws as
// its second layer; the first (every other partial) is drawn once into a
// bitmap when the drag's first step is painted, and each later step copies
// it and draws the second layer over it. The bitmap also holds the
// spectrogram under the partials when it is shown. The bitmap is made again when the
// view scrolls, zooms or changes size, when the set of steady partials or
// the drawing preferences change, and is dropped at the drag's end and by
// any full refresh other than the drag's own (a change to any partial).

#include "host/Preferences.h"
#include "model/PartialSet.h"
#include "ui/SpectrogramUnderlay.h"
#include "ui/ToolModel.h"
#include "ui/View.h"
#include "ui/ViewDocument.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <memory>

bool ZTView::SteadyLayerKey::operator==(const SteadyLayerKey& o) const {
  const ZTViewMapping& a = mapping;
  const ZTViewMapping& b = o.mapping;
  return a.timeOrigin == b.timeOrigin && a.freqFloor == b.freqFloor && a.hScale == b.hScale &&
         a.vScale == b.vScale && a.virtualHeight == b.virtualHeight && a.scrollX == b.scrollX &&
         a.scrollY == b.scrollY && size == o.size && scale == o.scale && set == o.set &&
         minTimeSpan == o.minTimeSpan && lineWidth == o.lineWidth && minAmpShading == o.minAmpShading &&
         zeroLength == o.zeroLength && zeroAmplitude == o.zeroAmplitude && steady == o.steady &&
         underlay == o.underlay && colourMap == o.colourMap && floorDb == o.floorDb && rangeDb == o.rangeDb;
}

bool ZTView::DragKeepsSteadyLayer() const {
  if (!set_ || !dataDrag_ || !dragStarted_) return false;
  switch (dragTool_) {
  case kToolFrequencyShift:
  case kToolTranspose:
  case kToolMove:
  case kToolTimeOffset:
    return true;
  case kToolTimeStretch:
    // The proportional stretch also moves the partials that follow the
    // selection.
    return !proportional_;
  default:
    return false;
  }
}

void ZTView::DropSteadyLayer() {
  steadyLayer_ = wxBitmap();
  steadyKey_ = SteadyLayerKey();
}

void ZTView::Refresh(bool eraseBackground, const wxRect* rect) {
  if (!rect && !dragEditRunning_) DropSteadyLayer();
  wxWindow::Refresh(eraseBackground, rect);
}

void ZTView::UpdateSteadyLayer(const ZTViewMapping& m) {
  SteadyLayerKey key;
  key.mapping = m;
  key.size = GetClientSize();
  key.scale = GetContentScaleFactor();
  key.set = set_;
  key.minTimeSpan = set_->minTimeSpan;
  key.lineWidth = gPrefViewLineWidth;
  key.minAmpShading = gPrefMinAmpShading;
  key.zeroLength = gPrefDrawZeroLengthPartials;
  key.zeroAmplitude = gPrefHighlightZeroAmplitudePoints;
  ZTSpectrogramUnderlay* underlay = document_ ? document_->Underlay() : nullptr;
  key.underlay = underlay && underlay->Shown() ? underlay->Stamp() : 0;
  key.colourMap = gPrefSpectrogramColourMap;
  key.floorDb = gPrefSpectrogramFloorDb;
  key.rangeDb = gPrefSpectrogramRangeDb;
  key.steady.resize(static_cast<size_t>(set_->count));
  for (int i = 0; i < set_->count; ++i) {
    const ZT_Par* p = set_->Partial(i);
    key.steady[static_cast<size_t>(i)] =
        ZTPartialPainter::LayerOf(*p) == ZTPartialPainter::Layer::kSteady ? p : nullptr;
  }
  if (steadyLayer_.IsOk() && key == steadyKey_) return;

  DropSteadyLayer();
  if (key.size.x <= 0 || key.size.y <= 0) return;
  // At the screen's own resolution, so that the copy matches drawing
  // straight into the window.
  wxBitmap bitmap;
  if (!bitmap.CreateWithDIPSize(key.size, key.scale, 24)) return;
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) return;
    if (key.underlay) underlay->Paint(*gc, m, key.size);
    painter_.Paint(*gc, *set_, m, wxRect(key.size), ZTPartialPainter::Layer::kSteady, PartialBackdrop());
  }
  steadyLayer_ = bitmap;
  steadyKey_ = std::move(key);
}
