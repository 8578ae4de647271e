// ZTView: the mouse events of the tools. A button down starts a drag
// (capturing the mouse), motion only records the position, and the view's
// idle processing carries the drag (ViewDragTools.cpp); a button up ends
// it, closing the undo step of a drag that changed partials.

#include "model/PartialSet.h"
#include "synthesis/SynthModel.h"
#include "ui/CommandIds.h"
#include "ui/Modifiers.h"
#include "ui/Scroller.h"
#include "ui/StatusWindow.h"
#include "ui/ToolModel.h"
#include "ui/View.h"
#include "ui/ViewDocument.h"
#include "ui/WindowState.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/time.h>

#include <algorithm>
#include <cmath>

namespace {

// The hit radius in pixels, used both around a breakpoint and beside a segment; HitTest also turns
// it into a frequency tolerance by dividing by vScale_.
constexpr int kHitPixels = 4;

// Distance from (px, py) to the line through (ax, ay) and (bx, by).
double LineDistance(double px, double py, double ax, double ay, double bx, double by) {
  // The cross product over the length gives the perpendicular distance to the infinite line, not
  // the segment; for a=(0,0), b=(10,0), p=(5,3) this is |0*5 - 10*3| / 10 = 3.
  const double dx = bx - ax, dy = by - ay;
  const double len = std::hypot(dx, dy);
  // With both ends on one point there is no line, so the distance to that point is used and the
  // division by zero is avoided.
  if (len == 0.0) return std::hypot(px - ax, py - ay);
  return std::fabs(dy * (px - ax) - dx * (py - ay)) / len;
}

// These tools only move breakpoints that are already selected, so a button down with them starts a
// drag only when the set has a selection.
bool IsTransformTool(int tool) {
  return tool == kToolFrequencyShift || tool == kToolTranspose || tool == kToolMove ||
         tool == kToolTimeOffset || tool == kToolTimeStretch;
}

} // namespace

void ZTView::OnMouse(wxMouseEvent& event) {
  // While the mouse is captured, leaving the window is ignored so that the drag goes on; otherwise
  // the cursor readout is cleared and (-1, -1) marks that no position is reported.
  if (event.Leaving() && !HasCapture()) {
    if (ZTWindowState::StatusWindow()) ZTWindowState::StatusWindow()->ClearCursorLoc();
    reportedMouse_ = wxPoint(-1, -1);
    return;
  }
  // A notch of rotation 120 with delta 120 gives step -48 pixels; max(1, ...) guards a zero delta.
  // The wheel returns before mousePos_ is updated and without Skip.
  if (event.GetEventType() == wxEVT_MOUSEWHEEL && scroller_) {
    // Wheel scrolls in frequency; with Shift (or a horizontal wheel) in time.
    const int step = -event.GetWheelRotation() * 48 / std::max(1, event.GetWheelDelta());
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
      scroller_->DoScroll(-step, 0, true, false);
    else if (event.ShiftDown())
      scroller_->DoScroll(step, 0, true, false);
    else
      scroller_->DoScroll(0, step, true, false);
    ShowCursorAt(event.GetPosition());
    return;
  }
  // The position is recorded on every event, so that the idle processing reads the latest one.
  mousePos_ = event.GetPosition();
  if (event.Dragging()) {
    // The display follows the pointer: it scrolls by the motion since the previous event, which
    // prevMousePos_ holds.
    if (ZTToolModel::CurrentTool == kToolMoveDisplay && dragTool_ == kToolMoveDisplay && HasCapture()) {
      ScrollBy(prevMousePos_.x - mousePos_.x, prevMousePos_.y - mousePos_.y);
    } else if (ZTToolModel::CurrentTool == kToolScrub && dragTool_ == kToolScrub) {
      if (ZTModifiers::OptionDown(event)) SetScrubPitch(mousePos_.y);
      HandleMoveWiper(mousePos_.x, mousePos_.y);
    } else if (dragTool_ != 0) {
      // The idle processing carries the drag; make sure it runs soon.
      wxWakeUpIdle();
    }
  } else if (event.ButtonUp()) {
    MouseButtonUp(event);
  } else if (event.ButtonDown() || event.ButtonDClick()) {
    SetFocus();
    MouseButtonDown(event);
  }
  // Updated after handling, so the next Dragging event measures its motion from this one.
  prevMousePos_ = mousePos_;
  ShowCursorAt(event.GetPosition());
  event.Skip();
}

void ZTView::ScrollBy(int dx, int dy) {
  // A zero motion does not call the scroller.
  if (scroller_ && (dx || dy)) scroller_->DoScroll(dx, dy, true, false);
}

void ZTView::SetScrubPitch(int y) {
  // The pitch is saved only once per scrub (a negative value means nothing is saved), so that the
  // button up can restore it.
  if (!PlayingThisSet()) return;
  if (pitchBeforeScrub_ < 0.0f) pitchBeforeScrub_ = gSynthControl->pitchRatio;
  const double h = std::max(1, GetClientSize().y);
  // The exponent runs from +2 at the top (y=0) to -2 at the bottom, so the ratio runs from 4 to
  // 0.25; with h=400 and y=100 it is 300/400*4-2 = 1, giving a ratio of 2, and mid-height gives 1.
  gSynthControl->pitchRatio = static_cast<float>(std::pow(2.0, (h - y) / h * 4.0 - 2.0));
}

void ZTView::MouseButtonDown(const wxMouseEvent& event) {
  downEvent_ = event;
  const ZTViewMapping m = Mapping();
  // v is in virtual coordinates (client plus scroll), so the anchor stays put when the view
  // scrolls during the drag.
  const wxPoint v(mousePos_.x + m.scrollX, mousePos_.y + m.scrollY);
  anchor_ = lastDrag_ = v;
  // The drag counts as started only once the idle processing has taken a step; until then a button
  // up records no undo.
  dragStarted_ = false;
  const int tool = ZTToolModel::CurrentTool;
  // Only tools that call capture set dragTool_, and MouseButtonUp finishes a drag only when
  // dragTool_ matches the current tool.
  auto capture = [&] {
    dragTool_ = tool;
    if (!HasCapture()) CaptureMouse();
  };
  switch (tool) {
  case kToolSelectPartial:
    capture();
    ClickTestSelect(event, v.x, v.y, m.Time(mousePos_.x), m.Frequency(mousePos_.y));
    // This is a full refresh, which also drops the steady layer.
    Refresh(false);
    break;
  case kToolTimeRegion:
    capture();
    // Anchoring y at 0 makes the band span the view's full height; the frequency region sets x to
    // 0 in the same way.
    anchor_.y = 0;
    SetMarkerTime(std::max(0.0f, m.Time(mousePos_.x)));
    RectangleSelect(event);
    break;
  case kToolRectangle:
    capture();
    RectangleSelect(event);
    break;
  case kToolFrequencyRegion:
    capture();
    anchor_.x = 0;
    RectangleSelect(event);
    break;
  case kToolLasso:
    capture();
    dataDrag_ = true;
    lassoPoints_.assign(1, wxPoint(0, 0));
    // The selection mode and whole-partial choice are taken from the modifiers at the press and
    // kept for the whole lasso.
    selectMode_ = ZTModifiers::SelectionMode(event);
    selectWhole_ = ZTToolModel::AreaTakesWholePartials(event);
    break;
  case kToolScrub:
    capture();
    if (ZTModifiers::OptionDown(event)) SetScrubPitch(mousePos_.y);
    HandleMoveWiper(mousePos_.x, mousePos_.y);
    break;
  case kToolMoveDisplay:
    capture();
    break;
  case kToolDrawPartial:
    capture();
    dataDrag_ = true;
    pencilPoints_.clear();
    pencilDirection_ = 0;
    AddPencilPoint(v.x, v.y, wxGetLocalTimeMillis().GetValue());
    break;
  default:
    // Without a selection, a transform tool neither captures the mouse nor sets dragTool_, so
    // nothing happens until the button goes up.
    if (IsTransformTool(tool) && set_ && set_->hasSelection) {
      capture();
      dataDrag_ = true;
      // Proportional stretch is fixed at the press by Option; the followers are collected again
      // for each drag.
      proportional_ = tool == kToolTimeStretch && ZTModifiers::OptionDown(event);
      stretchCollected_ = false;
      stretchFollowers_.clear();
    }
    break;
  }
  // The idle processing runs at once, and its timer starts if it reports work in progress.
  RunIdle();
}

void ZTView::MouseButtonUp(const wxMouseEvent& event) {
  if (gSynthControl) {
    // A negative scrub time ends scrubbing, and the saved pitch is restored whatever tool is
    // current.
    gSynthControl->scrubTime = -1.0f;
    if (pitchBeforeScrub_ >= 0.0f) gSynthControl->pitchRatio = pitchBeforeScrub_;
  }
  pitchBeforeScrub_ = -1.0f;
  const int tool = ZTToolModel::CurrentTool;
  if (HasCapture()) ReleaseMouse();
  // If the tool changed during the drag, the finishing step is skipped, but the reset below still
  // runs.
  if (tool == dragTool_) {
    // The last position counts: a drag ends where the button went up.
    if (dataDrag_ && dragTool_ != kToolLasso && dragTool_ != kToolDrawPartial)
      HandleDragData(mousePos_.x, mousePos_.y);
    switch (tool) {
    case kToolSelectPartial:
      FinishBreakpointDrag();
      break;
    case kToolFrequencyShift:
    case kToolTranspose:
    case kToolMove:
    case kToolTimeOffset:
    case kToolTimeStretch:
      // A click without motion (dragStarted_ false) changes nothing and records no undo step.
      if (dragStarted_ && document_) {
        if (tool == kToolMove) document_->DoShiftTimeFreq(0.0f, 0.0f, true, false);
        if (tool == kToolTimeOffset) document_->DoShiftTime(0.0f, true, false);
        if (tool == kToolTimeStretch) {
          document_->DoScaleTime(1.0f, true, proportional_, false, stretchCollected_, stretchFollowers_);
          stretchFollowers_.clear();
        }
        if (scroller_) scroller_->AdjustScrollbars(false);
        // Proportional stretch is recorded with its flag set, since it also moves the partials
        // that follow the selection.
        document_->RecordEditUndoRedo(1, tool == kToolTimeStretch && proportional_);
      }
      break;
    case kToolTimeRegion:
    case kToolRectangle:
    case kToolFrequencyRegion:
      RectangleSelect(event);
      break;
    case kToolLasso:
      HandleDragData(mousePos_.x, mousePos_.y);
      FinishLasso();
      break;
    case kToolDrawPartial:
      HandleDragData(mousePos_.x, mousePos_.y);
      AddPencilPar();
      pencilPoints_.clear();
      pencilDirection_ = 0;
      Refresh(false);
      break;
    default:
      break;
    }
  }
  // The drag state is reset on every button up, and dropping the steady layer ends its caching
  // with the drag.
  dragStarted_ = false;
  dataDrag_ = false;
  dragTool_ = 0;
  dragPartial_ = dragBreakpoint_ = -1;
  band_ = wxRect();
  DropSteadyLayer();
  if (document_) document_->DoEnableDisableUI();
}

void ZTView::FinishBreakpointDrag() {
  // The drag must have started and must still name a valid partial and breakpoint; otherwise
  // nothing is reordered or recorded.
  if (!set_ || dragPartial_ < 0 || dragPartial_ >= set_->count || !dragStarted_) return;
  ZT_Par* p = set_->Partial(dragPartial_);
  const int i = dragBreakpoint_;
  if (i < 0 || i >= p->count) return;
  {
    StParSetLock lock(*set_);
    const float t = p->Elem(i)[0];
    // Where the breakpoint belongs: before the first other breakpoint whose
    // time is not less than its own.
    int dest = 0;
    while (dest < p->count && (dest == i || p->Elem(dest)[0] < t)) ++dest;
    const int target = dest > i ? dest - 1 : dest;
    if (target != i) {
      // The row is copied out first, since RemoveElems drops it from the partial before it is
      // inserted again.
      std::vector<float> row(p->Elem(i), p->Elem(i) + p->dataTypeCount);
      const bool selected = p->selection.contains(static_cast<unsigned>(i));
      p->RemoveElems(i, 1);
      p->AddElem(row.data(), p->dataTypeCount, target);
      // If the dragged point was selected, it becomes the only selected breakpoint, at its new
      // index.
      if (selected) {
        p->selection.clear();
        p->selection.insert(static_cast<unsigned>(target));
      }
    }
    p->UpdateStats();
  }
  // The set-level updates and the undo record follow the release of the lock.
  set_->UpdateTimeSet();
  set_->UpdateSelectionStats();
  if (document_) {
    document_->RecordPartialEdit(dragPartial_, 1);
    document_->SetDirty(true);
  }
  UpdateTimeLimits();
  Refresh(false);
}

int ZTView::HitTest(int vx, int vy, float t, float f, int* point, bool* onPoint) const {
  *point = -1;
  *onPoint = false;
  // At least three values per breakpoint are needed: time, frequency and amplitude.
  if (!set_ || set_->count < 1 || set_->Partial(0)->dataTypeCount < 3) return -1;
  const ZTViewMapping m = Mapping();
  bool showPoints = false;
  const int stride = GetDrawStride(set_, showPoints);
  const float tol = kHitPixels / vScale_;
  auto vxOf = [&](const float* row) { return double(m.X(row[0]) + m.scrollX); };
  auto vyOf = [&](const float* row) { return double(m.Y(row[1]) + m.scrollY); };

  int hitPartial = -1, hitPoint = -1;
  bool pointHit = false;
  // The partials whose time span covers t, by the time index when it has
  // the slot, else all of them.
  std::vector<int> candidates;
  // For example, t=1.25 with 8 slots per second gives slot 10; a negative time gives slot 0.
  const long slot = std::max(0L, static_cast<long>(std::floor(double(t) * set_->slotsPerSecond)));
  if (slot < static_cast<long>(set_->timeIndex.size()))
    candidates = set_->timeIndex[static_cast<size_t>(slot)];
  for (int idx : candidates) {
    if (idx < 0 || idx >= set_->count) continue;
    const ZT_Par* p = set_->Partial(idx);
    // Only what is drawn at this density can be hit.
    if (!ZTPartialPainter::DrawnAtStride(*p, stride)) continue;
    if (f < p->minFreq - tol || f > p->maxFreq + tol) continue;
    const int last = p->count - 1;
    int i = 0;
    while (i < p->count && p->Elem(i)[0] < t) ++i;
    int a = 0, b = 0;
    if (i == 0)
      a = b = 0;
    else if (i > last)
      a = b = last;
    else {
      // Rounding i-1 down to a multiple of stride finds the drawn endpoints around t; with stride
      // 4 and i=7, a=4 and b=min(8, last).
      a = (i - 1) - ((i - 1) % stride);
      b = std::min(a + stride, last);
    }
    const float* ra = p->Elem(a);
    const float* rb = p->Elem(b);
    // Endpoint a is tested before b; a hit on the segment between them reports a, with onPoint
    // left false.
    if (std::hypot(vxOf(ra) - vx, vyOf(ra) - vy) <= kHitPixels) {
      hitPartial = idx, hitPoint = a, pointHit = true;
    } else if (std::hypot(vxOf(rb) - vx, vyOf(rb) - vy) <= kHitPixels) {
      hitPartial = idx, hitPoint = b, pointHit = true;
    } else if (a != b && LineDistance(vx, vy, vxOf(ra), vyOf(ra), vxOf(rb), vyOf(rb)) < kHitPixels) {
      hitPartial = idx, hitPoint = a;
    }
    // The first candidate hit wins, in the order the time index lists them.
    if (hitPartial >= 0) break;
  }
  *point = hitPoint;
  *onPoint = pointHit;
  return hitPartial;
}

int ZTView::PartialAt(const wxPoint& client) const {
  const ZTViewMapping m = Mapping();
  int point = -1;
  bool pointHit = false;
  return HitTest(client.x + m.scrollX, client.y + m.scrollY, m.Time(client.x), m.Frequency(client.y), &point,
                 &pointHit);
}

bool ZTView::ClickTestSelect(const wxMouseEvent& event, int vx, int vy, float t, float f) {
  if (!set_ || set_->count < 1 || set_->Partial(0)->dataTypeCount < 3) return false;
  bool showPoints = false;
  const int stride = GetDrawStride(set_, showPoints);
  const bool shift = ZTModifiers::ShiftDown(event);
  int hitPoint = -1;
  bool pointHit = false;
  const int hitPartial = HitTest(vx, vy, t, f, &hitPoint, &pointHit);

  ZT_Par* hit = hitPartial >= 0 ? set_->Partial(hitPartial) : nullptr;
  if (hit && pointHit) {
    const float* row = hit->Elem(hitPoint);
    wxString text = wxString::Format("Breakpoint: Time %f  Freq %f  Amp %f", row[0], row[1], row[2]);
    if (hit->dataTypeCount > 3) text += wxString::Format("  Phase %f", row[3]);
    if (hit->dataTypeCount > 4) text += wxString::Format("  Noise %f", row[4]);
    if (hit->dataTypeCount > 5) text += wxString::Format("  Pan %f", row[5]);
    text += wxString::Format(" Partial# %d", hitPartial);
    if (hit->harmonic > 0) text += wxString::Format(" Harmonic# %d", hit->harmonic);
    wxLogMessage("%s", text);
    // A breakpoint drag starts only when every breakpoint is drawn (stride 1) and Shift is up.
    if (stride == 1 && !shift) {
      dragPartial_ = hitPartial;
      dragBreakpoint_ = hitPoint;
      dataDrag_ = true;
    }
  }
  {
    StParSetLock lock(*set_);
    // Without Shift a click replaces the selection in every partial; with Shift it toggles.
    if (!shift)
      for (int i = 0; i < set_->count; ++i) set_->Partial(i)->selection.clear();
    // A point hit selects a single breakpoint only while points are shown; otherwise the whole
    // partial is taken.
    if (hit && pointHit && showPoints) {
      const unsigned k = static_cast<unsigned>(hitPoint);
      if (shift && hit->selection.contains(k))
        hit->selection.erase_range(k, k + 1);
      else
        hit->selection.insert(k);
    } else if (hit) {
      // With Shift, a partial holding any selection is cleared; otherwise all its breakpoints, 0
      // to count, are selected.
      if (shift && !hit->selection.empty())
        hit->selection.clear();
      else
        hit->selection.insert(0u, static_cast<unsigned>(hit->count));
    }
  }
  set_->UpdateSelectionStats();
  if (document_) document_->DoEnableDisableUI();
  return hit != nullptr;
}
