#pragma once
// ZTView: the time-frequency graph of one document. Time runs left to
// right, frequency bottom to top, both linear. Draws the partials
// (ZTPartialPainter), the playback marker and, while this view's set
// plays, the wiper at the playback position (ViewWiper.cpp); reports the time and
// frequency under the mouse to the cursor window. The scroller (its
// parent) owns the scroll position and draws the axes.

#include "ui/PartialPainter.h"
#include "ui/ViewMath.h"

#include <wx/timer.h>
#include <wx/window.h>

class ZT_ParSet;
class ZTDocument;
class ZTScroller;

class ZTView : public wxWindow {
public:
  static constexpr int kBottomMargin = 32; // room for the time axis, pixels
  static constexpr int kLeftMargin = 48;   // room for the frequency axis, pixels

  ZTView(wxWindow* parent, wxWindowID id, ZTDocument* document, const wxPoint& pos, const wxSize& size, long style);
  ~ZTView() override;

  void UpdateScrollerParent(wxWindow* parent);
  void SetPartials(ZT_ParSet* set);
  // The floor stays 0; the ceiling only grows (to high when above it).
  void SetFreqLimits(float low, float high);
  void UpdateTimeLimits();
  bool ZoomXY(float xFactor, float yFactor);
  bool ZoomReset();

  // The drawing stride for set at the current scale; showPoints when dots
  // are drawn (stride 1).
  int GetDrawStride(const ZT_ParSet* set, bool& showPoints) const;

  void SetMarkerTime(float t);
  void ClickZeroMarker();
  void UpdateCursorLocDisplay();

  // The mapping for the current scroll position.
  ZTViewMapping Mapping() const;
  int VirtualWidth() const;
  int VirtualHeight() const;
  float HScale() const { return hScale_; }
  float VScale() const { return vScale_; }
  float TimeOrigin() const { return timeOrigin_; }
  float TimeEnd() const { return timeEnd_; }
  float FreqFloor() const { return freqFloor_; }
  float FreqCeiling() const { return freqCeiling_; }
  int BottomMargin() const { return kBottomMargin; }
  int LeftMargin() const { return kLeftMargin; }
  ZT_ParSet* Partials() const { return set_; }
  const ZTPartialPainter& Painter() const { return painter_; }

  // The wiper: shown while the synthesis model plays this view's set.
  // Virtual x of the drawn wiper, -1 when none is drawn.
  int WiperPosition() const { return wiperPosition_; }
  bool PlayingThisSet() const;
  // One idle pass: moves the wiper to the playback position, scrolling to
  // keep it in sight, and erases it when playback of this set is over.
  // True while it wants to be called again soon (the idle timer runs).
  bool ProcessIdle();
  bool IdleTimerRunning() const { return idleTimer_.IsRunning(); }

  // Draws what OnPaint draws (background, partials, marker) into dc for the
  // given update box; used by OnPaint and to render the view off screen.
  void DrawContent(wxDC& dc, const wxRect& update);

private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnIdleTimer(wxTimerEvent& event);
  void RunIdle();
  void DrawWiper(wxDC& dc);
  void RefreshWiperAt(int virtualX);
  void UpdateVirtualSize();
  void ShowCursorAt(const wxPoint& client);
  int MarkerX(float t) const;
  void RefreshMarkerAt(float t);

  ZT_ParSet* set_ = nullptr;
  ZTDocument* document_;
  ZTScroller* scroller_ = nullptr;
  float freqFloor_ = 0.0f;
  float freqCeiling_ = 22100.0f;
  float timeOrigin_ = 0.0f;
  float timeEnd_ = 0.0f;
  float vScale_ = 0.25f;
  float hScale_ = 200.0f;
  float defaultVScale_ = 0.25f;
  float defaultHScale_ = 200.0f;
  float markerDrawnTime_ = -1.0f;
  wxPoint reportedMouse_{-1, -1};
  int wiperPosition_ = -1;
  wxTimer idleTimer_;
  ZTPartialPainter painter_;
  wxDECLARE_EVENT_TABLE();
};
