#pragma once
// Draws a partial set as polylines shaded by amplitude, with selected
// breakpoints in red and breakpoint dots when zoomed in far enough.
//
// Only the part inside the update box (client pixels) is drawn: partials
// outside the visible time-frequency window are skipped by their
// statistics, segments are kept only where they touch the box, and a
// partial's walk stops at the first point right of it. Only every
// stride-th breakpoint is drawn (DrawStride), aligned to multiples of the
// stride so the picture stays steady while scrolling.
//
// Segments are collected per colour and stroked in one call per colour:
// lines of different colours that cross may overlap in another order than
// the set's, which at these line widths is not visible. Main thread only;
// reads the view preferences (gPrefViewLineWidth ...).

#include "ui/ViewMath.h"

#include <wx/geometry.h>
#include <wx/gdicmn.h>

#include <array>
#include <vector>

class ZT_ParSet;
class ZT_Par;
class wxGraphicsContext;

class ZTPartialPainter {
public:
  // Draws set into gc. update is the box to repaint, in client pixels.
  void Paint(wxGraphicsContext& gc, const ZT_ParSet& set, const ZTViewMapping& mapping, const wxRect& update);

  // Statistics of the last Paint, for tests: segments stroked and dots
  // filled.
  size_t SegmentCount() const { return segments_; }
  size_t SelectedSegmentCount() const { return selectedSegments_; }
  size_t DotCount() const { return dots_; }
  size_t SelectedDotCount() const { return selectedDots_; }

  // Colour buckets: 0..255 unselected grey, 256..511 selected.
  static int BucketFor(int grey, bool selected) { return selected ? 256 + grey : grey; }
  static wxColour BucketColour(int bucket);

private:
  enum Dot { kDotPlain, kDotSelected, kDotZero, kDotKinds };
  struct Box {
    int left, right, top, bottom;
  };
  void DrawPartial(const ZT_Par& partial, const ZTViewMapping& m, const Box& box, float tmin, float tmax,
                   float fmin, float fmax, int stride, bool showPoints);
  void AddDot(int x, int y, float amp, bool selected);

  std::array<std::vector<wxPoint2DDouble>, 512> begins_;
  std::array<std::vector<wxPoint2DDouble>, 512> ends_;
  std::array<std::vector<wxPoint2DDouble>, kDotKinds> dotCentres_;
  size_t segments_ = 0;
  size_t selectedSegments_ = 0;
  size_t dots_ = 0;
  size_t selectedDots_ = 0;
};
