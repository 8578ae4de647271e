// The graph view's arithmetic: stride, shading, zoom limits, axis ticks and
// the cursor window's pitch labels.

#include "render/ViewMath.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each case pairs a breakpoint spacing in seconds and a horizontal scale in pixels per second with
// the stride DrawStride must return. The streamed message names the failing case, since a loop
// over a table gives no other way to tell the cases apart.
TEST(ViewMathTest, DrawStrideFollowsSpacingAndScale) {
  struct Case {
    float spacing, hScale;
    int stride;
  };
  const Case cases[] = {
      {0.01f, 200.0f, 8},    // 16 / 200 / 0.01 = 8
      {0.01f, 1600.0f, 1},   // one breakpoint per pixel run: dots appear
      {0.0f, 200.0f, 80},    // spacing 0 counts as 0.001 s
      {1.0f, 200.0f, 2},     // spacing 1 s counts as 0.05 s: 1.6 rounds to 2
      {0.01f, 32768.0f, 1},  // never below 1
      {0.05f, 8.0f, 40},     // 16 / 8 / 0.05
  };
  for (const Case& c : cases)
    EXPECT_EQ(DrawStride(c.spacing, c.hScale), c.stride) << c.spacing << " s at " << c.hScale << " px/s";
}

// The table pins AmplitudeGrey's ends. An amplitude of 0 or 0.00075 keeps the grey at the shading
// value, 0.0502 and 1.0 give black, and a shading of 0 gives 0 whatever the amplitude.
TEST(ViewMathTest, AmplitudeShadingRunsFromMinimumGreyToBlack) {
  struct Case {
    double amp;
    long shading;
    int grey;
  };
  const Case cases[] = {
      {0.0, 235, 235}, {0.00075, 235, 235}, {0.0502, 235, 0}, {1.0, 235, 0},
      {0.025, 235, 119}, // trunc(235 - 0.02425 * 235 / 0.049368723) = 119
      {0.0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AmplitudeGrey(c.amp, c.shading), c.grey) << c.amp;
}

// ZoomScales multiplies both scales in place and returns whether it changed them. A doubling from
// 20000 px/s is taken even though 40000 lies past 32768, the narrowest zoom in FitZoom's cases.
// From there the next doubling returns false and leaves h at 40000.
TEST(ViewMathTest, ZoomStopsAtItsLimitsButMayPassThemInOneStep) {
  float h = 20000.0f, v = 0.25f;
  EXPECT_TRUE(ZoomScales(h, v, 2.0f, 1.0f));
  EXPECT_FLOAT_EQ(h, 40000.0f);
  EXPECT_FALSE(ZoomScales(h, v, 2.0f, 1.0f));
  EXPECT_FLOAT_EQ(h, 40000.0f);

  // At 8 px/s, the widest horizontal zoom in FitZoom's cases, halving is refused. The next call
  // still applies its vertical factor of 0.8, so a horizontal factor of 1 does not block the other
  // axis.
  h = 8.0f;
  EXPECT_FALSE(ZoomScales(h, v, 0.5f, 1.0f));
  EXPECT_TRUE(ZoomScales(h, v, 1.0f, 0.8f));
  EXPECT_FLOAT_EQ(v, 0.2f);
  EXPECT_FALSE(ZoomScales(h, v, -1.0f, 1.0f)) << "a factor that is not positive does nothing";

  v = 0.035f;
  EXPECT_FALSE(ZoomScales(h, v, 1.0f, 0.5f));
  v = 25.0f;
  EXPECT_FALSE(ZoomScales(h, v, 1.0f, 2.0f));
}

std::vector<std::string> Labels(const std::vector<ZTAxisTick>& ticks, bool major) {
  std::vector<std::string> out;
  for (const ZTAxisTick& t : ticks)
    if (t.major == major) out.push_back(t.label.utf8_string());
  return out;
}

TEST(ViewMathTest, FitZoomShowsTheRangeWithinTheZoomLimits) {
  struct Case {
    const char* what;
    float start, end, maxFreq;
    int width, height;
    float hScale, vScale;
    int scrollX;
  };
  // Worked through: 600 px over 3 s gives 200 px/s, and 420 / (8000 x 1.05) gives 0.05 px/Hz. A
  // range from 1 to 2 s at 500 px/s scrolls to 1 x 500. The instant at 2 s, at 32768 px/s, is
  // centred by scrolling to 2 x 32768 - 800 / 2 = 65136.
  const Case cases[] = {
      {"3 s from 0 across 600 pixels, 8 kHz and 5 % over 420", 0.0f, 3.0f, 8000.0f, 600, 420, 200.0f, 0.05f, 0},
      {"a range that starts later scrolls to its start", 1.0f, 2.0f, 4000.0f, 500, 420, 500.0f, 0.1f, 500},
      {"an hour is held at the widest zoom, 8 pixels per second", 0.0f, 3600.0f, 1000.0f, 800, 1050, 8.0f, 1.0f,
       0},
      {"an instant takes the narrowest zoom, centred", 2.0f, 2.0f, 1000.0f, 800, 1050, 32768.0f, 1.0f, 65136},
      {"a few hertz are held at 25 pixels per Hz", 0.0f, 1.0f, 2.0f, 100, 420, 100.0f, 25.0f, 0},
      {"30 kHz on a short view is held at 0.035 pixels per Hz", 0.0f, 1.0f, 30000.0f, 100, 100, 100.0f, 0.035f,
       0},
      {"a range before 0 shows from 0", -1.0f, 1.0f, 1000.0f, 100, 1050, 100.0f, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZTFitZoom fit;
    ASSERT_TRUE(FitZoom(c.start, c.end, c.maxFreq, c.width, c.height, fit));
    EXPECT_FLOAT_EQ(fit.hScale, c.hScale);
    EXPECT_NEAR(fit.vScale, c.vScale, 1e-6f);
    EXPECT_EQ(fit.scrollX, c.scrollX);
  }
}

TEST(ViewMathTest, FitZoomRefusesWhatCannotBeFitted) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float start, end, maxFreq;
    int width, height;
  };
  const Case cases[] = {
      {"end before start", 2.0f, 1.0f, 1000.0f, 100, 100},
      {"ends before 0", -3.0f, -1.0f, 1000.0f, 100, 100},
      {"no frequency above 0", 0.0f, 1.0f, 0.0f, 100, 100},
      {"a time that is not a number", nan, 1.0f, 1000.0f, 100, 100},
      {"an infinite end", 0.0f, inf, 1000.0f, 100, 100},
      {"an infinite frequency", 0.0f, 1.0f, inf, 100, 100},
      {"a view of no width", 0.0f, 1.0f, 1000.0f, 0, 100},
      {"a view of no height", 0.0f, 1.0f, 1000.0f, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZTFitZoom fit;
    // Preset so that the check below can see a refused fit leave its output unwritten.
    fit.hScale = 123.0f;
    EXPECT_FALSE(FitZoom(c.start, c.end, c.maxFreq, c.width, c.height, fit));
    EXPECT_EQ(fit.hScale, 123.0f) << "left untouched";
  }
}

// The tick list runs in time order with major and minor ticks mixed. ticks[1] is the minor tick at
// 0.5 s, which lies 0.5 x 200 = 100 pixels right of the origin passed as the last argument.
TEST(ViewMathTest, TimeAxisTicksAt200And1000PixelsPerSecond) {
  // 200 px/s over 600 px: 0 .. 3 s, major every second, minor every 0.5 s.
  auto ticks = TimeAxisTicks(200.0f, 0.0f, 0, 600, 48);
  EXPECT_EQ(Labels(ticks, true), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Labels(ticks, false), (std::vector<std::string>{"0.5", "1.5", "2.5"}));
  EXPECT_EQ(ticks.front().position, 48);
  EXPECT_EQ(ticks[1].position, 48 + 100);

  // 1000 px/s over 250 px: major every 0.1 s, minor every 0.05 s.
  ticks = TimeAxisTicks(1000.0f, 0.0f, 0, 250, 48);
  EXPECT_EQ(Labels(ticks, true), (std::vector<std::string>{"0.0", "0.1", "0.2"}));
  EXPECT_EQ(Labels(ticks, false), (std::vector<std::string>{"0.05", "0.15"}));

  // Scrolled by 300 px at 200 px/s: the first tick is at 1.5 s.
  ticks = TimeAxisTicks(200.0f, 0.0f, 300, 200, 48);
  // ticks.front() below needs a non-empty list. 300 px at 200 px/s is 1.5 s, a minor tick on the
  // left edge, so it lands on the origin 48.
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front().label, "1.5");
  EXPECT_EQ(ticks.front().position, 48);
}

TEST(ViewMathTest, FrequencyAxisAtTheDefaultScaleHasMajorTicksEvery1000Hz) {
  // 0.25 px/Hz, 22100 Hz ceiling: virtual height 5525; the lowest 1000 px.
  const int height = 5525;
  // Scrolled to the bottom 1000 of 5525 pixels, the view spans 1000 / 0.25 = 4000 Hz above 0. That
  // gives the majors up to 3000 and the minors up to 3500 checked next.
  auto ticks = FrequencyAxisTicks(0.25f, 0.0f, height, height - 1000, 1000);
  const auto major = Labels(ticks, true), minor = Labels(ticks, false);
  EXPECT_EQ(major, (std::vector<std::string>{"0", "1000", "2000", "3000"}));
  EXPECT_EQ(minor, (std::vector<std::string>{"500", "1500", "2500", "3500"}));
  EXPECT_EQ(ticks.front().position, 1000) << "0 Hz at the bottom edge of the view";

  // 4 px/Hz (vs x 100 = 400): major every 100 Hz, minor every 10 Hz.
  ticks = FrequencyAxisTicks(4.0f, 0.0f, 4000, 3800, 200);
  EXPECT_EQ(Labels(ticks, true), (std::vector<std::string>{"0"}));
  EXPECT_EQ(Labels(ticks, false), (std::vector<std::string>{"10", "20", "30", "40"}));
  // 8 px/Hz: major every 10 Hz, minor every 5 Hz.
  ticks = FrequencyAxisTicks(8.0f, 0.0f, 8000, 7800, 200);
  EXPECT_EQ(Labels(ticks, true), (std::vector<std::string>{"0", "10", "20"}));
}

// Keys follow 69 + 12 log2(f / 440). 8 Hz gives 69 - 69.376 = -0.376, still named C-1, while 5 Hz
// gives -8.513 with a dash for the note. At 1 Hz and below both labels are dashes.
TEST(ViewMathTest, PitchLabelsOfTheCursorWindow) {
  struct Case {
    float frequency;
    const char *key, *note;
  };
  const Case cases[] = {
      {440.0f, "69.000", "A4"}, {261.63f, "60.000", "C4"}, {27.5f, "21.000", "A0"},
      {8.0f, "-0.376", "C-1"},  {5.0f, "-8.513", "-"},     {0.5f, "-", "-"},
      {1.0f, "-", "-"},
  };
  for (const Case& c : cases) {
    wxString key, note;
    PitchLabels(c.frequency, key, note);
    EXPECT_EQ(key, c.key) << c.frequency;
    EXPECT_EQ(note, c.note) << c.frequency;
  }
  // 27.487 is nearest key 27, which is named with a flat as Eb1.
  EXPECT_EQ(NoteNameForKey(27.487), "Eb1");
}

TEST(ViewMathTest, MappingRoundTripsThroughPixels) {
  ZTViewMapping m;
  m.hScale = 200.0f;
  m.vScale = 0.25f;
  m.virtualHeight = 5525;
  m.scrollX = 100;
  m.scrollY = 4525;
  // 0.5 s x 200 - scrollX 100 = 0, and 0 Hz lies at 5525 - 4525 = 1000, the bottom of a 1000-pixel
  // view. The round trips may drift by one pixel's worth: 1/200 s of time, or 1/0.25 = 4 Hz of
  // frequency.
  EXPECT_EQ(m.X(0.5f), 0);
  EXPECT_EQ(m.Y(0.0f), 1000);
  EXPECT_NEAR(m.Time(m.X(1.25f)), 1.25f, 1.0f / 200.0f) << "one pixel of time";
  EXPECT_NEAR(m.Frequency(m.Y(440.0f)), 440.0f, 4.0f) << "one pixel of frequency";
}

TEST(ViewMathTest, AxisTitleMovesToAGapInsteadOfHidingALabel) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> labels;
    int preferred;
    int expected;
  };
  // A title 50 pixels wide on a 400-pixel axis, kept 2 pixels from labels.
  const Case cases[] = {
      {"no labels", {}, 175, 175},
      {"clear of the labels", {{100, 120}, {300, 320}}, 175, 175},
      {"a label under it: the nearest clear place", {{190, 210}}, 175, 138},
      {"nearer on the right", {{160, 180}}, 175, 182},
      {"labels every 60 pixels leave only wider gaps", {{0, 20}, {60, 80}, {120, 140}, {180, 200}, {240, 260}}, 175,
       262},
      {"no room anywhere: it stays", {{0, 400}}, 175, 175},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A title at x covers x to x + 50 and needs 2 clear pixels on each side. A label at 190..210
    // leaves 190 - 52 = 138 on the left and 212 on the right, both 37 from 175, and the left is
    // taken. Gaps of 40 between labels set every 60 pixels are too narrow for 54, so only 262
    // onwards fits.
    const int x = PlaceAxisTitle(c.labels, 50, c.preferred, 0, 400, 2);
    EXPECT_EQ(x, c.expected);
    // A title left at its preferred place is exempt, because in the no-room case it still overlaps
    // the label. With no labels the loop has nothing to check.
    if (x != c.preferred || c.labels.empty()) {
      for (const auto& label : c.labels) EXPECT_TRUE(x + 52 <= label.first || label.second <= x - 2);
    }
  }
}

} // namespace
