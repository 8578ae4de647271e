#pragma once
// A picture of a partial set for reports and scripts: white background,
// an optional spectrogram under the partials, the partials as the graph
// view draws them (ZTPartialPainter, shaded for a picture underneath when
// there is a spectrogram), and a frame with time ticks (s) below
// and frequency ticks (Hz) at the left, labelled. Drawn through Cairo into
// a wxImage: no display, no window.
//
// Units: times in seconds, frequencies in Hz, sizes in pixels. Main thread
// (the painter reads the view preferences).

#include "analysis/Spectrogram.h"
#include "render/ViewMath.h"

#include <wx/gdicmn.h>
#include <wx/image.h>

class ZT_ParSet;

// Smallest and largest picture side.
constexpr int kPlotMinSide = 200;
constexpr int kPlotMaxSide = 4096;

// The colour scale of a spectrogram under the partials, drawn as a bar
// with levels in dB right of the plot area.
struct ZTPlotLegend {
  bool shown = false;
  float floorDb = -100.0f, rangeDb = 90.0f; // as SpectrogramColour takes them
  ZTColourMap map = ZTColourMap::kViridis;
};

struct ZTPlotSpec {
  int width = 1600, height = 1000;                // kPlotMinSide .. kPlotMaxSide
  double startTime = 0.0, endTime = 1.0;          // s, endTime > startTime
  double lowFrequency = 0.0, highFrequency = 1.0; // Hz, highFrequency > lowFrequency
  ZTPlotLegend legend;                            // shown: the plot area leaves it room
};

// Whether spec can be drawn: sizes within bounds, finite ranges that are
// not empty or reversed, and scales (pixels per second and per Hz) that
// single precision holds, above 0 (a legend's range is not checked: any
// range has colours).
bool PlotSpecUsable(const ZTPlotSpec& spec);

// The box of spec's picture that shows the data, inside the axes, their
// labels and the legend.
wxRect PlotArea(const ZTPlotSpec& spec);

// The mapping that draws spec's time and frequency range onto its plot
// area, in the picture's pixels.
ZTViewMapping PlotMapping(const ZTPlotSpec& spec);

// Draws the picture. set may be null (axes only); underlay, when valid,
// must be the size of the plot area and is placed on it unscaled (see
// SpectrogramRequestForArea with PlotMapping and PlotArea). An invalid
// wxImage when spec is not usable (PlotSpecUsable) or when no graphics
// context can be made.
wxImage DrawPlot(const ZTPlotSpec& spec, const ZT_ParSet* set, const wxImage& underlay);
