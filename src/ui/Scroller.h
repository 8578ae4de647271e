#pragma once
// ZTScroller: the window between a document window and its graph view. It
// owns the view's scroll position (virtual pixels), keeps the two scroll
// bars in step with it, applies zoom requests to the view and draws the
// time and frequency axes in the margins left of and below the view.
//
// The document window creates and places the scroll bars; the scroller
// does not own them or the view.

#include <wx/scrolbar.h>
#include <wx/window.h>

#include <cstdint>

class ZTView;

class ZTScroller : public wxWindow {
public:
  ZTScroller(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size,
             wxScrollBar* horizontal, wxScrollBar* vertical);

  void SetTargetWindow(wxWindow* view) { view_ = view; }
  virtual void Refresh(bool eraseBackground);

  // Thumb positions of the two bars; a missing bar leaves its value.
  void GetViewScroll(int* x, int* y) const;
  void AdjustScrollbars(bool keepCentre);
  void DoScroll(int dx, int dy, bool updateBars, bool noRedraw);
  void SetScroll(int x, int y, bool redraw);
  void ZoomXY(float xFactor, float yFactor);
  void ZoomReset();
  // Zooms and scrolls the view so its partials fill it (ZTView::ZoomToFit);
  // false, with nothing changed, when there is nothing to fit. With
  // followSize the view is fitted again whenever its size changes, until
  // the next zoom or scroll: a new window takes its final size from the
  // desktop only after it is shown.
  bool ZoomToFit(bool followSize = false);
  bool FitFollowsSize() const { return fitFollowsSize_; }

  void OnScroll(wxScrollEvent& event);
  int HorizontalPosition() const { return hPos_; }
  int VerticalPosition() const { return vPos_; }

  // Line-scroll acceleration: the step in pixels for a line step at time
  // now (ms) with page size page. Records the step.
  static int LineStep(std::uint64_t now, int page);
  static void ResetLineSteps();

private:
  ZTView* View() const;
  void OnEraseBackground(wxEraseEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void DrawXAxis(wxDC& dc, ZTView* view, int scrollX, int viewWidth, int width, int height, int bottomMargin);
  void DrawYAxis(wxDC& dc, ZTView* view, int scrollY, int viewHeight, int width, int height, int leftMargin);

  wxScrollBar* hBar_;
  wxScrollBar* vBar_;
  wxWindow* view_ = nullptr;
  int hPos_ = 0;
  int vPos_ = 0;
  bool fitFollowsSize_ = false;
  wxDECLARE_EVENT_TABLE();
};
