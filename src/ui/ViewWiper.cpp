// ZTView: the wiper that follows the playback position while this view's
// set plays, the idle processing that moves it (40 times a second while
// playback runs) and the scrolling that keeps it in sight. The same idle
// processing ends a play whose audio device went away.
//
// Like the marker, the wiper is an ordinary line drawn by the paint path;
// moving it repaints the two narrow columns involved.

#include "audio/AudioOutput.h"
#include "model/PartialSet.h"
#include "synthesis/SynthModel.h"
#include "ui/Scroller.h"
#include "ui/ToolModel.h"
#include "ui/View.h"
#include "ui/ViewDocument.h"

#include <wx/dc.h>

#include <cmath>

namespace {
constexpr int kIdleIntervalMs = 25;
// The wiper scrolls the view when it comes this close to the right edge,
// and then stands this far from the left edge.
constexpr int kRightSlack = 20;
constexpr int kLeftGap = 5;
constexpr int kWiperWidth = 2;
} // namespace

bool ZTView::PlayingThisSet() const {
  return set_ && gSynthControl && gSynthControl->playing && gSynthControl->playSet == set_;
}

void ZTView::DrawWiper(wxDC& dc) {
  if (wiperPosition_ < 0 || !PlayingThisSet()) return;
  int sx = 0, sy = 0;
  if (scroller_) scroller_->GetViewScroll(&sx, &sy);
  const wxPen old = dc.GetPen();
  dc.SetPen(wxPen(*wxBLACK, kWiperWidth));
  dc.DrawLine(wiperPosition_ - sx, 0, wiperPosition_ - sx, GetClientSize().y);
  dc.SetPen(old);
}

void ZTView::RefreshWiperAt(int virtualX) {
  if (virtualX < 0) return;
  int sx = 0, sy = 0;
  if (scroller_) scroller_->GetViewScroll(&sx, &sy);
  RefreshRect(wxRect(virtualX - sx - kWiperWidth, 0, 2 * kWiperWidth + 2, GetClientSize().y), false);
}

bool ZTView::ProcessIdle() {
  AdjustCursor();
  // A drag in progress takes its step first: the wiper follows the
  // partials it moves.
  const bool dragging = ProcessDrag();
  // A stream that stopped on its own ends nothing by itself: the play ends
  // here, the wiper goes below and the window says why.
  if (PlayingThisSet() && EndPlaybackOfLostStream() && document_) {
    document_->ShowStatusText(kPlaybackDeviceLostText);
    document_->DoEnableDisableUI();
  }
  if (!PlayingThisSet()) {
    if (wiperPosition_ >= 0) {
      RefreshWiperAt(wiperPosition_);
      wiperPosition_ = -1;
    }
    return dragging;
  }
  const float t = gSynthControl->currentTime;
  const double x = std::floor((double(t) - timeOrigin_) * hScale_ + 0.5);
  const int newX = x > 0.0 ? static_cast<int>(std::min(x, double(1 << 28))) : 0;

  int sx = 0, sy = 0;
  if (scroller_) scroller_->GetViewScroll(&sx, &sy);
  const int d = newX - sx;
  const bool scrubbing = ZTToolModel::CurrentTool == kToolScrub && HasCapture();
  if (scroller_ && (d < 0 || (d > GetClientSize().x - kRightSlack && !scrubbing))) {
    scroller_->DoScroll(d - kLeftGap, 0, true, false);
    wiperPosition_ = newX; // the scroll repaints the view, wiper included
    Refresh(false);
    return true;
  }
  if (newX != wiperPosition_) {
    RefreshWiperAt(wiperPosition_);
    wiperPosition_ = newX;
    RefreshWiperAt(newX);
  }
  return true;
}

void ZTView::RunIdle() {
  if (ProcessIdle()) {
    if (!idleTimer_.IsRunning()) idleTimer_.Start(kIdleIntervalMs);
  } else if (idleTimer_.IsRunning()) {
    idleTimer_.Stop();
  }
}

void ZTView::OnIdle(wxIdleEvent& event) {
  RunIdle();
  event.Skip();
}

void ZTView::OnIdleTimer(wxTimerEvent&) { RunIdle(); }
