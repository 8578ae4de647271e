/*
 * Keeps a graph view's scroll position in hPos_ and vPos_ and mirrors it on two scroll bars the
 * scroller does not own. Scroll-bar events go through OnScroll into DoScroll, which clamps the
 * move, repaints the affected axis strip and repaints the whole view. Zooms ask the view to
 * rescale, then AdjustScrollbars recomputes each bar's range and thumb. OnSize places the view
 * beside the margins, and OnPaint draws the time axis below it and the frequency axis to its left.
 * Repeated line steps speed up, timed by file-level state shared by every scroller.
 */
#include "ui/Scroller.h"

#include "host/Clock.h"
#include "render/ViewMath.h"
#include "ui/View.h"

#include <wx/dcclient.h>

#include <algorithm>

namespace {
// Line-step acceleration state, shared by all scrollers. It holds the time of the last line step,
// the start of the current run of quick steps (0 for none), and the largest gap in ms that still
// continues a run.
std::uint64_t sLastLineStep = 0;
std::uint64_t sRunStart = 0;
std::uint64_t sTolerance = 100;
} // namespace

wxBEGIN_EVENT_TABLE(ZTScroller, wxWindow)
  EVT_ERASE_BACKGROUND(ZTScroller::OnEraseBackground)
  EVT_MOUSE_EVENTS(ZTScroller::OnMouse)
  EVT_PAINT(ZTScroller::OnPaint)
  EVT_SIZE(ZTScroller::OnSize)
wxEND_EVENT_TABLE()

ZTScroller::ZTScroller(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size,
                       wxScrollBar* horizontal, wxScrollBar* vertical)
    : hBar_(horizontal), vBar_(vertical) {
  SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  // OnPaint clears the background itself and the erase handler does nothing, so no separate erase
  // precedes each paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, wxID_ANY, pos, size, wxCLIP_CHILDREN, name);
}

// Null when no target is set or the target is not a ZTView; every caller tests for it.
ZTView* ZTScroller::View() const { return dynamic_cast<ZTView*>(view_); }

void ZTScroller::Refresh(bool eraseBackground) { wxWindow::Refresh(eraseBackground); }

void ZTScroller::GetViewScroll(int* x, int* y) const {
  if (x && hBar_) *x = hBar_->GetThumbPosition();
  if (y && vBar_) *y = vBar_->GetThumbPosition();
}

void ZTScroller::AdjustScrollbars(bool keepCentre) {
  ZTView* view = View();
  if (!view) return;
  const wxSize client = view->GetClientSize();
  // A thumb at either end stays pinned to that end of the new virtual size. In between, with
  // keepCentre, the fraction at the centre of the page is kept. Example: p 100, P 200, R 1000, new
  // V 2000, C 200: (200/1000)·2000 + 0.5 − 100 gives 300.
  auto adjust = [&](wxScrollBar* bar, int V, int C, int& stored) {
    if (!bar) return;
    const int p = bar->GetThumbPosition(), R = bar->GetRange(), P = bar->GetPageSize();
    int position;
    if (p == 0) position = 0;
    else if (p == R - P) position = V - C;
    else if (keepCentre && R > 0)
      position = static_cast<int>(((p + P * 0.5) / R) * V + 0.5 - C * 0.5);
    else position = p;
    position = std::max(0, std::min(position, V - C));
    // Content smaller than the client cannot scroll: the bar is disabled and held at 0.
    if (V < C) {
      bar->Enable(false);
      position = 0;
    } else {
      bar->Enable(true);
    }
    // Thumb and page are both the client size C; the range is the virtual size V.
    bar->SetScrollbar(position, C, V, C, true);
    stored = position;
  };
  adjust(hBar_, view->VirtualWidth(), client.x, hPos_);
  adjust(vBar_, view->VirtualHeight(), client.y, vPos_);
}

void ZTScroller::DoScroll(int dx, int dy, bool updateBars, bool noRedraw) {
  ZTView* view = View();
  if (!view || (dx == 0 && dy == 0)) return;
  // Any scroll ends fit-following (see ZoomToFit).
  fitFollowsSize_ = false;
  // Limits the position to 0..range−thumb (0 without a bar) and shrinks delta to the move actually
  // made. Example: pos 950, delta 100, maximum 1000 gives pos 1000 and delta 50.
  auto clamp = [](wxScrollBar* bar, int& pos, int& delta) {
    const int maximum = bar ? std::max(bar->GetRange() - bar->GetThumbSize(), 0) : 0;
    int next = pos + delta;
    if (next < 0) {
      next = 0;
      delta = -pos;
    } else if (next > maximum) {
      next = maximum;
      delta = next - pos;
    }
    pos = next;
  };
  clamp(hBar_, hPos_, dx);
  clamp(vBar_, vPos_, dy);
  if (updateBars) {
    if (dx != 0 && hBar_) hBar_->SetThumbPosition(hPos_);
    if (dy != 0 && vBar_) vBar_->SetThumbPosition(vPos_);
  }
  // Both moves may have clamped to zero at an edge, leaving nothing to redraw.
  if (noRedraw || (dx == 0 && dy == 0)) return;
  const wxSize size = GetClientSize();
  const int bottom = view->BottomMargin(), left = view->LeftMargin();
  // Only the axis strip for the scrolled direction is redrawn: the time band below the view for
  // horizontal moves, the frequency band left of it for vertical moves.
  if (dx != 0) RefreshRect(wxRect(0, size.y - bottom + 1, size.x, bottom - 1), true);
  if (dy != 0) RefreshRect(wxRect(0, 0, left - 1, size.y), true);
  // The view repaints in full: its drawing is fast enough, and moving its
  // pixels is not reliable on every desktop.
  view->Refresh(false);
  // Painting both at once keeps the axes and the graph moving together.
  Update();
  view->Update();
}

void ZTScroller::SetScroll(int x, int y, bool redraw) {
  if (redraw) {
    // This path clamps through DoScroll. The other path stores x and y as given, so callers must
    // pass valid positions.
    DoScroll(x - hPos_, y - vPos_, true, false);
    return;
  }
  hPos_ = x;
  vPos_ = y;
  if (hBar_) hBar_->SetThumbPosition(x);
  if (vBar_) vBar_->SetThumbPosition(y);
}

void ZTScroller::ZoomXY(float xFactor, float yFactor) {
  fitFollowsSize_ = false;
  ZTView* view = View();
  // If the view's zoom returns false, the bars and drawing are left as they are.
  if (!view || !view->ZoomXY(xFactor, yFactor)) return;
  AdjustScrollbars(true);
  Refresh(true);
  view->Refresh(false);
  view->Update();
}

void ZTScroller::ZoomReset() {
  fitFollowsSize_ = false;
  ZTView* view = View();
  if (!view || !view->ZoomReset()) return;
  AdjustScrollbars(true);
  Refresh(true);
}

bool ZTScroller::ZoomToFit(bool followSize) {
  // Cleared first, so a failed fit also ends fit-following.
  fitFollowsSize_ = false;
  ZTView* view = View();
  int x = 0;
  if (!view || !view->ZoomToFit(&x)) return false;
  fitFollowsSize_ = followSize;
  // No centre keeping here, because the scroll is set explicitly just below.
  AdjustScrollbars(false);
  // The fitted range from its left edge, and frequency 0 at the bottom.
  const wxSize client = view->GetClientSize();
  x = std::min(x, std::max(0, view->VirtualWidth() - client.x));
  SetScroll(x, std::max(0, view->VirtualHeight() - client.y), false);
  Refresh(true);
  view->Refresh(false);
  return true;
}

void ZTScroller::ResetLineSteps() {
  sLastLineStep = 0;
  sRunStart = 0;
  sTolerance = 100;
}

// A step within sTolerance ms of the last one continues a run; the first quick step only marks the
// run's start. The step then grows linearly from 24 toward s over ten seconds, and the tolerance
// grows from 100 to 300 ms over the first 2.5 s. Example: page 424, run 5000 ms: s 400, step
// 0.5·376 + 24 = 212, tolerance 300.
int ZTScroller::LineStep(std::uint64_t now, int page) {
  int d = 24;
  if (now - sLastLineStep < sTolerance) {
    if (sRunStart == 0) {
      sRunStart = now;
    } else {
      const double run = static_cast<double>(now - sRunStart);
      const int s = page - 24 > 1 ? page - 24 : 1;
      if (run > 10000) {
        d = s;
        sTolerance = 300;
      } else {
        sTolerance = run <= 2500 ? static_cast<std::uint64_t>(run / 10000 * 4 * 200) + 100 : 300;
        d = static_cast<int>(run / 10000 * (s - 24)) + 24;
      }
    }
  } else {
    // A slower step ends the run, and the next step is again 24.
    sRunStart = 0;
    sTolerance = 100;
  }
  sLastLineStep = now;
  return d;
}

void ZTScroller::OnScroll(wxScrollEvent& event) {
  const bool horizontal = event.GetOrientation() == wxHORIZONTAL;
  wxScrollBar* bar = horizontal ? hBar_ : vBar_;
  if (!bar || !View()) return;
  const int current = horizontal ? hPos_ : vPos_;
  const int page = bar->GetPageSize();
  const wxEventType type = event.GetEventType();
  int next = current;
  const bool line = type == wxEVT_SCROLL_LINEUP || type == wxEVT_SCROLL_LINEDOWN;
  const bool pageStep = type == wxEVT_SCROLL_PAGEUP || type == wxEVT_SCROLL_PAGEDOWN;
  if (line || pageStep) {
    // A page step is page−24 (at least 1), so 24 pixels of the previous page stay in view.
    const int d = line ? LineStep(GetMilliseconds(), page) : (page - 24 > 1 ? page - 24 : 1);
    const bool up = type == wxEVT_SCROLL_LINEUP || type == wxEVT_SCROLL_PAGEUP;
    // Line and page events move the thumb here; track and thumb events already carry the new
    // position.
    next = up ? std::max(current - d, 0) : std::min(current + d, std::max(bar->GetRange() - page, 0));
    if (next != current) bar->SetThumbPosition(next);
  } else {
    next = event.GetPosition();
  }
  // The bar already shows next, so DoScroll is told not to update the bars.
  if (horizontal) DoScroll(next - current, 0, false, false);
  else DoScroll(0, next - current, false, false);
}

void ZTScroller::OnEraseBackground(wxEraseEvent&) {}

void ZTScroller::OnMouse(wxMouseEvent& event) {
  ZTView* view = View();
  if (!view || !event.ButtonDown()) return;
  // A button press in the left margin while scrolled fully left goes to the view's zero marker.
  if (hBar_ && hBar_->GetThumbPosition() == 0 && event.GetX() < view->LeftMargin()) view->ClickZeroMarker();
}

void ZTScroller::OnSize(wxSizeEvent&) {
  for (wxWindow* child : GetChildren()) child->SetSize(1, 1, 1, 1, wxSIZE_AUTO);
  // The view places itself in the margins on its own size event.
  if (ZTView* view = View()) {
    const wxSize size = GetClientSize();
    view->SetSize(view->LeftMargin(), 0, std::max(0, size.x - view->LeftMargin()),
                  std::max(0, size.y - view->BottomMargin()));
  }
  AdjustScrollbars(true);
  // While following, the fit is redone for the new size, and ZoomToFit(true) keeps following on.
  if (fitFollowsSize_) ZoomToFit(true);
}

void ZTScroller::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  ZTView* view = View();
  if (!view) return;
  int sx = 0, sy = 0;
  GetViewScroll(&sx, &sy);
  const wxSize size = GetClientSize();
  const wxSize viewSize = view->GetClientSize();
  dc.SetFont(GetFont());
  dc.SetTextForeground(GetForegroundColour());
  DrawXAxis(dc, view, sx, viewSize.x, size.x, size.y, view->BottomMargin());
  DrawYAxis(dc, view, sy, viewSize.y, size.x, size.y, view->LeftMargin());
}

void ZTScroller::DrawXAxis(wxDC& dc, ZTView* view, int scrollX, int viewWidth, int width, int height,
                           int bottomMargin) {
  // Top edge of the time-axis strip below the view.
  const int y0 = height - bottomMargin;
  const int left = view->LeftMargin();
  const wxString unit = "seconds";
  const wxSize unitSize = GetTextExtent(unit);
  const std::vector<ZTAxisTick> ticks = TimeAxisTicks(view->HScale(), view->TimeOrigin(), scrollX, viewWidth, left);
  std::vector<std::pair<int, int>> spans;
  for (const ZTAxisTick& tick : ticks) {
    const int w = GetTextExtent(tick.label).x;
    spans.emplace_back(tick.position - w / 2, tick.position - w / 2 + w);
  }
  // The unit name stands clear of every tick label: it moves along the
  // axis, into the corner left of it if need be, rather than hide one.
  const int preferred = (width - left) / 2 + bottomMargin - unitSize.x / 2;
  const wxRect unitBox(PlaceAxisTitle(spans, unitSize.x, preferred, 0, width, 2), y0 + 19, unitSize.x, unitSize.y);
  for (const ZTAxisTick& tick : ticks) {
    // Major ticks are 11 pixels long, minor 5; each label is centred under its tick.
    dc.DrawLine(tick.position, y0 + 1, tick.position, y0 + (tick.major ? 11 : 5));
    const wxSize extent = GetTextExtent(tick.label);
    dc.DrawText(tick.label, tick.position - extent.x / 2, y0 + 10);
  }
  dc.DrawText(unit, unitBox.GetPosition());
  dc.DrawLine(left, y0, width, y0);
}

void ZTScroller::DrawYAxis(wxDC& dc, ZTView* view, int scrollY, int viewHeight, int width, int height,
                           int leftMargin) {
  const int bottom = view->BottomMargin();
  // Labels must not spill into the time axis strip.
  dc.SetClippingRegion(0, 0, leftMargin, height - bottom + 6);
  for (const ZTAxisTick& tick : FrequencyAxisTicks(view->VScale(), view->FreqFloor(), view->VirtualHeight(),
                                                   scrollY, viewHeight)) {
    // Ticks run left from the axis line, 12 pixels for major and 6 for minor. Labels are
    // right-aligned 9 pixels left of the tick's inner end.
    dc.DrawLine(leftMargin - 2, tick.position, leftMargin - (tick.major ? 12 : 6), tick.position);
    const wxSize extent = GetTextExtent(tick.label);
    dc.DrawText(tick.label, leftMargin - 2 - extent.x - 9, tick.position - extent.y / 2);
  }
  // The clip is removed so the axis line can reach down to the time strip.
  dc.DestroyClippingRegion();
  dc.DrawLine(leftMargin - 1, 0, leftMargin - 1, height - bottom);
  (void)width;
}
