#include "render/PlotPicture.h"

#include "host/Preferences.h"
#include "model/PartialSet.h"
#include "render/PartialPainter.h"

#include <gtest/gtest.h>
#include <wx/colour.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

ZTPlotSpec Spec(int width, int height, double t0, double t1, double f0, double f1) {
  ZTPlotSpec spec;
  spec.width = width;
  spec.height = height;
  spec.startTime = t0;
  spec.endTime = t1;
  spec.lowFrequency = f0;
  spec.highFrequency = f1;
  return spec;
}

TEST(PlotPictureTest, OnlyDrawableSpecsAreDrawn) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    const char* name;
    ZTPlotSpec spec;
    bool usable;
  };
  const Case cases[] = {
      {"defaults", Spec(1600, 1000, 0.0, 2.0, 0.0, 1000.0), true},
      {"smallest", Spec(kPlotMinSide, kPlotMinSide, -1.0, 1.0, 100.0, 200.0), true},
      {"largest", Spec(kPlotMaxSide, kPlotMaxSide, 0.0, 3600.0, 0.0, 96000.0), true},
      {"too narrow", Spec(kPlotMinSide - 1, 500, 0.0, 2.0, 0.0, 1000.0), false},
      {"too tall", Spec(500, kPlotMaxSide + 1, 0.0, 2.0, 0.0, 1000.0), false},
      {"empty time range", Spec(500, 500, 1.0, 1.0, 0.0, 1000.0), false},
      {"reversed frequencies", Spec(500, 500, 0.0, 1.0, 1000.0, 10.0), false},
      {"infinite end", Spec(500, 500, 0.0, inf, 0.0, 1000.0), false},
      {"NaN frequency", Spec(500, 500, 0.0, 1.0, nan, 1000.0), false},
      // Pixels per second that single precision cannot hold.
      {"span too long", Spec(500, 500, -1e300, 1e300, 0.0, 1000.0), false},
      {"span too short", Spec(500, 500, 0.0, 1e-300, 0.0, 1000.0), false},
      {"origin beyond float", Spec(500, 500, 1e39, 1.1e39, 0.0, 1000.0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlotSpecUsable(c.spec), c.usable) << c.name;
    if (!c.usable) {
      EXPECT_FALSE(DrawPlot(c.spec, nullptr, wxImage()).IsOk()) << c.name;
    }
  }
}

TEST(PlotPictureTest, MappingPutsTheRangeOnTheAreasEdges) {
  const ZTPlotSpec spec = Spec(900, 600, 0.5, 2.5, 100.0, 1100.0);
  const wxRect area = PlotArea(spec);
  const ZTViewMapping m = PlotMapping(spec);
  EXPECT_EQ(m.X(0.5f), area.x);
  EXPECT_NEAR(m.X(2.5f), area.x + area.width, 1);
  EXPECT_EQ(m.Y(100.0f), area.y + area.height);
  EXPECT_NEAR(m.Y(1100.0f), area.y, 1);
  EXPECT_GT(area.x, 0);
  EXPECT_LT(area.GetRight(), spec.width - 1);
  EXPECT_GT(area.y, 0);
  EXPECT_LT(area.GetBottom(), spec.height - 1);

  // A legend takes room at the right; the mapping follows the narrower area.
  ZTPlotSpec withLegend = spec;
  withLegend.legend.shown = true;
  const wxRect narrower = PlotArea(withLegend);
  EXPECT_LT(narrower.width, area.width - 40);
  EXPECT_NEAR(PlotMapping(withLegend).X(2.5f), narrower.x + narrower.width, 1);
}

// Fills set with one partial at frequency Hz from 0 to 2 s with a
// breakpoint every 0.01 s, all of amplitude amp; selected: every breakpoint
// selected.
void OnePartial(ZT_ParSet& set, float frequency, float amp, bool selected) {
  auto* p = new ZT_Par(4, 201);
  for (int k = 0; k <= 200; ++k) {
    const float row[4] = {k * 0.01f, frequency, amp, 0.0f};
    p->AppendElem(row, 4);
  }
  if (selected) p->selection.insert(0, 201);
  p->UpdateStats();
  set.AppendElem(p);
  set.minTimeSpan = 0.01f;
  set.UpdateTimeSet();
  set.UpdateSelectionStats();
}

// The painter's preferences for a test, put back after it.
class StPainterPrefs {
public:
  explicit StPainterPrefs(long shading)
      : shading_(gPrefMinAmpShading), width_(gPrefViewLineWidth), zero_(gPrefHighlightZeroAmplitudePoints) {
    gPrefMinAmpShading = shading;
    gPrefViewLineWidth = 3;
    gPrefHighlightZeroAmplitudePoints = true;
  }
  ~StPainterPrefs() {
    gPrefMinAmpShading = shading_;
    gPrefViewLineWidth = width_;
    gPrefHighlightZeroAmplitudePoints = zero_;
  }

private:
  long shading_, width_;
  bool zero_;
};

// Over a spectrogram a partial's line darkens the picture as much as its
// grey darkens white: quiet partials let the picture show through instead
// of covering it in light grey, loud ones are black over either. Selected
// lines and breakpoint dots of selected points cover the picture as they
// cover white; plain dots fade like their lines.
TEST(PlotPictureTest, PartialsOverASpectrogramFadeWithTheirAmplitude) {
  const ZTPlotSpec spec = Spec(600, 400, 0.0, 2.0, 0.0, 1000.0);
  const wxRect area = PlotArea(spec);
  wxImage dark(area.width, area.height);
  dark.SetRGB(wxRect(0, 0, area.width, area.height), 40, 80, 160);
  // A breakpoint every 0.01 s: about 2.4 pixels apart here, so every other
  // one is drawn and no dots; 0.1 s shown puts 49 pixels between them.
  const ZTPlotSpec zoomed = Spec(600, 400, 0.95, 1.05, 0.0, 1000.0);

  struct Case {
    const char* name;
    long shading;
    float amp;
    bool selected, underlay, dot;
    int r, g, b; // the pixel on the line (or on a breakpoint's dot)
  };
  // Amplitude 0.0005 is at the quiet end of the shading (grey = shading),
  // 0.1 beyond the loud end (black), 0.025 gives grey 119 at shading 235.
  const Case cases[] = {
      {"quiet on white", 235, 0.0005f, false, false, false, 235, 235, 235},
      {"loud on white", 235, 0.1f, false, false, false, 0, 0, 0},
      {"quiet over the picture", 235, 0.0005f, false, true, false, 37, 74, 147},
      {"middle over the picture", 235, 0.025f, false, true, false, 19, 37, 75},
      {"loud over the picture", 235, 0.1f, false, true, false, 0, 0, 0},
      {"selected quiet over the picture", 235, 0.0005f, true, true, false, 240, 155, 155},
      {"quiet dot on white", 235, 0.0005f, false, false, true, 90, 45, 45},
      // The dot lies over its faded line: the picture darkened twice.
      {"quiet dot over the picture", 235, 0.0005f, false, true, true, 41, 71, 138},
      {"selected dot over the picture", 235, 0.0005f, true, true, true, 200, 20, 20},
      // A preference file may hold any number: it is taken within 0 .. 255.
      {"shading above 255", 1000, 0.0005f, false, false, false, 255, 255, 255},
      {"negative shading", -5, 0.0005f, false, true, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StPainterPrefs prefs(c.shading);
    ZT_ParSet set;
    OnePartial(set, 500.0f, c.amp, c.selected);
    const ZTPlotSpec& s = c.dot ? zoomed : spec;
    const wxImage picture = DrawPlot(s, &set, c.underlay ? dark : wxImage());
    ASSERT_TRUE(picture.IsOk());
    const ZTViewMapping m = PlotMapping(s);
    const int x = m.X(c.dot ? 1.0f : 1.005f), y = m.Y(500.0f);
    const unsigned char r = picture.GetRed(x, y), g = picture.GetGreen(x, y), b = picture.GetBlue(x, y);
    // Blending rounds by a level or two.
    EXPECT_NEAR(r, c.r, 2) << int(r) << "," << int(g) << "," << int(b);
    EXPECT_NEAR(g, c.g, 2) << int(r) << "," << int(g) << "," << int(b);
    EXPECT_NEAR(b, c.b, 2) << int(r) << "," << int(g) << "," << int(b);
  }
}

// Black at each bucket's opacity over white is the bucket's plain grey, so
// a picture that is white where it is quiet shows the partials as before.
TEST(PlotPictureTest, FadedLinesOverWhiteMatchThePlainGreys) {
  for (int grey = 0; grey < 256; ++grey) {
    const wxColour plain = ZTPartialPainter::BucketColour(grey, ZTPartialPainter::Backdrop::kPlain);
    const wxColour faded = ZTPartialPainter::BucketColour(grey, ZTPartialPainter::Backdrop::kPicture);
    EXPECT_EQ(plain.Alpha(), 255) << grey;
    const int over = 255 - faded.Alpha() * (255 - faded.Red()) / 255;
    EXPECT_EQ(faded.Red(), faded.Blue()) << grey;
    EXPECT_NEAR(over, plain.Red(), 1) << grey;
  }
  // Selected lines are opaque over anything.
  for (int grey : {0, 120, 235})
    EXPECT_EQ(ZTPartialPainter::BucketColour(ZTPartialPainter::BucketFor(grey, true),
                                             ZTPartialPainter::Backdrop::kPicture),
              ZTPartialPainter::BucketColour(ZTPartialPainter::BucketFor(grey, true)))
        << grey;
}

} // namespace
