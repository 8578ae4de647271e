/*
 * Draws each tool's palette picture at run time. MakeToolPicture fills a 30 x 28 bitmap with a
 * plain or highlighted background and passes a graphics context to DrawGlyph. DrawGlyph strokes or
 * fills the shape chosen by tool id, using Arrow for arrowheads. All coordinates are fixed pixels
 * in that bitmap, with the centre at (15, 14).
 */
#include "ui/ToolPictures.h"

#include "ui/CommandIds.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <cmath>
#include <iterator>
#include <memory>

namespace {

constexpr int kWidth = 30, kHeight = 28;

// Draws the shaft, then two head strokes that end 4 pixels back along the shaft and 3 to either
// side. For example, (15, 14) to (15, 4) has unit vector (0, -1), so the heads end at (12, 8) and
// (18, 8). A zero-length arrow gets only its shaft.
void Arrow(wxGraphicsContext& gc, double x0, double y0, double x1, double y1) {
  gc.StrokeLine(x0, y0, x1, y1);
  const double dx = x1 - x0, dy = y1 - y0;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return;
  const double ux = dx / len, uy = dy / len;
  gc.StrokeLine(x1, y1, x1 - 4 * ux + 3 * uy, y1 - 4 * uy - 3 * ux);
  gc.StrokeLine(x1, y1, x1 - 4 * ux - 3 * uy, y1 - 4 * uy + 3 * ux);
}

void DrawGlyph(wxGraphicsContext& gc, int id, const wxColour& ink) {
  // A width-2 pen and a solid brush in the ink colour are the defaults. Cases that draw outline
  // shapes switch to a transparent brush first.
  gc.SetPen(wxPen(ink, 2));
  gc.SetBrush(wxBrush(ink));
  const double cx = kWidth / 2.0, cy = kHeight / 2.0;
  switch (id) {
  case kToolSelectPartial: {
    wxGraphicsPath p = gc.CreatePath();
    p.MoveToPoint(10, 5);
    p.AddLineToPoint(10, 21);
    p.AddLineToPoint(14, 17);
    p.AddLineToPoint(17, 23);
    p.AddLineToPoint(19, 22);
    p.AddLineToPoint(16, 16);
    p.AddLineToPoint(21, 16);
    p.CloseSubpath();
    gc.FillPath(p);
    break;
  }
  case kToolMoveDisplay: {
    // An open hand in outline, as the view's cursor for this tool draws
    // it: four fingers apart, the thumb out to the left and the palm. A
    // filled hand at this size runs together into a blob. Points are on
    // the cursor's 16-unit grid, scaled and centred here.
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(ink, 1.75).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND)));
    // Maps the 16-unit grid onto the bitmap: x becomes 4 + 1.5x and y becomes 1.5 + 1.5y. So the
    // first finger's base (4.5, 9) lands at (10.75, 15) and its tip (4.5, 4) at (10.75, 7.5).
    const auto at = [](double x, double y) { return wxPoint2DDouble(4 + 1.5 * x, 1.5 + 1.5 * y); };
    const double fingers[4][3] = {{4.5, 9, 4}, {6.8, 8, 2}, {9.2, 8, 2}, {11.5, 9, 4}}; // x, base, tip
    for (const auto& f : fingers) {
      const wxPoint2DDouble base = at(f[0], f[1]), tip = at(f[0], f[2]);
      gc.StrokeLine(base.m_x, base.m_y, tip.m_x, tip.m_y);
    }
    const wxPoint2DDouble outline[] = {at(4.5, 9), at(2, 7.5),  at(4.5, 13), at(6, 15),
                                       at(11, 15), at(12.5, 12), at(11.5, 9)};
    // An open polyline that runs from the first finger's base round to the last finger's base; it
    // is not closed.
    gc.StrokeLines(std::size(outline), outline);
    break;
  }
  case kToolTimeRegion:
    gc.StrokeLine(cx, 5, cx, 23);
    gc.StrokeLine(cx - 4, 5, cx + 4, 5);
    gc.StrokeLine(cx - 4, 23, cx + 4, 23);
    break;
  case kToolFrequencyRegion:
    gc.StrokeLine(6, cy, 24, cy);
    gc.StrokeLine(6, cy - 4, 6, cy + 4);
    gc.StrokeLine(24, cy - 4, 24, cy + 4);
    break;
  case kToolRectangle:
    gc.StrokeLine(cx, 4, cx, 24);
    gc.StrokeLine(5, cy, 25, cy);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawRectangle(9, 8, 12, 12);
    break;
  case kToolLasso:
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawEllipse(6, 5, 18, 11);
    gc.StrokeLine(11, 15, 9, 24);
    break;
  case kToolFrequencyShift:
    Arrow(gc, cx, 14, cx, 4);
    Arrow(gc, cx, 14, cx, 24);
    break;
  case kToolTranspose:
    Arrow(gc, 8, 20, 22, 6);
    gc.StrokeLine(8, 24, 22, 24);
    break;
  case kToolMove:
    Arrow(gc, cx, cy, cx, 3);
    Arrow(gc, cx, cy, cx, 25);
    Arrow(gc, cx, cy, 4, cy);
    Arrow(gc, cx, cy, 26, cy);
    break;
  case kToolTimeOffset:
    Arrow(gc, cx, cy, 4, cy);
    Arrow(gc, cx, cy, 26, cy);
    break;
  case kToolTimeStretch:
    gc.StrokeLine(5, 6, 5, 22);
    gc.StrokeLine(25, 6, 25, 22);
    // The arrows stop at x 7 and 23, two pixels inside the bars at 5 and 25.
    Arrow(gc, cx, cy, 7, cy);
    Arrow(gc, cx, cy, 23, cy);
    break;
  case kToolScrub: {
    wxGraphicsPath p = gc.CreatePath();
    p.MoveToPoint(5, 11);
    p.AddLineToPoint(9, 11);
    p.AddLineToPoint(14, 6);
    p.AddLineToPoint(14, 22);
    p.AddLineToPoint(9, 17);
    p.AddLineToPoint(5, 17);
    p.CloseSubpath();
    gc.FillPath(p);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.StrokeLine(18, 10, 20, 14);
    gc.StrokeLine(20, 14, 18, 18);
    gc.StrokeLine(21, 7, 24, 14);
    gc.StrokeLine(24, 14, 21, 21);
    break;
  }
  case kToolDrawPartial: {
    wxGraphicsPath p = gc.CreatePath();
    p.MoveToPoint(7, 23);
    p.AddLineToPoint(9, 17);
    p.AddLineToPoint(20, 6);
    p.AddLineToPoint(24, 10);
    p.AddLineToPoint(13, 21);
    p.CloseSubpath();
    gc.StrokePath(p);
    gc.StrokeLine(9, 17, 13, 21);
    break;
  }
  // An unknown id draws nothing, so only the background shows.
  default: break;
  }
}

} // namespace

wxBitmap MakeToolPicture(int toolId, bool highlighted) {
  wxBitmap bitmap(kWidth, kHeight, 24);
  wxMemoryDC dc(bitmap);
  const wxColour face = highlighted ? wxColour(60, 90, 160) : wxColour(236, 236, 236);
  dc.SetBackground(wxBrush(face));
  dc.Clear();
  {
    // The graphics context lives in its own scope so it is destroyed, and its drawing finished,
    // before the bitmap is deselected from the DC. If it cannot be created, the picture keeps only
    // its background.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) {
      gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
      DrawGlyph(*gc, toolId, highlighted ? *wxWHITE : wxColour(40, 40, 40));
    }
  }
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}
