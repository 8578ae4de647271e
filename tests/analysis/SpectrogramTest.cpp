/*
 * Checks ComputeSpectrogram and SpectrogramColour against sounds whose content is known. Each test
 * writes a WAV file with WriteTestSound, asks for a columns × rows grid of dB cells over a time
 * range and a frequency band, and reads the result through At(column, row) and the flat db vector.
 * The parameterised suites cover four things: tones that must peak in a predicted row at their own
 * level, inputs that must yield nothing but the floor value, requests that must be refused or come
 * back empty, and levels that must map to set colours. The remaining tests cover tones that change
 * over time, non-finite samples, the end of the file, threads, cancellation and the lightness of
 * the Viridis map.
 */
#include "analysis/Spectrogram.h"

#include "SoundFixtures.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Returns the row holding the column's largest cell. The strict comparison keeps the lowest row on
// ties, and a grid with fewer than two rows gives row 0.
int PeakRow(const ZTSpectrogram& s, int column) {
  int best = 0;
  for (int r = 1; r < s.rows; ++r)
    if (s.At(column, r) > s.At(column, best)) best = r;
  return best;
}

// Builds a request for the time range [t0, t1] and the band [f0, f1], with one cell per row and
// column. The channel defaults to kSpectrogramMix, and an index picks a single channel instead.
ZTSpectrogramRequest Request(const std::string& path, double t0, double t1, double f0, double f1, int columns,
                             int rows, int channel = kSpectrogramMix) {
  ZTSpectrogramRequest q;
  q.path = path;
  q.channel = channel;
  q.startTime = t0;
  q.endTime = t1;
  q.lowFrequency = f0;
  q.highFrequency = f1;
  q.columns = columns;
  q.rows = rows;
  return q;
}

// One tone case. toneChannel carries the cosine, requestChannel is what the request asks for, and
// the band [f0, f1] is split into rows.
struct ToneCase {
  const char* name;
  int rate;
  int channels;
  int toneChannel; // the other channels are silent
  int requestChannel;
  double frequency, amplitude;
  double f0, f1;
  int rows;
};

// 2 s files, looked at over [0.8, 1.2] s so that every window (0.74 s at
// most) lies inside the tone.
const ToneCase kToneCases[] = {
    {"BinCentredMono", 8000, 1, 0, kSpectrogramMix, 1000.0, 0.5, 0.0, 4000.0, 100},
    {"BetweenBinsNarrowBand", 44100, 1, 0, 0, 3000.7, 0.25, 2000.0, 4000.0, 200},
    {"SecondChannelOfStereo", 22050, 2, 1, 1, 440.0, 0.7, 0.0, 2000.0, 500},
    {"RowsNarrowerThanBins", 44100, 1, 0, kSpectrogramMix, 1000.0, 0.5, 990.0, 1010.0, 400},
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class SpectrogramToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SpectrogramToneTest, PeaksInTheToneRowAtItsLevelInEveryColumn) {
  const ToneCase& c = GetParam();
  const auto tone = Cosine(c.amplitude, c.frequency, c.rate);
  const int toneChannel = c.toneChannel;
  const std::string path =
      WriteTestSound(MakeTestDir("spectrogram"), "tone.wav", c.rate, c.channels, 2L * c.rate,
                     [&](long f, int ch) { return ch == toneChannel ? tone(f, ch) : 0.0f; });
  const int columns = 6;
  const ZTSpectrogram s =
      ComputeSpectrogram(Request(path, 0.8, 1.2, c.f0, c.f1, columns, c.rows, c.requestChannel));
  ASSERT_EQ(s.status, ZTSpectrogramStatus::kOk) << s.message;
  ASSERT_EQ(s.db.size(), size_t(columns) * c.rows);
  const double rowHz = (c.f1 - c.f0) / c.rows;
  // The row is the tone's offset into the band divided by the row height. For BinCentredMono, 4000
  // / 100 gives 40 Hz a row and 1000 / 40 gives row 25. For BetweenBinsNarrowBand, 2000 / 200
  // gives 10 Hz and 1000.7 / 10 truncates to row 100. For RowsNarrowerThanBins, rows are 0.05 Hz
  // and 10 / 0.05 gives row 200.
  const int expectedRow = int((c.frequency - c.f0) / rowHz);
  // The strongest bin lies within half a bin of the tone: one row, or more
  // when the transform's size limit makes bins wider than rows.
  const double binHz = s.sampleRate / s.fftSize;
  // Half a bin expressed in rows, rounded up and never below 1. If bins were 5 Hz wide with 0.05
  // Hz rows, the tolerance would be 2.5 / 0.05 = 50 rows.
  const int rowTolerance = std::max(1, int(std::ceil(binHz / 2.0 / rowHz)));
  // A Hann window loses at most 1.42 dB to a tone between two bins.
  const double levelTolerance = 1.5;
  for (int col = 0; col < columns; ++col) {
    const int row = PeakRow(s, col);
    EXPECT_NEAR(row, expectedRow, rowTolerance) << "column " << col;
    // A cell reads the tone's peak amplitude in dB, so an amplitude of 0.5 should give about
    // -6.02.
    EXPECT_NEAR(s.At(col, row), 20.0 * std::log10(c.amplitude), levelTolerance) << "column " << col;
  }
}

INSTANTIATE_TEST_SUITE_P(Tones, SpectrogramToneTest, ::testing::ValuesIn(kToneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpectrogramTest, TwoTonesAtDifferentTimesLandInTheirColumns) {
  const int rate = 8000;
  const auto low = Cosine(0.5, 500.0, rate), high = Cosine(0.5, 1500.0, rate);
  const std::string path =
      WriteTestSound(MakeTestDir("spectrogram"), "two.wav", rate, 1, 2L * rate,
                     [&](long f, int ch) { return f < rate ? low(f, ch) : high(f, ch); });
  // Column centres 0.1 s apart from 0.1 s: none within a window (32 ms) of
  // the switch at 1 s.
  const ZTSpectrogram s = ComputeSpectrogram(Request(path, 0.0, 2.0, 0.0, 4000.0, 10, 100));
  ASSERT_EQ(s.status, ZTSpectrogramStatus::kOk) << s.message;
  // The 100 rows over 4000 Hz are 40 Hz each, so 500 Hz falls in row 12 and 1500 Hz in row 37. The
  // ten 0.2 s columns split at column 5, which is where the tone switches at 1 s.
  for (int col = 0; col < 10; ++col) EXPECT_EQ(PeakRow(s, col), col < 5 ? 12 : 37) << "column " << col;
}

TEST(SpectrogramTest, NonFiniteSamplesCountAsSilence) {
  const int rate = 8000;
  const auto tone = Cosine(0.5, 1000.0, rate);
  const std::string path =
      WriteTestSound(MakeTestDir("spectrogram"), "spiky.wav", rate, 1, rate, [&](long f, int ch) {
        // Every 97th frame is NaN and every 89th is infinite, which is about 2.2% of the frames.
        // Frame 0 takes the NaN branch.
        if (f % 97 == 0) return std::numeric_limits<float>::quiet_NaN();
        if (f % 89 == 0) return std::numeric_limits<float>::infinity();
        return tone(f, ch);
      });
  const ZTSpectrogram s = ComputeSpectrogram(Request(path, 0.0, 1.0, 0.0, 4000.0, 8, 100));
  ASSERT_EQ(s.status, ZTSpectrogramStatus::kOk) << s.message;
  // About 2% of the samples zeroed: the tone loses well under 1 dB.
  for (int col = 0; col < 8; ++col) {
    // 1000 Hz over 40 Hz rows gives row 25.
    EXPECT_EQ(PeakRow(s, col), 25) << "column " << col;
    EXPECT_NEAR(s.At(col, 25), 20.0 * std::log10(0.5), 1.0) << "column " << col;
  }
}

TEST(SpectrogramTest, ColumnsPastTheEndOfTheFileAreAtTheFloor) {
  const int rate = 8000;
  const std::string path =
      WriteTestSound(MakeTestDir("spectrogram"), "short.wav", rate, 1, rate, Cosine(0.5, 1000.0, rate));
  // 1 s of sound seen over 4 s: columns centred at 0.25 s and 0.75 s hold
  // the tone, those from 1.25 s on hold no sample.
  const ZTSpectrogram s = ComputeSpectrogram(Request(path, 0.0, 4.0, 0.0, 4000.0, 8, 50));
  ASSERT_EQ(s.status, ZTSpectrogramStatus::kOk) << s.message;
  // With 8 columns over 4 s, each column is 0.5 s wide. Columns 0 and 1 lie over the sound and
  // must rise above -10 dB.
  for (int col = 0; col < 2; ++col) EXPECT_GT(s.At(col, PeakRow(s, col)), -10.0f);
  // The floor check starts at column 3, which is centred at 1.75 s.
  for (int col = 3; col < 8; ++col)
    for (int r = 0; r < s.rows; ++r) ASSERT_EQ(s.At(col, r), kSpectrogramFloorDb) << col << "," << r;
}

// sample gives the value for a frame and a channel, channel is the channel requested, and [t0, t1]
// is the time range viewed.
struct FloorCase {
  const char* name;
  int channels;
  std::function<float(long, int)> sample;
  int channel;
  double t0, t1;
};

// SilentChannelOfStereo asks for the silent channel 0 while channel 1 carries a sine. The two
// range cases place every column before the 1 s file or far beyond it, up to 1e300 s.
const FloorCase kFloorCases[] = {
    {"Silence", 1, [](long, int) { return 0.0f; }, kSpectrogramMix, 0.0, 1.0},
    {"NotANumberAndInfinities", 1,
     [](long f, int) {
       const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
       // Frames are non-negative, so f % 3 cycles through NaN, +infinity and -infinity in turn.
       return values[f % 3];
     },
     kSpectrogramMix, 0.0, 1.0},
    {"SilentChannelOfStereo", 2, [](long f, int ch) { return ch == 1 ? float(std::sin(f * 0.3)) : 0.0f; }, 0,
     0.0, 1.0},
    {"RangeBeforeTheFile", 1, [](long f, int) { return float(std::sin(f * 0.3)); }, kSpectrogramMix, -5.0,
     -1.0},
    {"RangeFarPastTheFile", 1, [](long f, int) { return float(std::sin(f * 0.3)); }, kSpectrogramMix, 1e12,
     1e300},
};

void PrintTo(const FloorCase& c, std::ostream* os) { *os << c.name; }

class SpectrogramFloorTest : public ::testing::TestWithParam<FloorCase> {};

TEST_P(SpectrogramFloorTest, EveryCellIsTheFloor) {
  const FloorCase& c = GetParam();
  const std::string path =
      WriteTestSound(MakeTestDir("spectrogram"), "floor.wav", 8000, c.channels, 8000, c.sample);
  const ZTSpectrogram s = ComputeSpectrogram(Request(path, c.t0, c.t1, 0.0, 4000.0, 40, 30, c.channel));
  ASSERT_EQ(s.status, ZTSpectrogramStatus::kOk) << s.message;
  // The full 40 × 30 grid is still expected even when no sample falls inside the range.
  ASSERT_EQ(s.db.size(), 40u * 30u);
  for (float v : s.db) ASSERT_EQ(v, kSpectrogramFloorDb);
}

INSTANTIATE_TEST_SUITE_P(Floors, SpectrogramFloorTest, ::testing::ValuesIn(kFloorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// change alters the valid mono request built in the test, and expected is the status that change
// should cause.
struct BadCase {
  const char* name;
  std::function<void(ZTSpectrogramRequest&)> change;
  ZTSpectrogramStatus expected;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// TimeSpanOverflows uses ends whose difference, 3.4e308, overflows a double. TooManyCells keeps
// each side at the maximum but exceeds the limit on the cell count. NoSuchChannel asks for channel
// 1 of a mono file. NoColumns and NoRows are accepted as kOk and return an empty grid.
const BadCase kBadCases[] = {
    {"MissingFile", [](ZTSpectrogramRequest& q) { q.path += ".missing"; },
     ZTSpectrogramStatus::kUnreadableFile},
    {"NotASoundFile", [](ZTSpectrogramRequest& q) { q.path = MakeTestDir("spectrogram"); },
     ZTSpectrogramStatus::kUnreadableFile},
    {"ReversedTimes", [](ZTSpectrogramRequest& q) { q.endTime = q.startTime - 1.0; },
     ZTSpectrogramStatus::kBadRequest},
    {"EmptyTimes", [](ZTSpectrogramRequest& q) { q.endTime = q.startTime; },
     ZTSpectrogramStatus::kBadRequest},
    {"NaNTime", [](ZTSpectrogramRequest& q) { q.startTime = kNaN; }, ZTSpectrogramStatus::kBadRequest},
    {"InfiniteTime", [](ZTSpectrogramRequest& q) { q.endTime = kInf; }, ZTSpectrogramStatus::kBadRequest},
    {"TimeSpanOverflows", [](ZTSpectrogramRequest& q) { q.startTime = -1.7e308, q.endTime = 1.7e308; },
     ZTSpectrogramStatus::kBadRequest},
    {"ReversedFrequencies", [](ZTSpectrogramRequest& q) { q.lowFrequency = 5000.0; },
     ZTSpectrogramStatus::kBadRequest},
    {"NaNFrequency", [](ZTSpectrogramRequest& q) { q.highFrequency = kNaN; },
     ZTSpectrogramStatus::kBadRequest},
    {"NegativeColumns", [](ZTSpectrogramRequest& q) { q.columns = -1; }, ZTSpectrogramStatus::kBadRequest},
    {"TooManyRows", [](ZTSpectrogramRequest& q) { q.rows = kSpectrogramMaxSide + 1; },
     ZTSpectrogramStatus::kBadRequest},
    {"TooManyCells", [](ZTSpectrogramRequest& q) { q.columns = q.rows = kSpectrogramMaxSide; },
     ZTSpectrogramStatus::kBadRequest},
    {"NoSuchChannel", [](ZTSpectrogramRequest& q) { q.channel = 1; }, ZTSpectrogramStatus::kBadRequest},
    {"NegativeChannel", [](ZTSpectrogramRequest& q) { q.channel = -2; }, ZTSpectrogramStatus::kBadRequest},
    {"NoColumns", [](ZTSpectrogramRequest& q) { q.columns = 0; }, ZTSpectrogramStatus::kOk},
    {"NoRows", [](ZTSpectrogramRequest& q) { q.rows = 0; }, ZTSpectrogramStatus::kOk},
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SpectrogramRequestTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(SpectrogramRequestTest, IsRefusedOrEmpty) {
  const BadCase& c = GetParam();
  const std::string path =
      WriteTestSound(MakeTestDir("spectrogram"), "mono.wav", 8000, 1, 8000, Cosine(0.5, 1000.0, 8000));
  ZTSpectrogramRequest q = Request(path, 0.0, 1.0, 0.0, 4000.0, 20, 20);
  c.change(q);
  const ZTSpectrogram s = ComputeSpectrogram(q);
  EXPECT_EQ(s.status, c.expected) << s.message;
  // db must be empty for every case, whether the request was refused or returned an empty kOk
  // grid.
  EXPECT_TRUE(s.db.empty());
  if (c.expected != ZTSpectrogramStatus::kOk) {
    // A refused request must always carry an explanation in its message.
    EXPECT_FALSE(s.message.empty());
  }
  if (c.expected == ZTSpectrogramStatus::kUnreadableFile) {
    // An unreadable file is reported under the exact path it was asked for.
    EXPECT_NE(s.message.find(q.path), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, SpectrogramRequestTest, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each channel is a sine whose frequency creeps upward with the frame count. Four simultaneous
// runs of the same request must equal a single run exactly, float by float.
TEST(SpectrogramTest, ThreadsComputingAtOnceAgreeWithOneAlone) {
  const int rate = 22050;
  const std::string path =
      WriteTestSound(MakeTestDir("spectrogram"), "threads.wav", rate, 2, 2L * rate,
                     [](long f, int ch) { return float(0.3 * std::sin(f * (0.05 + 0.1 * ch + 1e-6 * f))); });
  const ZTSpectrogramRequest q = Request(path, 0.0, 2.0, 0.0, 11025.0, 64, 48);
  const ZTSpectrogram alone = ComputeSpectrogram(q);
  ASSERT_EQ(alone.status, ZTSpectrogramStatus::kOk) << alone.message;
  // results is sized before any thread starts, so every reference captured in the loop stays
  // valid.
  std::vector<ZTSpectrogram> results(4);
  std::vector<std::thread> threads;
  // All threads read q through a shared reference, and each writes only its own element of
  // results.
  for (auto& r : results) threads.emplace_back([&q, &r] { r = ComputeSpectrogram(q); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) {
    EXPECT_EQ(r.status, ZTSpectrogramStatus::kOk) << r.message;
    EXPECT_EQ(r.db, alone.db);
  }
}

TEST(SpectrogramTest, CancelStopsWithNoPicture) {
  const std::string path =
      WriteTestSound(MakeTestDir("spectrogram"), "mono.wav", 8000, 1, 8000, Cosine(0.5, 1000.0, 8000));
  int calls = 0;
  // The progress callback returns true to go on. ++calls < 3 gives true, true, then false, so the
  // third call cancels.
  const ZTSpectrogram s = ComputeSpectrogram(Request(path, 0.0, 1.0, 0.0, 4000.0, 50, 20), [&](double done) {
    EXPECT_GE(done, 0.0);
    EXPECT_LE(done, 1.0);
    return ++calls < 3;
  });
  EXPECT_EQ(s.status, ZTSpectrogramStatus::kCancelled);
  // A count of exactly 3 shows that no further progress was reported after the refusal.
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(s.db.empty());
}

// db is the level tested and rangeDb the span above the floor. r, g and b are the expected 8-bit
// channels.
struct ColourCase {
  const char* name;
  ZTColourMap map;
  float db;
  float rangeDb;
  int r, g, b;
};

// Floor -100 dB throughout.
const ColourCase kColourCases[] = {
    {"GreyFloor", ZTColourMap::kGrey, -100.0f, 80.0f, 0, 0, 0},
    {"GreyTop", ZTColourMap::kGrey, -20.0f, 80.0f, 255, 255, 255},
    {"GreyMidpoint", ZTColourMap::kGrey, -60.0f, 80.0f, 128, 128, 128},
    {"GreyBelowFloorClamps", ZTColourMap::kGrey, -300.0f, 80.0f, 0, 0, 0},
    {"GreyAboveTopClamps", ZTColourMap::kGrey, 30.0f, 80.0f, 255, 255, 255},
    {"GreyNaNIsFloor", ZTColourMap::kGrey, std::numeric_limits<float>::quiet_NaN(), 80.0f, 0, 0, 0},
    {"GreyNoRangeIsTop", ZTColourMap::kGrey, -90.0f, 0.0f, 255, 255, 255},
    {"ViridisFloor", ZTColourMap::kViridis, -100.0f, 80.0f, 68, 1, 84},
    {"ViridisTop", ZTColourMap::kViridis, -20.0f, 80.0f, 253, 231, 37},
    {"ViridisMidpoint", ZTColourMap::kViridis, -60.0f, 80.0f, 33, 144, 141},
    {"ViridisInfinityIsTop", ZTColourMap::kViridis, std::numeric_limits<float>::infinity(), 80.0f, 253, 231,
     37},
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class SpectrogramColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SpectrogramColourTest, MapsLevelToColour) {
  const ColourCase& c = GetParam();
  // The arguments are the level, the floor, the range above the floor and the map.
  const ZTRGB rgb = SpectrogramColour(c.db, -100.0f, c.rangeDb, c.map);
  EXPECT_EQ(int(rgb.r), c.r);
  EXPECT_EQ(int(rgb.g), c.g);
  EXPECT_EQ(int(rgb.b), c.b);
}

INSTANTIATE_TEST_SUITE_P(Colours, SpectrogramColourTest, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpectrogramTest, ViridisBrightensSteadily) {
  // Perceptual uniformity shows first as a lightness that only rises: the
  // sum of the channels, weighted as luma, never falls along the map.
  double last = -1.0;
  for (int i = 0; i <= 100; ++i) {
    // With a floor of 0 and a range of 100, i walks the whole map in hundredths.
    const ZTRGB c = SpectrogramColour(float(i), 0.0f, 100.0f, ZTColourMap::kViridis);
    const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    // The 0.5 slack absorbs the rounding of the channels to whole numbers.
    EXPECT_GE(luma, last - 0.5) << i;
    last = luma;
  }
}

} // namespace
