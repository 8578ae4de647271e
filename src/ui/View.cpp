/*
 * Keeps the graph's scales and its time and frequency extent, turns them into the virtual size the
 * scroller scrolls over, and paints the view. Mapping() bundles origins, scales, virtual height
 * and the scroller's scroll position, so painting, the playback marker and the cursor report all
 * convert coordinates the same way. A change of partials, limits or zoom recomputes the virtual
 * size before the scroller adjusts or a refresh repaints. A paint lays down the background or the
 * held steady-layer bitmap, then the spectrogram, the partials, the fundamental, the marker, the
 * wiper and the drag marks, in that order.
 */
#include "ui/View.h"

#include "ui/Desktop.h"
#include "model/Partial.h"
#include "model/PartialSet.h"
#include "ui/FundamentalLayer.h"
#include "ui/Scroller.h"
#include "ui/SpectrogramUnderlay.h"
#include "ui/StatusWindow.h"
#include "ui/ToolModel.h"
#include "ui/ViewDocument.h"
#include "ui/WindowState.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <wx/graphics.h>

wxBEGIN_EVENT_TABLE(ZTView, wxWindow)
  EVT_PAINT(ZTView::OnPaint)
  EVT_SIZE(ZTView::OnSize)
  EVT_MOUSE_EVENTS(ZTView::OnMouse)
  EVT_ERASE_BACKGROUND(ZTView::OnEraseBackground)
  EVT_IDLE(ZTView::OnIdle)
  EVT_TIMER(wxID_ANY, ZTView::OnIdleTimer)
wxEND_EVENT_TABLE()

ZTView::ZTView(wxWindow* parent, wxWindowID id, ZTViewDocument* document, const wxPoint& pos, const wxSize& size,
               long style)
    : document_(document), idleTimer_(this) {
  // wxAutoBufferedPaintDC in OnPaint needs wxBG_STYLE_PAINT, and the style is set before Create so
  // it applies from the start.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, style | wxCLIP_CHILDREN | wxWANTS_CHARS);
  SetBackgroundColour(*wxWHITE);
  // timeEnd_ is still 0 here, so the width is 0 until SetPartials gives an end time.
  UpdateVirtualSize();
  Refresh();
}

ZTView::~ZTView() = default;

void ZTView::UpdateScrollerParent(wxWindow* parent) { scroller_ = dynamic_cast<ZTScroller*>(parent); }

// Held below 2^28 pixels so that scroll positions and sums of them stay in
// range whatever times and frequencies a file holds.
int ZTView::VirtualWidth() const {
  // The +0.5 rounds the scaled span; a negative span clamps to 0. Example: end 3 s at 200 px/s
  // gives 600.5 before conversion; the default 22100 Hz at 0.25 px/Hz gives 5525.5.
  return std::min(std::max(PixelOf((timeEnd_ - timeOrigin_) * hScale_ + 0.5f), 0), 1 << 28);
}
int ZTView::VirtualHeight() const {
  return std::min(std::max(PixelOf((freqCeiling_ - freqFloor_) * vScale_ + 0.5f), 0), 1 << 28);
}

void ZTView::UpdateVirtualSize() { SetVirtualSize(VirtualWidth(), VirtualHeight()); }

ZTViewMapping ZTView::Mapping() const {
  ZTViewMapping m;
  m.timeOrigin = timeOrigin_;
  m.freqFloor = freqFloor_;
  m.hScale = hScale_;
  m.vScale = vScale_;
  m.virtualHeight = VirtualHeight();
  // The scroll position comes from the scroller when one is attached; otherwise the struct's own
  // scroll values stay.
  if (scroller_) scroller_->GetViewScroll(&m.scrollX, &m.scrollY);
  return m;
}

void ZTView::SetPartials(ZT_ParSet* set) {
  set_ = set;
  timeOrigin_ = 0.0f;
  // A null set or a non-finite end time leaves an empty time range.
  timeEnd_ = set && std::isfinite(set->endTime) ? set->endTime : 0.0f;
  UpdateVirtualSize();
  if (scroller_) scroller_->AdjustScrollbars(true);
  Refresh(true);
}

void ZTView::SetFreqLimits(float, float high) {
  freqFloor_ = 0.0f;
  // The low argument is ignored. Example: ceiling 22100, high 8000 leaves it; high 30000 raises it
  // and the height becomes 7500 px at 0.25.
  if (std::isfinite(high) && high > freqCeiling_) {
    freqCeiling_ = high;
    UpdateVirtualSize();
  }
}

void ZTView::UpdateTimeLimits() {
  if (!set_) return;
  timeOrigin_ = 0.0f;
  if (!std::isfinite(set_->endTime)) return;
  // The end grows at once but shrinks only below 90%: with timeEnd_ 10, an end of 9.5 keeps 10,
  // while 8.9 replaces it.
  if (set_->endTime > timeEnd_ || set_->endTime < 0.9f * timeEnd_) {
    timeEnd_ = set_->endTime;
    UpdateVirtualSize();
    if (scroller_) scroller_->AdjustScrollbars(false);
  }
}

bool ZTView::ZoomXY(float xFactor, float yFactor) {
  // No refresh here, unlike ZoomReset and ZoomToFit.
  if (!ZoomScales(hScale_, vScale_, xFactor, yFactor)) return false;
  UpdateVirtualSize();
  return true;
}

bool ZTView::ZoomReset() {
  if (hScale_ == defaultHScale_ && vScale_ == defaultVScale_) return false;
  hScale_ = defaultHScale_;
  vScale_ = defaultVScale_;
  UpdateVirtualSize();
  Refresh(true);
  return true;
}

namespace {

// The time range and highest frequency of the set's partials; partials
// with values that are not numbers (a broken file) are left out.
bool PartialsExtent(const ZT_ParSet& set, float& start, float& end, float& maxFreq) {
  bool any = false;
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par* p = set.Partial(i);
    // Null, empty or non-finite partials are skipped; the first accepted one seeds all three
    // values.
    if (!p || p->count == 0 || !std::isfinite(p->startTime) || !std::isfinite(p->endTime) || !std::isfinite(p->maxFreq)) continue;
    start = any ? std::min(start, p->startTime) : p->startTime;
    end = any ? std::max(end, p->endTime) : p->endTime;
    maxFreq = any ? std::max(maxFreq, p->maxFreq) : p->maxFreq;
    any = true;
  }
  return any;
}

} // namespace

bool ZTView::ZoomToFit(int* scrollX) {
  float start = 0.0f, end = 0.0f, maxFreq = 0.0f;
  if (!set_ || !PartialsExtent(*set_, start, end, maxFreq)) return false;
  const wxSize client = GetClientSize();
  ZTFitZoom fit;
  // FitZoom's failure, such as a view with no size, leaves scales untouched.
  if (!FitZoom(start, end, maxFreq, client.x, client.y, fit)) return false;
  hScale_ = fit.hScale;
  vScale_ = fit.vScale;
  if (scrollX) *scrollX = fit.scrollX;
  UpdateVirtualSize();
  Refresh(true);
  return true;
}

int ZTView::GetDrawStride(const ZT_ParSet* set, bool& showPoints) const {
  const int stride = DrawStride(set ? set->minTimeSpan : 0.0f, hScale_);
  // Stride 1 or less means points are drawn.
  showPoints = stride < 2;
  return stride;
}

void ZTView::OnEraseBackground(wxEraseEvent& event) {
  if (wxDC* dc = event.GetDC()) dc->Clear();
}

void ZTView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DrawContent(dc, GetUpdateRegion().GetBox());
}

void ZTView::DrawContent(wxDC& dc, const wxRect& update, bool useSteadyLayer) {
  const ZTViewMapping m = Mapping();
  // Outside a drag that keeps it, any held bitmap is dropped so it cannot be shown stale later.
  if (DragKeepsSteadyLayer()) {
    if (useSteadyLayer) UpdateSteadyLayer(m);
  } else if (steadyLayer_.IsOk()) {
    DropSteadyLayer();
  }
  // Decided after the update, since UpdateSteadyLayer may have just made the bitmap.
  const bool layered = useSteadyLayer && steadyLayer_.IsOk();
  if (layered) {
    // The steady layer's bitmap holds the background too.
    wxMemoryDC layer(steadyLayer_);
    // Clipped to the bitmap so the blit never reads past it after a size change.
    const wxRect r = update.Intersect(wxRect(steadyKey_.size));
    dc.Blit(r.x, r.y, r.width, r.height, &layer, r.x, r.y);
  } else {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
  }
  // The spectrogram goes under the partials (in the steady layer's bitmap
  // when there is one).
  ZTSpectrogramUnderlay* underlay = document_ ? document_->Underlay() : nullptr;
  // When layered the spectrogram is already in the bitmap.
  const bool drawUnderlay = !layered && underlay && underlay->Shown();
  // The fundamental goes over the partials (never into the steady layer:
  // it is drawn afresh on every paint).
  const ZTFundamentalLayer* fundamental = document_ ? document_->Fundamental() : nullptr;
  const bool drawFundamental = fundamental && fundamental->Shown();
  if (set_ || drawUnderlay || drawFundamental) {
    // One graphics context serves all three layers; if it cannot be made, none draw, but the
    // marker and marks below still do.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (gc && drawUnderlay) underlay->Paint(*gc, m, GetClientSize());
    if (gc && set_)
      painter_.Paint(*gc, *set_, m, update,
                     layered ? ZTPartialPainter::Layer::kSelected : ZTPartialPainter::Layer::kAll,
                     PartialBackdrop());
    if (gc && drawFundamental) fundamental->Paint(*gc, m, GetClientSize());
  }
  // The playback marker: a one-pixel line over the partials. Moving it
  // repaints the two columns involved (RefreshMarkerAt).
  markerDrawnTime_ = document_ ? document_->MarkerTime() : -1.0f;
  const int x = markerDrawnTime_ >= 0.0f ? MarkerX(markerDrawnTime_) : -1;
  // x is -1 when the document has no marker, so nothing is drawn.
  if (x >= 0 && x <= GetClientSize().x) {
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(x, 0, x, GetClientSize().y);
  }
  DrawWiper(dc);
  DrawDragMarks(dc);
}

ZTPartialPainter::Backdrop ZTView::PartialBackdrop() const {
  const ZTSpectrogramUnderlay* underlay = document_ ? document_->Underlay() : nullptr;
  return underlay && underlay->Shown() ? ZTPartialPainter::Backdrop::kPicture : ZTPartialPainter::Backdrop::kPlain;
}

int ZTView::MarkerX(float t) const { return Mapping().X(t); }

void ZTView::RefreshMarkerAt(float t) {
  if (t < 0.0f) return;
  const int x = MarkerX(t);
  // A 5-pixel column from x-2 to x+2 covers the one-pixel line with margin; no erase, since the
  // paint clears it.
  RefreshRect(wxRect(x - 2, 0, 5, GetClientSize().y), false);
}

void ZTView::SetMarkerTime(float t) {
  if (!document_) return;
  const float old = document_->MarkerTime();
  document_->SetMarkerTimeValue(t);
  // Both columns repaint, erasing the old line and drawing the new; a negative old time is ignored
  // by RefreshMarkerAt.
  if (t != old) {
    RefreshMarkerAt(old);
    RefreshMarkerAt(t);
  }
}

void ZTView::ClickZeroMarker() {
  if (ZTToolModel::CurrentTool != kToolTimeRegion || !document_) return;
  SetMarkerTime(0.0f);
}

void ZTView::OnSize(wxSizeEvent&) {
  wxWindow* parent = GetParent();
  if (!parent) return;
  const wxSize size = parent->GetClientSize();
  // The view fills its parent less the axis strips. Example: a parent 800×600 places it at (48,
  // 0), sized 752×568.
  SetSize(kLeftMargin, 0, std::max(0, size.x - kLeftMargin), std::max(0, size.y - kBottomMargin));
  wiperPosition_ = -1; // the resize repaints everything
}

void ZTView::ShowCursorAt(const wxPoint& client) {
  // An unchanged point does nothing, so repeated events cost no status update.
  if (client == reportedMouse_) return;
  const wxSize size = GetClientSize();
  const bool inside = client.x >= 0 && client.y >= 0 && client.x < size.x && client.y < size.y;
  const bool wasInside = reportedMouse_.x >= 0 && reportedMouse_.y >= 0 && reportedMouse_.x < size.x &&
                         reportedMouse_.y < size.y;
  if (ZTWindowState::StatusWindow()) {
    if (inside) {
      const ZTViewMapping m = Mapping();
      ZTWindowState::StatusWindow()->SetCursorLoc(m.Time(client.x), m.Frequency(client.y));
      const int partial = PartialAt(client);
      ZTWindowState::StatusWindow()->SetCursorHarmonic(
          partial >= 0 ? set_->Partial(partial)->harmonic : ZTStatusWindow::kNoPartial);
    } else if (wasInside) {
      ZTWindowState::StatusWindow()->ClearCursorLoc();
    }
  }
  reportedMouse_ = client;
}

void ZTView::UpdateCursorLocDisplay() {
  // Where the last mouse event over this view left the mouse (outside
  // after it left), unless the desktop can tell where the mouse is now.
  wxPoint client = reportedMouse_;
  if (DesktopReportsPointerPosition()) client = ScreenToClient(wxGetMousePosition());
  // Resetting the remembered point makes ShowCursorAt report even when the point has not changed.
  reportedMouse_ = wxPoint(-1, -1);
  ShowCursorAt(client);
}
