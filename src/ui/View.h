#pragma once
// ZTView: the time-frequency graph of one document. Time runs left to
// right, frequency bottom to top, both linear. Draws the partials
// (ZTPartialPainter), the playback marker and, while this view's set
// plays, the wiper at the playback position (ViewWiper.cpp); reports the time and
// frequency under the mouse to the cursor window. The scroller (its
// parent) owns the scroll position and draws the axes.

#include "render/PartialPainter.h"
#include "render/ViewMath.h"

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <list>
#include <vector>

class ZT_ParSet;
class ZTViewDocument;
class ZTScroller;

class ZTView : public wxWindow {
public:
  static constexpr int kBottomMargin = 32; // room for the time axis, pixels
  static constexpr int kLeftMargin = 48;   // room for the frequency axis, pixels

  ZTView(wxWindow* parent, wxWindowID id, ZTViewDocument* document, const wxPoint& pos, const wxSize& size,
         long style);
  ~ZTView() override;

  void UpdateScrollerParent(wxWindow* parent);
  void SetPartials(ZT_ParSet* set);
  // The floor stays 0; the ceiling only grows (to high when above it).
  void SetFreqLimits(float low, float high);
  void UpdateTimeLimits();
  bool ZoomXY(float xFactor, float yFactor);
  bool ZoomReset();
  // Scales that show the partials' time range across the view and their
  // frequencies up to just above the highest partial (FitZoom); *scrollX
  // receives the virtual x to scroll to. False, with nothing changed, when
  // there are no partials to fit or the view has no size yet.
  bool ZoomToFit(int* scrollX);

  // The drawing stride for set at the current scale; showPoints when dots
  // are drawn (stride 1).
  int GetDrawStride(const ZT_ParSet* set, bool& showPoints) const;

  void SetMarkerTime(float t);
  void ClickZeroMarker();
  // Shows in the cursor window the time and frequency under the mouse, if
  // it is over this view (the mouse as the desktop reports it, or as the
  // last mouse event left it where the desktop does not tell).
  void UpdateCursorLocDisplay();

  // The partial drawn under client point (within a few pixels of its
  // line or a breakpoint, as a click would hit it), or -1.
  int PartialAt(const wxPoint& client) const;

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

  // The mouse tools (ViewMouse.cpp, ViewDragTools.cpp, ViewCursors.cpp).
  // Sets the view's cursor for the current tool.
  void AdjustCursor();
  // The tool whose drag holds the mouse; 0 when none.
  int DragTool() const { return dragTool_; }
  // Points of the lasso or pencil stroke being drawn.
  size_t DragPointCount() const { return lassoPoints_.size() + pencilPoints_.size(); }
  // Lasso geometry: the even-odd rule over an outline; the bounding box.
  static bool PointInRegion(int x, int y, const std::vector<wxPoint>& points);
  static wxRect RegionBoundingBox(const std::vector<wxPoint>& points);
  // The scroll a drag at client (x, y) asks for, held within the virtual
  // area: the distance the mouse stands outside the view.
  void CheckAutoScroll(int x, int y, int sx, int sy, int& dx, int& dy) const;

  struct pencilDataT {
    double x;         // virtual pixels
    double y;         // virtual pixels
    double amplitude; // linear
  };

  // Draws what OnPaint draws (background, partials, marker) into dc for the
  // given update box; used by OnPaint and to render the view off screen.
  // During a drag that changes only selected partials the steady layer
  // comes from a bitmap kept for the drag (ViewLayerCache.cpp) unless
  // useSteadyLayer is false.
  void DrawContent(wxDC& dc, const wxRect& update, bool useSteadyLayer = true);
  // Whether the bitmap of the steady layer is held.
  bool SteadyLayerHeld() const { return steadyLayer_.IsOk(); }
  // Any full refresh may follow a change of any partial: it drops the
  // steady layer, except while the drag's own edit runs.
  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnIdleTimer(wxTimerEvent& event);
  void RunIdle();
  void MouseButtonDown(const wxMouseEvent& event);
  void MouseButtonUp(const wxMouseEvent& event);
  bool ClickTestSelect(const wxMouseEvent& event, int vx, int vy, float t, float f);
  // The partial a click at virtual (vx, vy), time t and frequency f hits,
  // or -1; *point the breakpoint starting the segment hit (or the
  // breakpoint hit, then *onPoint).
  int HitTest(int vx, int vy, float t, float f, int* point, bool* onPoint) const;
  void RectangleSelect(const wxMouseEvent& event);
  void FinishLasso();
  bool ProcessDrag();
  bool HandleDragData(int x, int y);
  bool HandleDragSelection(int x, int y, bool finish);
  bool HandleMoveWiper(int x, int y);
  // Scrub with Option: the height of y sets the pitch of this view's play,
  // only while it plays and only until the button goes up, which puts the
  // pitch from before back.
  void SetScrubPitch(int y);
  void AddPencilPoint(double vx, double vy, long long nowMs);
  void AddPencilPar();
  void FinishBreakpointDrag();
  void DrawDragMarks(wxDC& dc);
  // What the partials are drawn over: the spectrogram when it is shown (in
  // both layers, also while its picture is still being computed).
  ZTPartialPainter::Backdrop PartialBackdrop() const;
  bool DragKeepsSteadyLayer() const;
  void DropSteadyLayer();
  // Makes the bitmap of the steady layer for the mapping m unless the held
  // one was made for the same mapping, size, partials and preferences.
  void UpdateSteadyLayer(const ZTViewMapping& m);
  void ScrollBy(int dx, int dy);
  void DrawWiper(wxDC& dc);
  void RefreshWiperAt(int virtualX);
  void UpdateVirtualSize();
  void ShowCursorAt(const wxPoint& client);
  int MarkerX(float t) const;
  void RefreshMarkerAt(float t);

  ZT_ParSet* set_ = nullptr;
  ZTViewDocument* document_;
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

  // Mouse state of the tools.
  wxPoint mousePos_;     // client, last mouse event
  wxPoint prevMousePos_; // client, end of the previous mouse event
  wxPoint anchor_;       // virtual, last button down
  wxPoint lastDrag_;     // virtual, last handled by a drag step
  int dragTool_ = 0;
  bool dataDrag_ = false;
  bool dragStarted_ = false;
  int dragPartial_ = -1;
  int dragBreakpoint_ = -1;
  wxMouseEvent downEvent_;
  int selectMode_ = 0;
  bool selectWhole_ = false;
  std::vector<wxPoint> lassoPoints_; // relative to the anchor
  std::list<pencilDataT> pencilPoints_;
  int pencilDirection_ = 0;
  float pitchBeforeScrub_ = -1.0f; // the pitch ratio the scrub replaced; -1: none
  double pencilLevel_ = -60.0;
  long long pencilTime_ = 0;
  wxRect band_; // virtual; empty when none is shown
  bool proportional_ = false;
  bool stretchCollected_ = false;
  std::vector<int> stretchFollowers_;
  int cursorTool_ = -1;

  // The steady layer held during a drag, and what it was drawn for.
  struct SteadyLayerKey {
    ZTViewMapping mapping;
    wxSize size;
    double scale = 1.0;
    const ZT_ParSet* set = nullptr;
    float minTimeSpan = 0.0f;
    long lineWidth = 0;
    long minAmpShading = 0;
    bool zeroLength = false;
    bool zeroAmplitude = false;
    std::vector<const void*> steady; // the partials drawn into it, in order
    std::uint64_t underlay = 0;      // the spectrogram's stamp, 0 when hidden
    long colourMap = 0;
    double floorDb = 0.0, rangeDb = 0.0;
    bool operator==(const SteadyLayerKey& o) const;
  };
  wxBitmap steadyLayer_;
  SteadyLayerKey steadyKey_;
  bool dragEditRunning_ = false;
  wxDECLARE_EVENT_TABLE();
};
