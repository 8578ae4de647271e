/*
 * Paint resets the statistics and then paints the steady layer, the selected layer or both through
 * PaintLayer. PaintLayer clears the per-colour buffers, records the backdrop and the clamped
 * shading that DrawPartial and AddDot read, and turns the padded update box into a time-frequency
 * window. DrawPartial walks every stride-th breakpoint of each partial in the layer, appending
 * segments by colour bucket and dots by kind. PaintLayer then strokes each bucket in one call and
 * fills each dot colour as one path.
 */
#include "render/PartialPainter.h"

#include "host/Preferences.h"
#include "model/PartialSet.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>

namespace {

const wxColour kPlainDotColour(90, 45, 45);

} // namespace

// Over a picture, bucket 200 gives black at alpha 55. Selected buckets are red whose green and
// blue rise with the grey: bucket 256 + 100 gives (240, 20, 20), and any grey up to 80 gives (240,
// 0, 0).
wxColour ZTPartialPainter::BucketColour(int bucket, Backdrop backdrop) {
  if (bucket < 256) {
    // Black at opacity 255 - g blends over white to grey g.
    if (backdrop == Backdrop::kPicture) return wxColour(0, 0, 0, static_cast<unsigned char>(255 - bucket));
    return wxColour(bucket, bucket, bucket);
  }
  const int g = std::max(bucket - 256 - 80, 0);
  return wxColour(240, g, g);
}

ZTPartialPainter::Layer ZTPartialPainter::LayerOf(const ZT_Par& p) {
  return p.selection.empty() ? Layer::kSteady : Layer::kSelected;
}

// A partial with no breakpoints is never drawn. Above stride 1, a partial is drawn only when
// stride < count - 1, unless the zero-length preference is on: count 5 allows strides up to 3.
bool ZTPartialPainter::DrawnAtStride(const ZT_Par& p, int stride) {
  return p.count > 0 && (gPrefDrawZeroLengthPartials || stride == 1 || stride < p.count - 1);
}

void ZTPartialPainter::Paint(wxGraphicsContext& gc, const ZT_ParSet& set, const ZTViewMapping& m,
                             const wxRect& update, Layer layer, Backdrop backdrop) {
  segments_ = selectedSegments_ = dots_ = selectedDots_ = 0;
  // The third column of each breakpoint is read as amplitude below. A set without it draws
  // nothing, and the counts stay at zero.
  if (set.count == 0 || set.Partial(0)->GetDataTypeCount() < 3) return;
  if (layer != Layer::kSelected) PaintLayer(gc, set, m, update, Layer::kSteady, backdrop);
  if (layer != Layer::kSteady) PaintLayer(gc, set, m, update, Layer::kSelected, backdrop);
}

void ZTPartialPainter::PaintLayer(wxGraphicsContext& gc, const ZT_ParSet& set, const ZTViewMapping& m,
                                  const wxRect& update, Layer layer, Backdrop backdrop) {
  // The buffers are members and keep their contents between calls. Without clearing, the steady
  // layer's segments would be stroked again with the selected layer.
  for (auto& v : begins_) v.clear();
  for (auto& v : ends_) v.clear();
  for (auto& v : dotCentres_) v.clear();
  for (auto& v : fadedDots_) v.clear();
  backdrop_ = backdrop;
  // The preference comes from a file that may hold any number; the colour
  // buckets hold greys 0 .. 255.
  shading_ = std::clamp(gPrefMinAmpShading, 0L, 255L);

  // The update box is widened by 8 pixels so that lines and dots centred just outside it still
  // paint their edges inside. Because y grows downwards, the box bottom gives fmin.
  const Box box{update.x - 8, update.x + update.width + 8, update.y - 8, update.y + update.height + 8};
  const float tmin = (m.scrollX + box.left) / m.hScale + m.timeOrigin;
  const float tmax = (m.scrollX + box.right) / m.hScale + m.timeOrigin;
  const float fmin = (m.virtualHeight - m.scrollY - box.bottom) / m.vScale + m.freqFloor;
  const float fmax = (m.virtualHeight - m.scrollY - box.top) / m.vScale + m.freqFloor;
  const int stride = DrawStride(set.minTimeSpan, m.hScale);
  // Since DrawStride is at least 1, dots show only at stride 1, where every breakpoint is drawn.
  const bool showPoints = stride < 2;

  for (int i = 0; i < set.count; ++i) {
    const ZT_Par& p = *set.Partial(i);
    if (LayerOf(p) == layer) DrawPartial(p, m, box, tmin, tmax, fmin, fmax, stride, showPoints);
  }

  wxPen pen(*wxBLACK, static_cast<int>(std::max(1L, gPrefViewLineWidth)), wxPENSTYLE_SOLID);
  pen.SetCap(wxCAP_BUTT);
  // Antialiased wide lines cost four times as much to draw; without it a
  // document of a million breakpoints redraws at interactive speed.
  gc.SetAntialiasMode(wxANTIALIAS_NONE);
  // Buckets are stroked in ascending order, so within a layer selected lines (256 and up) lie over
  // unselected ones.
  for (int b = 0; b < 512; ++b) {
    if (begins_[b].empty()) continue;
    pen.SetColour(BucketColour(b, backdrop));
    gc.SetPen(pen);
    gc.StrokeLines(begins_[b].size(), begins_[b].data(), ends_[b].data());
    segments_ += begins_[b].size();
    if (b >= 256) selectedSegments_ += begins_[b].size();
  }

  // This is integer arithmetic on the width: width 1 gives radius 0, so no dots are filled or
  // counted; width 3 gives radius 2.
  const double radius = gPrefViewLineWidth * 5 / 6;
  gc.SetPen(*wxTRANSPARENT_PEN);
  const auto fill = [&](const std::vector<wxPoint2DDouble>& centres, const wxColour& colour) {
    if (centres.empty() || radius <= 0) return;
    wxGraphicsPath path = gc.CreatePath();
    for (const wxPoint2DDouble& c : centres) path.AddCircle(c.m_x, c.m_y, radius);
    gc.SetBrush(wxBrush(colour));
    gc.FillPath(path);
    dots_ += centres.size();
  };
  static const wxColour kDotColours[kDotKinds] = {kPlainDotColour, wxColour(200, 20, 20),
                                                  wxColour(20, 20, 200)};
  // Faded dots exist only over a picture. Grey g gets alpha 255 - g, matching the line buckets.
  for (int g = 0; g < 256; ++g)
    fill(fadedDots_[g], wxColour(kPlainDotColour.Red(), kPlainDotColour.Green(), kPlainDotColour.Blue(),
                                 static_cast<unsigned char>(255 - g)));
  for (int k = 0; k < kDotKinds; ++k) {
    fill(dotCentres_[k], kDotColours[k]);
    // The radius test mirrors fill's early return, so selected dots are counted only when they are
    // actually filled.
    if (k == kDotSelected && radius > 0) selectedDots_ += dotCentres_[k].size();
  }
}

// When its preference is on, zero-amplitude highlighting wins over selection.
void ZTPartialPainter::AddDot(int x, int y, float amp, bool selected) {
  const Dot kind = gPrefHighlightZeroAmplitudePoints && amp == 0.0f ? kDotZero
                   : selected                                       ? kDotSelected
                                                                    : kDotPlain;
  // Over a picture a plain dot fades with its partial's line.
  if (kind == kDotPlain && backdrop_ == Backdrop::kPicture)
    fadedDots_[AmplitudeGrey(amp, shading_)].emplace_back(x, y);
  else
    dotCentres_[kind].emplace_back(x, y);
}

void ZTPartialPainter::DrawPartial(const ZT_Par& p, const ZTViewMapping& m, const Box& box, float tmin,
                                   float tmax, float fmin, float fmax, int stride, bool showPoints) {
  if (!DrawnAtStride(p, stride)) return;
  // Partials whose time span or frequency range lies wholly outside the window are skipped.
  if (p.endTime <= tmin || p.startTime > tmax || p.maxFreq <= fmin || p.minFreq > fmax) return;
  const int n = p.count;
  const int last = n - 1;

  int i = 0;
  p.FindElemIndex(tmin, 0, i);
  // The walk steps back one breakpoint from the index found for tmin and aligns down to a stride
  // multiple (i 7 at stride 3 becomes 6). The chosen breakpoints therefore do not change while
  // scrolling.
  if (i > 0) --i;
  i -= i % stride;
  // This clamps to the last stride multiple: last 10 at stride 4 gives 8.
  if (i > last) i = last - last % stride;

  // P: the start point of the next segment.
  const float* row = p.Elem(i);
  int pIndex = i;
  int x0 = m.X(row[0]), y0 = m.Y(row[1]);
  float amp0 = row[2];
  bool sel0 = p.selection.contains(static_cast<unsigned>(i));
  // With a single breakpoint, the one segment runs from that breakpoint to itself.
  int u = n == 1 ? i : i + stride;
  if (x0 > box.right) return;

  bool anyDot = false;
  for (;;) {
    bool final = false;
    // The walk always ends on the last breakpoint, even when it is not a stride multiple, so the
    // partial's end is drawn.
    if (u >= last) {
      u = last;
      final = true;
    }
    const float* next = p.Elem(u);
    int x1 = m.X(next[0]);
    const int y1 = m.Y(next[1]);
    const bool selU = p.selection.contains(static_cast<unsigned>(u));
    // While dots show, a segment is red only if both ends are selected. When the partial is
    // thinned, the start's selection alone decides.
    const bool segmentSelected = sel0 && (!showPoints || selU);

    bool drawn = true;
    // The one-pixel widening keeps a vertical or zero-length segment visible.
    if (!showPoints && final && pIndex == 0) {
      // The whole partial has become one segment at this stride.
      if (!gPrefDrawZeroLengthPartials)
        drawn = false;
      else if (x1 == x0)
        x1 = x0 + 1;
    }
    if (drawn) {
      // A segment is dropped only when both ends lie left of, above or below the box. The right
      // side is handled by ending the walk.
      if ((x0 >= box.left || x1 >= box.left) && (y0 >= box.top || y1 >= box.top) &&
          (y0 <= box.bottom || y1 <= box.bottom)) {
        // The segment's grey comes from its end breakpoint's amplitude.
        const int bucket = BucketFor(AmplitudeGrey(next[2], shading_), segmentSelected);
        begins_[bucket].emplace_back(x0, y0);
        ends_[bucket].emplace_back(x1, y1);
        if (showPoints) {
          // Each kept segment dots only its start; the end of the last one is dotted after the
          // loop.
          AddDot(x0, y0, amp0, sel0);
          anyDot = true;
        }
      }
      pIndex = u;
      x0 = x1;
      y0 = y1;
      amp0 = next[2];
      sel0 = selU;
    }
    u += stride;
    // The walk stops after the final breakpoint, or once P has passed the right edge of the box.
    if (final || x0 > box.right) break;
  }
  if (anyDot) AddDot(x0, y0, amp0, sel0);
}
