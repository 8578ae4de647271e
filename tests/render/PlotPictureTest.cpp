#include "render/PlotPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PlotPictureTest, OnlyDrawableSpecsAreDrawn) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    const char* name;
    ZTPlotSpec spec;
    bool usable;
  };
  const Case cases[] = {
      {"defaults", {1600, 1000, 0.0, 2.0, 0.0, 1000.0}, true},
      {"smallest", {kPlotMinSide, kPlotMinSide, -1.0, 1.0, 100.0, 200.0}, true},
      {"largest", {kPlotMaxSide, kPlotMaxSide, 0.0, 3600.0, 0.0, 96000.0}, true},
      {"too narrow", {kPlotMinSide - 1, 500, 0.0, 2.0, 0.0, 1000.0}, false},
      {"too tall", {500, kPlotMaxSide + 1, 0.0, 2.0, 0.0, 1000.0}, false},
      {"empty time range", {500, 500, 1.0, 1.0, 0.0, 1000.0}, false},
      {"reversed frequencies", {500, 500, 0.0, 1.0, 1000.0, 10.0}, false},
      {"infinite end", {500, 500, 0.0, inf, 0.0, 1000.0}, false},
      {"NaN frequency", {500, 500, 0.0, 1.0, nan, 1000.0}, false},
      // Pixels per second that single precision cannot hold.
      {"span too long", {500, 500, -1e300, 1e300, 0.0, 1000.0}, false},
      {"span too short", {500, 500, 0.0, 1e-300, 0.0, 1000.0}, false},
      {"origin beyond float", {500, 500, 1e39, 1.1e39, 0.0, 1000.0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlotSpecUsable(c.spec), c.usable) << c.name;
    if (!c.usable) {
      EXPECT_FALSE(DrawPlot(c.spec, nullptr, wxImage()).IsOk()) << c.name;
    }
  }
}

TEST(PlotPictureTest, MappingPutsTheRangeOnTheAreasEdges) {
  const ZTPlotSpec spec{900, 600, 0.5, 2.5, 100.0, 1100.0};
  const wxRect area = PlotArea(spec.width, spec.height);
  const ZTViewMapping m = PlotMapping(spec);
  EXPECT_EQ(m.X(0.5f), area.x);
  EXPECT_NEAR(m.X(2.5f), area.x + area.width, 1);
  EXPECT_EQ(m.Y(100.0f), area.y + area.height);
  EXPECT_NEAR(m.Y(1100.0f), area.y, 1);
  EXPECT_GT(area.x, 0);
  EXPECT_LT(area.GetRight(), spec.width - 1);
  EXPECT_GT(area.y, 0);
  EXPECT_LT(area.GetBottom(), spec.height - 1);
}

} // namespace
