// ZTView: the drag steps of the mouse tools, run by the idle processing
// every 25 ms while a drag holds the mouse: area and lasso selection, the
// transform drags, the breakpoint drag, scrubbing, the pencil, and the
// auto-scroll of a drag past the view's edges.

#include "editing/SelectionCommands.h"
#include "host/Preferences.h"
#include "model/PartialSet.h"
#include "synthesis/SynthModel.h"
#include "ui/CommandIds.h"
#include "ui/Modifiers.h"
#include "ui/Scroller.h"
#include "ui/ToolModel.h"
#include "ui/View.h"
#include "ui/ViewDocument.h"

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/time.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A band or lasso grows this far past the view's edges so that it takes
// everything at the edge.
constexpr int kEdgeSlack = 4;
// AddPencilPar keeps a breakpoint only if it is more than this after the last one kept.
constexpr double kMinPencilStep = 0.004; // seconds between pencil breakpoints

} // namespace

bool ZTView::PointInRegion(int x, int y, const std::vector<wxPoint>& points) {
  bool inside = false;
  const size_t n = points.size();
  if (n < 1) return false;
  // Even-odd ray cast: each edge crossed by a ray going right from (x, y) flips inside; j starting
  // at n-1 closes the outline. Example: square (0,0),(10,0),(10,10),(0,10) and point (5,5): only
  // the right edge, crossed at x 10, flips it, so inside.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = points[i].x, yi = points[i].y, xj = points[j].x, yj = points[j].y;
    // The (y < yi) != (y < yj) test ensures yi differs from yj, so the division is never by zero.
    if ((y < yi) != (y < yj) && x < xi + (xj - xi) * (y - yi) / (yj - yi)) inside = !inside;
  }
  return inside;
}

wxRect ZTView::RegionBoundingBox(const std::vector<wxPoint>& points) {
  if (points.empty()) return wxRect();
  int x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const wxPoint& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // Width is x1 - x0, not +1, so a single point gives an empty box.
  return wxRect(x0, y0, x1 - x0, y1 - y0);
}

void ZTView::CheckAutoScroll(int x, int y, int sx, int sy, int& dx, int& dy) const {
  const wxSize size = GetClientSize();
  // dx and dy are the signed distance outside: x -7 gives -7; width 500 and x 520 gives 20.
  dx = x < 0 ? x : x > size.x ? x - size.x : 0;
  dy = y < 0 ? y : y > size.y ? y - size.y : 0;
  const int maxX = std::max(VirtualWidth() - size.x, 0);
  const int maxY = std::max(VirtualHeight() - size.y, 0);
  // The scroll stays within 0 to virtual size less client size. Example: sx 10, dx -30 becomes
  // -10.
  if (sx + dx < 0) dx = -sx;
  if (sx + dx > maxX) dx = maxX - sx;
  if (sy + dy < 0) dy = -sy;
  if (sy + dy > maxY) dy = maxY - sy;
}

bool ZTView::ProcessDrag() {
  if (dragTool_ == 0 || !HasCapture()) return false;
  switch (dragTool_) {
  case kToolTimeRegion:
  case kToolRectangle:
  case kToolFrequencyRegion:
    // Called from idle so the band keeps auto-scrolling while the mouse rests outside the view.
    HandleDragSelection(mousePos_.x, mousePos_.y, false);
    break;
  case kToolScrub:
    HandleMoveWiper(mousePos_.x, mousePos_.y);
    break;
  default:
    // Other tools act only once dataDrag_ is set.
    if (dataDrag_) HandleDragData(mousePos_.x, mousePos_.y);
    break;
  }
  return true; // a drag in progress keeps the idle timer running
}

void ZTView::RectangleSelect(const wxMouseEvent& event) {
  // A press resets modifiers and the band for the new selection.
  if (event.ButtonDown() || event.ButtonDClick()) {
    selectMode_ = ZTModifiers::SelectionMode(event);
    selectWhole_ = ZTToolModel::AreaTakesWholePartials(event);
    band_ = wxRect();
    return;
  }
  if (event.Dragging()) {
    HandleDragSelection(mousePos_.x, mousePos_.y, false);
    return;
  }
  if (!event.ButtonUp()) return;
  // The first call applies the last position, the second erases the band.
  HandleDragSelection(mousePos_.x, mousePos_.y, false);
  HandleDragSelection(mousePos_.x, mousePos_.y, true);
  if (!set_) return;
  const ZTViewMapping m = Mapping();
  const wxSize size = GetClientSize();
  const int vx = mousePos_.x + m.scrollX, vy = mousePos_.y + m.scrollY;
  int x0 = anchor_.x, x1 = vx, y0 = anchor_.y, y1 = vy;
  if (dragTool_ == kToolTimeRegion) {
    // A time-region click that did not move only placed the marker; the frequency region likewise
    // needs vertical movement.
    if (mousePos_.x == downEvent_.GetPosition().x) return; // the click only placed the marker
    // The band spans the whole visible height plus slack.
    y0 = m.scrollY - kEdgeSlack;
    y1 = m.scrollY + size.y + kEdgeSlack;
  } else if (dragTool_ == kToolFrequencyRegion) {
    if (mousePos_.y == downEvent_.GetPosition().y) return;
    x0 = m.scrollX - kEdgeSlack;
    x1 = m.scrollX + size.x + kEdgeSlack;
  }
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  float tmin = x0 / hScale_ + timeOrigin_, tmax = x1 / hScale_ + timeOrigin_;
  // Virtual y grows downward, so the lower edge y1 gives fmin. Example: virtual height 5525, y1
  // 5525 gives freqFloor_.
  float fmin = (m.virtualHeight - y1) / vScale_ + freqFloor_;
  float fmax = (m.virtualHeight - y0) / vScale_ + freqFloor_;
  const float inf = std::numeric_limits<float>::infinity();
  // The unused axis becomes unbounded, so every frequency, or every time, qualifies.
  if (dragTool_ == kToolTimeRegion) fmin = -inf, fmax = inf;
  if (dragTool_ == kToolFrequencyRegion) tmin = -inf, tmax = inf;
  SelectPointsIntersecting(*set_, tmin, tmax, fmin, fmax, selectMode_, selectWhole_);
  Refresh(false);
  if (document_) document_->DoEnableDisableUI();
}

bool ZTView::HandleDragSelection(int x, int y, bool finish) {
  int sx = 0, sy = 0;
  if (scroller_) scroller_->GetViewScroll(&sx, &sy);
  int dx = 0, dy = 0;
  CheckAutoScroll(x, y, sx, sy, dx, dy);
  const wxPoint v(x + sx, y + sy);
  // Nothing moved and nothing to scroll: no repaint.
  if (v == lastDrag_ && dx == 0 && dy == 0 && !finish) return false;
  bool scrolled = false;
  if (!finish && (dx || dy)) {
    ScrollBy(dx, dy);
    scrolled = true;
    // Scroll is read back after scrolling, so the band is placed at the position actually reached.
    if (scroller_) scroller_->GetViewScroll(&sx, &sy);
  }
  const wxSize size = GetClientSize();
  // band_ is virtual; it is moved to client coordinates, inflated by 2 to cover its pen.
  wxRect old(band_.x - sx, band_.y - sy, band_.width, band_.height);
  if (!band_.IsEmpty()) RefreshRect(old.Inflate(2), false);
  if (finish) {
    band_ = wxRect();
  } else {
    wxPoint a = anchor_, b = v;
    if (dragTool_ == kToolTimeRegion) a.y = sy - kEdgeSlack, b.y = sy + size.y + kEdgeSlack;
    if (dragTool_ == kToolFrequencyRegion) a.x = sx - kEdgeSlack, b.x = sx + size.x + kEdgeSlack;
    band_ = wxRect(wxPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                   wxPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
    RefreshRect(wxRect(band_.x - sx, band_.y - sy, band_.width, band_.height).Inflate(2), false);
  }
  lastDrag_ = v;
  return scrolled;
}

void ZTView::FinishLasso() {
  if (!set_ || lassoPoints_.empty()) {
    lassoPoints_.clear();
    return;
  }
  const ZTViewMapping m = Mapping();
  std::vector<wxPoint> client;
  client.reserve(lassoPoints_.size());
  for (const wxPoint& p : lassoPoints_)
    client.emplace_back(anchor_.x - m.scrollX + p.x, anchor_.y - m.scrollY + p.y);
  const wxRect box = RegionBoundingBox(client);
  // The bounding box limits the candidates; the inside test then checks each point against the
  // outline.
  const float tmin = m.Time(box.x), tmax = m.Time(box.x + box.width);
  const float fmin = m.Frequency(box.y + box.height), fmax = m.Frequency(box.y);
  const ZTRegionTest inside = [&](float t, float f) { return PointInRegion(m.X(t), m.Y(f), client); };
  SelectPointsIntersecting(*set_, tmin, tmax, fmin, fmax, selectMode_, selectWhole_, inside);
  lassoPoints_.clear();
  Refresh(false);
  if (document_) document_->DoEnableDisableUI();
}

bool ZTView::HandleMoveWiper(int x, int y) {
  if (!PlayingThisSet()) return false;
  int sx = 0, sy = 0;
  if (scroller_) scroller_->GetViewScroll(&sx, &sy);
  int dx = 0, dy = 0;
  CheckAutoScroll(x, y, sx, sy, dx, dy);
  bool scrolled = false;
  if (dx || dy) {
    ScrollBy(dx, dy);
    scrolled = true;
    if (scroller_) scroller_->GetViewScroll(&sx, &sy);
  }
  float t = (x + sx) / hScale_ + timeOrigin_;
  // The max guards an empty or inverted range, so t ends at timeOrigin_.
  t = std::min(std::max(t, timeOrigin_), std::max(timeOrigin_, timeEnd_));
  gSynthControl->scrubTime = t;
  return scrolled;
}

bool ZTView::HandleDragData(int x, int y) {
  // The pencil makes a new partial, so it works without a set.
  if (!set_ && dragTool_ != kToolDrawPartial) return false;
  int sx = 0, sy = 0;
  if (scroller_) scroller_->GetViewScroll(&sx, &sy);
  int dx = 0, dy = 0;
  CheckAutoScroll(x, y, sx, sy, dx, dy);
  const wxPoint v(x + sx, y + sy);
  if (v == lastDrag_ && dx == 0 && dy == 0) return false;
  // Steps run from the last handled point; df flips sign as y grows downward. Example: 40 px right
  // at 200 px/s is 0.2 s; 10 px up at 0.25 px/Hz is 40 Hz.
  const float dt = (v.x - lastDrag_.x) / hScale_;
  const float df = (lastDrag_.y - v.y) / vScale_;
  bool changed = false;

  if (dragTool_ == kToolLasso) {
    if (v != lastDrag_) {
      lassoPoints_.emplace_back(v.x - anchor_.x, v.y - anchor_.y);
      changed = true;
    }
  } else if (dragTool_ == kToolDrawPartial) {
    if (v != lastDrag_ || pencilPoints_.empty()) {
      AddPencilPoint(v.x, v.y, wxGetLocalTimeMillis().GetValue());
      changed = true;
    }
  } else if (document_) {
    const bool breakpointDrag = dragTool_ == kToolSelectPartial;
    // A breakpoint drag with no valid partial does nothing.
    if (breakpointDrag && (dragPartial_ < 0 || dragPartial_ >= set_->count)) return false;
    // The undo bracket opens once, on the first step that reaches an edit.
    if (!dragStarted_) {
      if (breakpointDrag) {
        document_->RecordPartialEdit(dragPartial_, 0);
      } else {
        document_->RecordEditUndoRedo(0, dragTool_ == kToolTimeStretch && proportional_);
        stretchCollected_ = false;
      }
      dragStarted_ = true;
    }
    // The edit's own refresh keeps the steady layer.
    dragEditRunning_ = true;
    const int h = VirtualHeight();
    auto freqAt = [&](int vy) { return (h - vy) / vScale_ + freqFloor_; };
    switch (dragTool_) {
    case kToolFrequencyShift:
      changed = document_->DoShiftFreq(df, false);
      break;
    case kToolTranspose: {
      const float f0 = freqAt(lastDrag_.y), f1 = freqAt(v.y);
      // The ratio of the frequencies under the new and old y: 200 Hz to 220 Hz transposes by 1.1;
      // a non-positive frequency skips the step.
      changed = f0 > 0.0f && f1 > 0.0f && document_->DoTranspose(f1 / f0, false);
      break;
    }
    case kToolMove:
      changed = document_->DoShiftTimeFreq(dt, df, false, false);
      break;
    case kToolTimeOffset:
      changed = document_->DoShiftTime(dt, false, false);
      break;
    case kToolTimeStretch: {
      const float s = set_->selStartTime;
      const float tl = lastDrag_.x / hScale_ + timeOrigin_;
      const float tn = v.x / hScale_ + timeOrigin_;
      const float span = std::fabs(tl - s);
      // The distance from the selection start grows from span to span + (tn - tl). Example: start
      // 1, tl 3, tn 3.5 gives 2.5/2 = 1.25; a factor of 0 or below is skipped.
      const float factor = span > 0.0f ? (tn - tl + span) / span : 0.0f;
      if (factor > 0.0f)
        changed =
            document_->DoScaleTime(factor, false, proportional_, false, stretchCollected_, stretchFollowers_);
      break;
    }
    case kToolSelectPartial: {
      ZT_Par* p = set_->Partial(dragPartial_);
      if (dragBreakpoint_ >= 0 && dragBreakpoint_ < p->count) {
        // The set is locked while the breakpoint row changes.
        StParSetLock lock(*set_);
        float* row = p->Elem(dragBreakpoint_);
        row[0] += dt;
        row[1] += df;
        // The frequency bounds only widen during the drag.
        p->maxFreq = std::max(p->maxFreq, row[1]);
        p->minFreq = std::min(p->minFreq, row[1]);
        changed = true;
        Refresh(false);
      }
      break;
    }
    default:
      break;
    }
    dragEditRunning_ = false;
    // An unchanged step still advances lastDrag_, so it is not applied again, but it skips the
    // scroll.
    if (!changed) {
      lastDrag_ = v;
      return false;
    }
  }
  bool scrolled = false;
  if (dx || dy) {
    ScrollBy(dx, dy);
    scrolled = true;
  }
  if (changed) {
    // The flag makes this refresh keep the steady layer as well.
    dragEditRunning_ = true;
    Refresh(false);
    dragEditRunning_ = false;
  }
  lastDrag_ = v;
  return scrolled;
}

void ZTView::AddPencilPoint(double vx, double vy, long long nowMs) {
  if (pencilPoints_.empty()) {
    pencilPoints_.push_back({vx, vy, 0.0});
    pencilTime_ = nowMs;
    pencilDirection_ = 0;
    return;
  }
  const pencilDataT p = pencilPoints_.back();
  // Smoothing moves each point a fifth of the way to the pointer: previous x 100, pointer 150
  // gives 110.
  const double x = 0.8 * p.x + 0.2 * vx;
  const double y = 0.8 * p.y + 0.2 * vy;
  // The first rightward or leftward move fixes the direction; later points against it are dropped.
  if (pencilDirection_ == 0 && x > p.x) pencilDirection_ = 1;
  if (pencilDirection_ == 1 && !(x > p.x)) return;
  if (pencilDirection_ == -1 && !(x < p.x)) return;
  if (x < p.x) pencilDirection_ = -1;
  // The time since the last point is held between 10 and 400 ms.
  const double elapsed = std::min(400.0, std::max(10.0, double(std::llabs(pencilTime_ - nowMs))));
  // Faster strokes are louder: 20 px in 100 ms gives 20 - 60 = -40 dB, capped at -10 dB.
  const double level = std::min(-10.0, std::fabs(p.x - x) * 100.0 / elapsed - 60.0);
  pencilTime_ = nowMs;
  // The second point seeds the running level before it is averaged.
  if (pencilPoints_.size() == 1) pencilLevel_ = level;
  pencilLevel_ = 0.95 * pencilLevel_ + 0.05 * level;
  wxLogMessage("Amp db: %f", pencilLevel_);
  // Stored linear: -40 dB gives 0.01.
  pencilPoints_.push_back({x, y, std::pow(10.0, pencilLevel_ / 20.0)});
}

void ZTView::AddPencilPar() {
  if (!document_ || pencilPoints_.size() < 2) return;
  auto* partial = new ZT_Par(3, static_cast<int>(pencilPoints_.size()));
  const int h = VirtualHeight();
  auto append = [&](const pencilDataT& pt) {
    const float t = static_cast<float>(std::trunc(pt.x + 0.5) / hScale_ + timeOrigin_);
    // Pixels round to the nearest whole one before becoming time and frequency, with frequency
    // flipped from the bottom.
    const float f = static_cast<float>((h - std::trunc(pt.y + 0.5)) / vScale_ + freqFloor_);
    // Times must rise by more than the minimum step, so a slow stroke drops crowded points.
    if (partial->count == 0 || t > partial->Elem(partial->count - 1)[0] + kMinPencilStep) {
      const float row[3] = {t, f, static_cast<float>(pt.amplitude)};
      partial->AppendElem(row, 3);
    }
  };
  // A leftward stroke is appended back to front so times ascend.
  if (pencilDirection_ >= 0)
    for (const pencilDataT& pt : pencilPoints_) append(pt);
  else
    for (auto it = pencilPoints_.rbegin(); it != pencilPoints_.rend(); ++it) append(*it);
  if (partial->count < 1) {
    delete partial;
    return;
  }
  // Zero amplitude at both ends lets the partial fade in and out.
  partial->Elem(0)[2] = 0.0f;
  partial->Elem(partial->count - 1)[2] = 0.0f;
  partial->UpdateStats();
  document_->AddPartial(partial);
}

void ZTView::DrawDragMarks(wxDC& dc) {
  int sx = 0, sy = 0;
  if (scroller_) scroller_->GetViewScroll(&sx, &sy);
  // The band shows only while a drag tool holds the mouse.
  if (!band_.IsEmpty() && dragTool_ != 0) {
    wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    // Alpha 96 keeps the partials visible under the fill.
    fill.Set(fill.Red(), fill.Green(), fill.Blue(), 96);
    dc.SetPen(wxPen(wxColour(96, 32, 32), 1));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(band_.x - sx, band_.y - sy, band_.width, band_.height);
  }
  if (dragTool_ == kToolLasso && lassoPoints_.size() >= 2) {
    dc.SetPen(wxPen(wxColour(64, 64, 64), 2));
    for (size_t i = 1; i < lassoPoints_.size(); ++i)
      dc.DrawLine(anchor_.x - sx + lassoPoints_[i - 1].x, anchor_.y - sy + lassoPoints_[i - 1].y,
                  anchor_.x - sx + lassoPoints_[i].x, anchor_.y - sy + lassoPoints_[i].y);
  }
  if (dragTool_ == kToolDrawPartial && pencilPoints_.size() >= 2) {
    auto prev = pencilPoints_.begin();
    for (auto it = std::next(prev); it != pencilPoints_.end(); prev = it++) {
      // Each segment's grey shows the amplitude of its end point.
      const int g = AmplitudeGrey(it->amplitude, gPrefMinAmpShading);
      dc.SetPen(wxPen(wxColour(g, g, g), 3));
      dc.DrawLine(int(prev->x) - sx, int(prev->y) - sy, int(it->x) - sx, int(it->y) - sy);
    }
  }
}
