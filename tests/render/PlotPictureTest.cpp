#include "render/PlotPicture.h"

#include <gtest/gtest.h>

#include <cmath>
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

} // namespace
