#pragma once
// Draws a partial set as polylines shaded by amplitude, with selected
// breakpoints in red and breakpoint dots when zoomed in far enough.
//
// On a white background a line's grey is its amplitude shading: quiet
// partials light grey, loud ones black. Over a picture (a spectrogram) a
// light grey line would cover the picture wherever quiet partials lie, so
// there an unselected line is black laid on with the opacity that gives the
// same grey over white: a quiet partial only darkens the picture a little
// and recedes into it, a loud one covers it and stands out. Selected lines
// stay opaque either way.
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
//
// The picture is made of two layers, each stroked then dotted in full
// before the next: first the steady partials (no breakpoint selected), then
// the partials with a selection, so that a drag which changes only the
// latter can keep the first layer as a bitmap and draw the second over it
// with the same result as drawing both.

#include "render/ViewMath.h"

#include <wx/gdicmn.h>
#include <wx/geometry.h>

#include <array>
#include <vector>

class ZT_ParSet;
class ZT_Par;
class wxGraphicsContext;

class ZTPartialPainter {
public:
  enum class Layer {
    kAll,      // both layers, steady first
    kSteady,   // partials without a selected breakpoint
    kSelected, // partials with at least one selected breakpoint
  };

  // What lies under the lines.
  enum class Backdrop {
    kPlain,   // the white background
    kPicture, // a spectrogram (or any picture) drawn before the partials
  };

  // Draws set (or one layer of it) into gc. update is the box to repaint,
  // in client pixels.
  void Paint(wxGraphicsContext& gc, const ZT_ParSet& set, const ZTViewMapping& mapping, const wxRect& update,
             Layer layer = Layer::kAll, Backdrop backdrop = Backdrop::kPlain);
  // The layer partial p belongs to.
  static Layer LayerOf(const ZT_Par& p);
  // Whether p is drawn at all at this stride: a partial that would shrink
  // to a single segment is left out unless the preference to draw every
  // partial is on. The view's click test hits only what this lets through.
  static bool DrawnAtStride(const ZT_Par& p, int stride);

  // Statistics of the last Paint, for tests: segments stroked and dots
  // filled.
  size_t SegmentCount() const { return segments_; }
  size_t SelectedSegmentCount() const { return selectedSegments_; }
  size_t DotCount() const { return dots_; }
  size_t SelectedDotCount() const { return selectedDots_; }

  // Colour buckets: 0..255 unselected grey, 256..511 selected.
  static int BucketFor(int grey, bool selected) { return selected ? 256 + grey : grey; }
  // The pen colour of a bucket (with its opacity) over backdrop.
  static wxColour BucketColour(int bucket, Backdrop backdrop = Backdrop::kPlain);

private:
  void PaintLayer(wxGraphicsContext& gc, const ZT_ParSet& set, const ZTViewMapping& mapping,
                  const wxRect& update, Layer layer, Backdrop backdrop);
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
  // Plain dots over a picture, by the grey of their amplitude.
  std::array<std::vector<wxPoint2DDouble>, 256> fadedDots_;
  Backdrop backdrop_ = Backdrop::kPlain; // of the layer being drawn
  long shading_ = 235;                   // gPrefMinAmpShading within 0 .. 255
  size_t segments_ = 0;
  size_t selectedSegments_ = 0;
  size_t dots_ = 0;
  size_t selectedDots_ = 0;
};
