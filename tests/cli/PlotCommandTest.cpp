// zolta-cli plot, run as the user runs it, without a display: the
// pictures are read back and the partials and spectrogram ridges looked
// for where their times and frequencies put them inside the drawn frame.

#include "CliRunner.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <wx/confbase.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  int Sum(int x, int y) const {
    const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
    return p[0] + p[1] + p[2];
  }
  bool Black(int x, int y) const { return Sum(x, y) == 0; }
  // A loud partial's line (black) or breakpoint dot (dark red).
  bool Dark(int x, int y) const { return Sum(x, y) < 250; }
  bool White(int x, int y) const { return Sum(x, y) == 3 * 255; }
};

Picture ReadPng(const std::string& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return Picture();
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

// The plot area: the pixels inside the one-pixel black frame, found as the
// first long black lines crossing the picture's middle row and column.
struct Area {
  int left = -1, top = -1, right = -1, bottom = -1; // inclusive, inside the frame
  int X(double t, double t0, double t1) const {
    return left + static_cast<int>((t - t0) / (t1 - t0) * (right - left + 1));
  }
  int Y(double f, double f0, double f1) const {
    return bottom - static_cast<int>((f - f0) / (f1 - f0) * (bottom - top + 1));
  }
};

Area FindArea(const Picture& p) {
  const auto verticalLine = [&](int x) {
    for (int y = p.height / 2 - 40; y <= p.height / 2 + 40; ++y)
      if (!p.Black(x, y)) return false;
    return true;
  };
  const auto horizontalLine = [&](int y) {
    for (int x = p.width / 2 - 40; x <= p.width / 2 + 40; ++x)
      if (!p.Black(x, y)) return false;
    return true;
  };
  Area a;
  for (int x = 0; x < p.width && a.left < 0; ++x)
    if (verticalLine(x)) a.left = x + 1;
  // Rightwards from the left edge: a legend's frame may stand right of the
  // area's.
  for (int x = a.left + 1; x < p.width && a.right < 0; ++x)
    if (verticalLine(x)) a.right = x - 1;
  for (int y = 0; y < p.height && a.top < 0; ++y)
    if (horizontalLine(y)) a.top = y + 1;
  for (int y = p.height - 1; y >= 0 && a.bottom < 0; --y)
    if (horizontalLine(y)) a.bottom = y - 1;
  return a;
}

// One loud partial at 440 Hz from 0.5 s to 1.5 s, and a second quiet
// partial (light grey) that sets the time range to 0 .. 2 s and the highest
// frequency to 1000 Hz.
const char kPartials[] = "par-text-partials-format\npoint-type time frequency amplitude\npartials-count 2\n"
                         "partials-data\n0 3 0.5 1.5\n0.5 440 0.1 1.0 440 0.1 1.5 440 0.1\n"
                         "1 2 0.0 2.0\n0.0 1000 0.0008 2.0 1000 0.0008\n";
const char kNoPartials[] = "par-text-partials-format\npoint-type time frequency amplitude\npartials-count 0\n"
                           "partials-data\n";

// Two seconds of a 1000 Hz sine at 8000 Hz, as a float WAV file.
void WriteTone(const std::string& path) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  std::vector<float> x(16000);
  for (size_t n = 0; n < x.size(); ++n)
    x[n] = static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * n / 8000.0));
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_write_float(f, x.data(), static_cast<sf_count_t>(x.size()));
  sf_close(f);
}

class PlotCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    wxConfigBase::Get()->DeleteAll(); // the program reads the same private store
    wxConfigBase::Get()->Flush();
    // The command must draw without a display.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    dir = MakeTestDir("plot-cli");
    partials = dir + "/partials.txt";
    std::ofstream(partials) << kPartials;
  }
  Picture Plot(const std::vector<std::string>& options, const std::string& name = "out.png") {
    std::vector<std::string> args = {"plot", partials, "-o", dir + "/" + name};
    args.insert(args.end(), options.begin(), options.end());
    const CliResult r = RunCli(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return ReadPng(dir + "/" + name);
  }
  std::string dir, partials;
};

TEST_F(PlotCommandTest, PartialLiesWhereItsTimeAndFrequencyPutIt) {
  struct Case {
    std::vector<std::string> options;
    int width, height;
    double t0, t1, f0, f1; // the range shown
  };
  const Case cases[] = {
      {{}, 1600, 1000, 0.0, 2.0, 0.0, 1050.0}, // defaults: the set's range, 5% above its highest partial
      {{"--width", "640", "--height", "480"}, 640, 480, 0.0, 2.0, 0.0, 1050.0},
      {{"--start", "0.25", "--end", "1.25", "--fmin", "200", "--fmax", "700", "--width=900", "--height=300"},
       900,
       300,
       0.25,
       1.25,
       200.0,
       700.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const Picture p = Plot(c.options);
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    const Area a = FindArea(p);
    ASSERT_GT(a.left, 0);
    ASSERT_GT(a.top, 0);
    ASSERT_GT(a.right, a.left + 100);
    ASSERT_GT(a.bottom, a.top + 100);
    const int y = a.Y(440.0, c.f0, c.f1);
    for (double t : {0.6, 1.0, 1.2}) {
      const int x = a.X(t, c.t0, c.t1);
      // The line is three pixels wide, centred on its row (one pixel of
      // rounding either way).
      EXPECT_TRUE(p.Dark(x, y) || p.Dark(x, y - 1) || p.Dark(x, y + 1)) << "t = " << t;
      // Away from it the background stays white.
      EXPECT_TRUE(p.White(x, y - 20)) << "t = " << t;
      EXPECT_TRUE(p.White(x, y + 20)) << "t = " << t;
    }
    // Before the partial starts its row is white.
    if (c.t0 < 0.4) {
      EXPECT_TRUE(p.White(a.X(0.4, c.t0, c.t1), y));
    }
  }
}

TEST_F(PlotCommandTest, SoundsRidgeLiesAtTheTonesRowAndTheResidualRemovesIt) {
  const std::string tone = dir + "/tone.wav", analysis = dir + "/tone.sdif";
  WriteTone(tone);
  const CliResult analyzed = RunCli(dir, {"analyze", tone, "-o", analysis});
  ASSERT_EQ(analyzed.status, 0) << analyzed.err;

  // The partials of kPartials lie below 1000 Hz's row: its ridge is clear.
  const Picture source = Plot({"--sound", tone, "--fmax", "2000", "--height", "500"}, "source.png");
  ASSERT_EQ(source.height, 500);
  const Area a = FindArea(source);
  const int ridge = a.Y(1000.0, 0.0, 2000.0);
  for (double t : {0.4, 1.0, 1.6}) {
    const int x = a.X(t, 0.0, 2.0);
    int brightest = a.top;
    for (int y = a.top; y <= a.bottom; ++y)
      if (source.Sum(x, y) > source.Sum(x, brightest) && std::abs(y - a.Y(440.0, 0.0, 2000.0)) > 3)
        brightest = y;
    EXPECT_NEAR(brightest, ridge, 2) << "t = " << t;
    // Under the underlay nothing is white any more.
    EXPECT_FALSE(source.White(x, a.top + 5));
  }
  // The colour scale stands right of the area: its map's last colour at the
  // top, its first at the bottom.
  int bar = a.right + 2;
  const int middle = (a.top + a.bottom) / 2;
  while (bar < source.width && (source.White(bar, middle) || source.Black(bar, middle))) ++bar;
  ASSERT_LT(bar, source.width) << "no colour scale";
  EXPECT_GT(source.Sum(bar + 2, a.top + 1), 450);
  EXPECT_LT(source.Sum(bar + 2, a.bottom - 1), 250);

  // The residual of the tone's own analysis: dark where the ridge was.
  partials = analysis;
  const Picture residual =
      Plot({"--sound", tone, "--residual", "--fmax", "2000", "--height", "500"}, "residual.png");
  const Area b = FindArea(residual);
  ASSERT_EQ(b.top, a.top);
  ASSERT_EQ(b.left, a.left);
  const int x = a.X(1.0, 0.0, 2.0);
  int sourceBright = 0, residualBright = 0;
  for (int y = ridge - 8; y <= ridge + 8; ++y) {
    // Leave out the partial's black line drawn over the ridge.
    if (source.Sum(x, y) > 60) sourceBright = std::max(sourceBright, source.Sum(x, y));
    if (residual.Sum(x, y) > 60) residualBright = std::max(residualBright, residual.Sum(x, y));
  }
  // Viridis: the ridge is near its yellow end (sum above 450), the floor is
  // dark violet (about 150).
  EXPECT_GT(sourceBright, 450);
  EXPECT_LT(residualBright, 300);
}

// Over a spectrogram the quiet partial on the tone's ridge lets the ridge's
// colour show through instead of covering it in light grey; the loud
// partial stays black. Without one both are drawn in their greys.
TEST_F(PlotCommandTest, QuietPartialsRecedeIntoTheSpectrogram) {
  const std::string tone = dir + "/tone.wav";
  WriteTone(tone);
  struct Case {
    std::vector<std::string> options;
    bool underlay;
  };
  const Case cases[] = {{{"--fmax", "2000", "--height", "500"}, false},
                        {{"--sound", tone, "--fmax", "2000", "--height", "500"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.underlay ? "over the spectrogram" : "on white");
    const Picture p = Plot(c.options);
    const Area a = FindArea(p);
    ASSERT_GT(a.right, a.left + 100);
    // Between the loud partial's breakpoints (whose dots are dark red).
    const int x = a.X(1.2, 0.0, 2.0);
    // The three rows of each line (one pixel of rounding either way).
    const int quiet = a.Y(1000.0, 0.0, 2000.0), loud = a.Y(440.0, 0.0, 2000.0);
    for (int y = quiet - 1; y <= quiet + 1; ++y) {
      const unsigned char* rgb = &p.rgb[3 * (static_cast<size_t>(y) * p.width + x)];
      const int spread = std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]});
      if (c.underlay) {
        // The colours of viridis around its yellow end: far from grey.
        EXPECT_GT(spread, 40) << "y = " << y;
      } else if (y == quiet) {
        EXPECT_EQ(spread, 0);
        EXPECT_GT(rgb[0], 220) << "light grey";
      }
    }
    EXPECT_TRUE(p.Black(x, loud) || p.Black(x, loud - 1) || p.Black(x, loud + 1));
  }
}

TEST_F(PlotCommandTest, RefusalsAreOneLineAndWriteNothing) {
  const std::string out = dir + "/refused.png", tone = dir + "/tone.wav", empty = dir + "/empty.txt";
  WriteTone(tone);
  std::ofstream(empty) << kNoPartials;
  const std::string huge = dir + "/huge.txt"; // a frequency beyond single precision
  std::ofstream(huge) << "par-text-partials-format\npoint-type time frequency amplitude\npartials-count 1\n"
                         "partials-data\n0 2 0.0 1.0\n0.0 1e39 0.1 1.0 440 0.1\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error; // part of the one line
  };
  const std::vector<Case> cases = {
      {{"plot", partials}, 2, "--output"},
      {{"plot", partials, "-o", out, "--residual"}, 2, "--sound"},
      {{"plot", partials, "-o", out, "--width", "50"}, 2, "--width"},
      {{"plot", partials, "-o", out, "--height", "4097"}, 2, "--height"},
      {{"plot", partials, "-o", out, "--start", "1", "--end", "0.5"}, 2, "must lie after the start time"},
      {{"plot", partials, "-o", out, "--start", "3"}, 2, "must lie after the start time"},
      {{"plot", partials, "-o", out, "--fmin", "500", "--fmax", "100"}, 2, "must lie above the lowest"},
      {{"plot", partials, "-o", out, "--fmin", "-5"}, 2, "--fmin must not be negative"},
      {{"plot", partials, "-o", out, "--end", "inf"}, 2, "finite"},
      {{"plot", partials, "-o", out, "--fmax", "nan"}, 2, "finite"},
      {{"plot", dir + "/missing.txt", "-o", out}, 1, "missing.txt: no such file"},
      {{"plot", tone, "-o", out}, 1, "tone.wav: is a sound file"},
      {{"plot", partials, "-o", out, "--sound", dir + "/missing.wav"}, 1, "missing.wav: no such file"},
      {{"plot", partials, "-o", out, "--sound", partials}, 1, "partials.txt: not a sound file"},
      {{"plot", empty, "-o", out}, 1, "empty.txt: holds no partials"},
      {{"plot", huge, "-o", out}, 1, "huge.txt: its 0 .. 1 s and 0 .. inf Hz cannot be drawn"},
      {{"plot", partials, "-o", out, "--start", "0", "--end", "1e-300", "--fmin", "0", "--fmax", "1"},
       2,
       "cannot be drawn"},
      {{"plot", partials, "-o", out, "--sound", tone, "--residual"}, 1, "no phases"},
      {{"plot", partials, "-o", dir + "/no/such/folder.png"}, 1, "folder.png"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli(dir, c.args);
    std::string line = c.args.back();
    EXPECT_EQ(r.status, c.status) << line << ": " << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << line << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << line << ": " << r.err;
    EXPECT_FALSE(Exists(out)) << line;
  }
}

} // namespace
