// Frequency Warp: the curve and the tunings as functions, the command on
// small sets (each breakpoint or each partial by its mean, strength,
// selection), one undo step restoring the set exactly, and Scala files
// read strictly: good files give their pitches, bad ones a message naming
// the line and no tuning.

#include "editing/FrequencyWarp.h"
#include "editing/ScalaTuning.h"
#include "editing/UndoFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zt_test;

// Cents from b up to a: for example 450 against 440 gives 1200·log2(1.0227) ≈ 38.9.
double Cents(double a, double b) { return 1200.0 * std::log2(a / b); }

// The nearest degree is chosen in cents. 450 Hz is 39 cents above A4 and stays there; 455 Hz is 58
// cents above, so B flat at 42 cents below is closer.
TEST(Tunings, NearestPitchOfEqualTemperaments) {
  const ZTTuning twelve = EqualTemperament(12, 440.0);
  const ZTTuning nineteen = EqualTemperament(19, 440.0);
  const struct {
    const ZTTuning& tuning;
    double hz, pitch;
  } cases[] = {
      {twelve, 440.0, 440.0},
      {twelve, 450.0, 440.0},    // 39 cents above A4
      {twelve, 455.0, 466.1638}, // 58 cents: B flat
      {twelve, 430.0, 440.0},
      {twelve, 415.0, 415.3047}, // G sharp
      {twelve, 27.0, 27.5},      // far below the reference
      {twelve, 7040.5, 7040.0},  // far above
      {nineteen, 440.0 * std::pow(2.0, 1.0 / 19) * 1.001, 440.0 * std::pow(2.0, 1.0 / 19)},
  };
  for (const auto& c : cases) EXPECT_NEAR(Cents(NearestPitch(c.tuning, c.hz), c.pitch), 0.0, 1e-3) << c.hz;
}

TEST(Tunings, CurveInterpolatesOnALogFrequencyScale) {
  // The first point maps 100 Hz to 200 (ratio 2); the second maps 1000 Hz to itself (ratio 1).
  const std::vector<ZTWarpPoint> curve = {{100, 200}, {1000, 1000}};
  EXPECT_NEAR(WarpCurveAt(curve, 100), 200, 1e-9);
  EXPECT_NEAR(WarpCurveAt(curve, 1000), 1000, 1e-9);
  EXPECT_NEAR(WarpCurveAt(curve, std::sqrt(100.0 * 1000.0)), std::sqrt(200.0 * 1000.0), 1e-9); // halfway
  EXPECT_NEAR(WarpCurveAt(curve, 50), 100, 1e-9);         // the first point's ratio below it
  EXPECT_NEAR(WarpCurveAt(curve, 3000), 3000, 1e-9);      // the last point's above it
  EXPECT_NEAR(WarpCurveAt({{100, 150}}, 440), 660, 1e-9); // one point: a transposition
}

class WarpTest : public UndoTest {
protected:
  // A partial at 450 Hz and one whose frequency alternates 430 / 450 Hz
  // around a mean of 440 Hz, equal amplitudes.
  void SetUp() override {
    UndoTest::SetUp();
    Build();
  }
  // Build can run again per case: it clears the selection, deletes partial 0 until none are left,
  // and appends the two partials again.
  void Build() {
    set.SelectNone();
    while (set.count) {
      delete set.Partial(0);
      set.RemoveElem(0);
    }
    set.AppendElem(MakePartial({{0, 450, 0.1f}, {0.1f, 450, 0.1f}, {0.2f, 450, 0.1f}}).release());
    set.AppendElem(
        MakePartial({{0, 430, 0.1f}, {0.1f, 450, 0.1f}, {0.2f, 430, 0.1f}, {0.3f, 450, 0.1f}}).release());
    Settle();
  }
  // A warp toward 12-tone equal temperament at A = 440 Hz, with the given strength and mode.
  static ZTFrequencyWarp Equal(double strength, ZTWarpMove move) {
    ZTFrequencyWarp w;
    w.toTuning = true;
    w.tuning = EqualTemperament(12, 440.0);
    w.strengthPercent = strength;
    w.move = move;
    return w;
  }
  // Column 1 of each row holds the frequency, the second value MakePartial was given.
  std::vector<float> Freqs(int p) const { return Column(*set.Partial(p), 1); }
};

TEST_F(WarpTest, EachBreakpointOrEachPartialByItsMean) {
  // At 50 % the move is half the distance in log frequency: 450 toward 440 gives sqrt(450·440) ≈
  // 444.97 Hz.
  const float halfway = static_cast<float>(std::sqrt(450.0 * 440.0));
  // 430 is pulled halfway toward 440: 430·sqrt(440/430) = sqrt(430·440) ≈ 434.97 Hz.
  const float low = static_cast<float>(430.0 * std::sqrt(440.0 / 430.0));
  const struct {
    const char* name;
    double strength;
    ZTWarpMove move;
    std::vector<float> first, second;
  } cases[] = {
      {"each, full", 100, ZTWarpMove::EachBreakpoint, {440, 440, 440}, {440, 440, 440, 440}},
      {"each, half",
       50,
       ZTWarpMove::EachBreakpoint,
       {halfway, halfway, halfway},
       {low, halfway, low, halfway}},
      // The second partial's mean is A4 already: it keeps its vibrato.
      {"mean, full", 100, ZTWarpMove::PartialMean, {440, 440, 440}, {430, 450, 430, 450}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    ExpectUndoRedoRestores([&] { ASSERT_TRUE(RunFrequencyWarp(set, Equal(c.strength, c.move)).done); },
                           false);
    for (size_t k = 0; k < c.first.size(); ++k) EXPECT_FLOAT_EQ(Freqs(0)[k], c.first[k]);
    if (c.move == ZTWarpMove::PartialMean && c.strength == 100) {
      // An exact comparison here shows the values were not even rewritten with a ratio of 1.
      EXPECT_EQ(Freqs(1), c.second) << "ratio 1: untouched";
    } else {
      for (size_t k = 0; k < c.second.size(); ++k) EXPECT_FLOAT_EQ(Freqs(1)[k], c.second[k]);
    }
    EXPECT_FLOAT_EQ(set.Partial(0)->maxFreq, c.first.back()) << "frequency range follows";
  }
}

TEST_F(WarpTest, OnlyTheSelectedBreakpointsMove) {
  // After this only the row at index 1 of the second partial is selected, so its 450 alone becomes
  // 900, and the first partial, having no selection, is left alone.
  set.Partial(1)->selection.insert(1, 2);
  Settle();
  ZTFrequencyWarp w;
  // A single point is a constant ratio: 100 to 200 doubles every frequency.
  w.curve = {{100, 200}}; // an octave up
  ExpectUndoRedoRestores([&] { ASSERT_TRUE(RunFrequencyWarp(set, w).done); }, false);
  EXPECT_EQ(Freqs(0), (std::vector<float>{450, 450, 450}));
  EXPECT_EQ(Freqs(1), (std::vector<float>{430, 900, 430, 450}));
}

// Each refusal must name its reason, and neither a refusal nor zero strength may change the set or
// leave an undo step.
TEST_F(WarpTest, RefusalsAndZeroStrengthChangeNothing) {
  const SetSnapshot before = Snap(set);
  const struct {
    const char* name;
    ZTFrequencyWarp warp;
    const char* says;
  } cases[] = {
      {"no point", ZTFrequencyWarp{}, "at least one point"},
      {"zero from", ZTFrequencyWarp{false, {{0, 100}}, {}, 100, ZTWarpMove::EachBreakpoint}, "Hz above 0"},
      {"twice", ZTFrequencyWarp{false, {{100, 110}, {100, 120}}, {}, 100, ZTWarpMove::EachBreakpoint},
       "twice"},
      {"strength", ZTFrequencyWarp{false, {{100, 110}}, {}, 150, ZTWarpMove::EachBreakpoint}, "0 to 100"},
      {"reference", ZTFrequencyWarp{true, {}, EqualTemperament(12, -1), 100, ZTWarpMove::EachBreakpoint},
       "reference"},
  };
  for (const auto& c : cases) {
    const ZTEditResult r = RunFrequencyWarp(set, c.warp);
    ASSERT_TRUE(r.Refused()) << c.name;
    EXPECT_NE(r.error.Find(c.says), wxNOT_FOUND) << r.error;
  }
  // Zero strength is not a refusal, but it is not done either.
  EXPECT_FALSE(RunFrequencyWarp(set, Equal(0, ZTWarpMove::EachBreakpoint)).done);
  EXPECT_EQ(Snap(set), before);
  EXPECT_FALSE(undo->UndoAvailable());
}

// degrees are in cents from the unison, which is always 0. The last pitch in the file becomes the
// period and not a degree.
struct ScalaCase {
  const char* name;
  const char* text;
  std::vector<double> degrees; // cents
  double period;
};

// In the quarter-tone case -50 cents is placed inside the period as 1150 and sorted after 100. A
// bare whole number such as 3 reads as 3/1, 1901.955 cents, and 3/2 is 701.955.
const ScalaCase kGoodScala[] = {
    {"JustRatios",
     "! just.scl\n!\nJust major\n 7\n!\n 9/8\n 5/4\n 4/3\n 3/2\n 5/3\n 15/8\n 2/1\n",
     {0, 203.910, 386.314, 498.045, 701.955, 884.359, 1088.269},
     1200},
    {"CentsWithTextAfterAndCRLF",
     "Quarter tones\r\n4\r\n50.0 q\r\n100. semitone\r\n-50.0 below\r\n1200.0\r\n\r\n",
     {0, 50, 100, 1150},
     1200},
    {"WholeNumberPeriodAndEmptyDescription", "\n2\n3/2\n3\n", {0, 701.955}, 1901.955},
    {"TritaveAndCommentBetween", "Bohlen-Pierce\n1\n! the tritave\n3/1\n", {0}, 1901.955},
};

class ScalaGood : public ::testing::TestWithParam<ScalaCase> {};

TEST_P(ScalaGood, GivesItsPitches) {
  const ScalaCase& c = GetParam();
  ZTTuning t;
  std::string error;
  ASSERT_TRUE(ParseScalaTuning(c.text, "test.scl", t, error)) << error;
  ASSERT_EQ(t.degrees.size(), c.degrees.size());
  for (size_t i = 0; i < c.degrees.size(); ++i) EXPECT_NEAR(t.degrees[i], c.degrees[i], 1e-3) << i;
  EXPECT_NEAR(t.periodCents, c.period, 1e-3);
}

// Each case is named in the test output by its name field.
INSTANTIATE_TEST_SUITE_P(Files, ScalaGood, ::testing::ValuesIn(kGoodScala),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadScala {
  const char* name;
  std::string text;
  const char* says;
};

// Each entry pairs a malformed file with a part of the message, often naming the line.
const BadScala kBadScala[] = {
    {"Empty", "", "no description"},
    {"OnlyComments", "! a\n! b\n", "no description"},
    {"NoCount", "desc\n", "no line giving the number"},
    {"CountNotANumber", "desc\ntwelve\n", "line 2: \"twelve\" is not the number of pitches"},
    {"NegativeCount", "desc\n-3\n", "is not the number"},
    {"ZeroPitches", "desc\n0\n", "no pitches"},
    {"HugeCount", "desc\n99999\n", "more than 10000"},
    {"FewerThanCounted", "desc\n3\n100.0\n200.0\n", "declares 3 pitches"},
    {"MoreThanCounted", "desc\n1\n2/1\n3/2\n", "line 4: more pitches than the 1 declared"},
    {"ZeroDenominator", "desc\n2\n3/0\n2/1\n", "line 3: the ratio \"3/0\""},
    {"NegativeRatio", "desc\n2\n-3/2\n2/1\n", "line 3: \"-3/2\" is neither"},
    {"Word", "desc\n2\nfifth\n2/1\n", "\"fifth\" is neither cents"},
    {"TwoDots", "desc\n1\n1.2.3\n", "not a number of cents"},
    {"BlankPitchLine", "desc\n2\n\n2/1\n", "line 3: an empty line"},
    {"PeriodBelowUnison", "desc\n1\n-100.0\n", "must be above 1/1"},
    {"ZeroByte", std::string("desc\n1\n2/1\0\n", 12), "zero byte"},
    {"TooLarge", "desc\n1\n2/1\n" + std::string(kScalaMaxFileBytes, '!'), "larger than 1 MiB"},
};

class ScalaBad : public ::testing::TestWithParam<BadScala> {};

TEST_P(ScalaBad, IsRefusedWithItsLineAndNoTuning) {
  const BadScala& c = GetParam();
  // The tuning starts with seven degrees, so a failed parse can be seen to leave it untouched.
  ZTTuning t = EqualTemperament(7, 300.0);
  std::string error;
  EXPECT_FALSE(ParseScalaTuning(c.text, "bad.scl", t, error));
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
  EXPECT_NE(error.find("\"bad.scl\""), std::string::npos) << "the message names the file: " << error;
  EXPECT_EQ(t.degrees.size(), 7u) << "the tuning is left as it was";
}

INSTANTIATE_TEST_SUITE_P(Files, ScalaBad, ::testing::ValuesIn(kBadScala),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScalaFiles, ReadsAFileAndNamesAMissingOne) {
  const std::string dir = MakeTestDir("scala");
  const std::string path = dir + "/pythagorean.scl";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The leading comment is skipped, so the description becomes the tuning's name; 3/2 and 2/1 give
  // two degrees, 0 and the fifth.
  std::fputs("! pythagorean.scl\nPythagorean fifths\n2\n3/2\n2/1\n", f);
  std::fclose(f);
  ZTTuning t;
  std::string error;
  ASSERT_TRUE(ReadScalaTuning(path, t, error)) << error;
  EXPECT_EQ(t.name, "Pythagorean fifths");
  EXPECT_EQ(t.degrees.size(), 2u);
  // The failure message must carry the missing file's name.
  EXPECT_FALSE(ReadScalaTuning(dir + "/missing.scl", t, error));
  EXPECT_NE(error.find("missing.scl"), std::string::npos) << error;
  // A directory opens as a path but is still refused.
  EXPECT_FALSE(ReadScalaTuning(dir, t, error)) << "a folder is no tuning";
}

} // namespace
