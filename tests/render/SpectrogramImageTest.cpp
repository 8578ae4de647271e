/*
 * Checks how a computed spectrogram becomes a wxImage and which area gets computed. Picture builds
 * a grid of dB values by hand, so that each image pixel can be compared with SpectrogramColour for
 * its cell, with the image's top row showing the grid's highest row; spectrograms without a usable
 * picture must give no image. SpectrogramRequestForArea is checked against ZTViewMapping's own
 * pixel-to-time and pixel-to-frequency conversions. A real 1 kHz tone, written with libsndfile and
 * passed through ComputeSpectrogram, then ties the brightest image row to the row where the
 * mapping puts 1000 Hz.
 */
#include "render/SpectrogramImage.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

ZTSpectrogram Picture(int columns, int rows) {
  ZTSpectrogram s;
  s.status = ZTSpectrogramStatus::kOk;
  s.columns = columns;
  s.rows = rows;
  // A ramp from -100 rising 7 per cell, so no two cells are equal: a 4 by 3 picture runs from -100
  // (i = 0) to -23 (i = 11).
  for (int i = 0; i < columns * rows; ++i) s.db.push_back(-100.0f + 7.0f * i);
  return s;
}

TEST(SpectrogramImageTest, TopRowIsTheHighestFrequencyInEveryMap) {
  const ZTSpectrogram s = Picture(4, 3);
  for (ZTColourMap map : {ZTColourMap::kGrey, ZTColourMap::kViridis}) {
    // The range -100 to 80 covers every value of the 4 by 3 ramp.
    const wxImage image = SpectrogramImage(s, -100.0f, 80.0f, map);
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(image.GetWidth(), 4);
    ASSERT_EQ(image.GetHeight(), 3);
    for (int j = 0; j < 3; ++j)
      for (int c = 0; c < 4; ++c) {
        // Image row j shows grid row 2 - j, so image row 0 is grid row 2, the highest of the
        // three, and the grid comes out upside down in the image.
        const ZTRGB want = SpectrogramColour(s.At(c, 2 - j), -100.0f, 80.0f, map);
        EXPECT_EQ(image.GetRed(c, j), want.r) << c << "," << j;
        EXPECT_EQ(image.GetGreen(c, j), want.g) << c << "," << j;
        EXPECT_EQ(image.GetBlue(c, j), want.b) << c << "," << j;
      }
  }
}

TEST(SpectrogramImageTest, NoPictureGivesNoImage) {
  ZTSpectrogram failed = Picture(2, 2);
  failed.status = ZTSpectrogramStatus::kUnreadableFile;
  ZTSpectrogram truncated = Picture(2, 2);
  truncated.db.pop_back();
  // Four spectrograms without a usable picture: a failed status, three values for a 2 by 2 grid,
  // zero columns, and a default-constructed one.
  for (const ZTSpectrogram& s : {failed, truncated, Picture(0, 5), ZTSpectrogram()})
    EXPECT_FALSE(SpectrogramImage(s, -100.0f, 80.0f, ZTColourMap::kGrey).IsOk());
}

// Mappings as the view makes them: scrolled or not, with origins off zero.
const ZTViewMapping kMappings[] = {
    {0.0f, 0.0f, 200.0f, 0.25f, 1000, 0, 0},
    {0.5f, 100.0f, 1234.5f, 0.8f, 4000, 731, 1250},
    {-0.2f, 0.0f, 8.0f, 0.035f, 800, 3, 7},
};

TEST(SpectrogramImageTest, RequestCoversTheAreasPixels) {
  const wxRect area(17, 9, 300, 200);
  for (const ZTViewMapping& m : kMappings) {
    const ZTSpectrogramRequest r = SpectrogramRequestForArea(m, area, "x.wav");
    EXPECT_EQ(r.path, "x.wav");
    EXPECT_EQ(r.channel, kSpectrogramMix);
    // One spectrogram cell per pixel of the area.
    EXPECT_EQ(r.columns, 300);
    EXPECT_EQ(r.rows, 200);
    // The mapping rounds to the nearest pixel, so the edges lie halfway
    // between the mapping's own times and frequencies of the pixels on
    // either side of them (float arithmetic there).
    const auto time = [&](int x) { return 0.5 * (double(m.Time(x - 1)) + m.Time(x)); };
    const auto frequency = [&](int y) { return 0.5 * (double(m.Frequency(y - 1)) + m.Frequency(y)); };
    // The end edge is GetRight() + 1, here 17 + 300 = 317, the pixel after the last column. Each
    // tolerance is relative: 1e-5 times one plus the value.
    EXPECT_NEAR(r.startTime, time(area.x), 1e-5 * (1.0 + std::abs(r.startTime)));
    EXPECT_NEAR(r.endTime, time(area.GetRight() + 1), 1e-5 * (1.0 + std::abs(r.endTime)));
    // Pixel rows grow downward while frequency falls, so the top row gives highFrequency and the
    // row below GetBottom() gives lowFrequency.
    EXPECT_NEAR(r.highFrequency, frequency(area.y), 1e-5 * (1.0 + r.highFrequency));
    EXPECT_NEAR(r.lowFrequency, frequency(area.GetBottom() + 1), 1e-5 * (1.0 + std::abs(r.lowFrequency)));
  }
  // A zero-width area asks for zero columns instead of failing.
  EXPECT_EQ(SpectrogramRequestForArea(kMappings[0], wxRect(0, 0, 0, 10), "x.wav").columns, 0);
}

// A tone's ridge lands on the pixel row where the painter draws the tone.
TEST(SpectrogramImageTest, ToneRidgeLiesWhereThePartialIsDrawn) {
  constexpr double kSr = 8000.0, kHz = 1000.0;
  const std::string path = testing::TempDir() + "/render-tone.wav";
  SF_INFO info{};
  info.samplerate = static_cast<int>(kSr);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // Two seconds of a 0.5-amplitude sine at 1 kHz, sampled at 8 kHz.
  std::vector<float> x(static_cast<size_t>(2 * kSr));
  for (size_t n = 0; n < x.size(); ++n) x[n] = static_cast<float>(0.5 * std::sin(2 * M_PI * kHz * n / kSr));
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_write_float(f, x.data(), static_cast<sf_count_t>(x.size()));
  sf_close(f);

  ZTViewMapping m;
  m.hScale = 200.0f;
  m.vScale = 0.1f;
  m.virtualHeight = 400; // 0 .. 4000 Hz
  // A scrolled view, so this request also has an origin off zero.
  m.scrollX = 40;
  const wxRect area(10, 20, 200, 300);
  const ZTSpectrogram s = ComputeSpectrogram(SpectrogramRequestForArea(m, area, path));
  ASSERT_EQ(s.status, ZTSpectrogramStatus::kOk) << s.message;
  const wxImage image = SpectrogramImage(s, -100.0f, 100.0f, ZTColourMap::kGrey);
  ASSERT_TRUE(image.IsOk());
  // Image row 0 lies at area.y, so the expected row is the mapping's y for 1000 Hz less the area's
  // top.
  const int expected = m.Y(kHz) - area.y;
  for (int c : {0, 100, 199}) {
    // Row 0 starts as the best row. The strict comparison keeps the topmost of equally bright
    // rows.
    int brightest = 0;
    for (int j = 1; j < image.GetHeight(); ++j)
      if (image.GetRed(c, j) > image.GetRed(c, brightest)) brightest = j;
    // One row either way: a row edge can fall on either side of the tone.
    EXPECT_NEAR(brightest, expected, 1) << "column " << c;
  }
  // Removes the temporary WAV file.
  std::remove(path.c_str());
}

} // namespace
