#include "analysis/PartialTracker.h"
#include "analysis/LinearPrediction.h"

#include "model/PartialSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr double kRate = 1000.0;
constexpr unsigned kHop = 10; // 10 ms frames

struct Peak {
  float frequency, amplitude;
};

// Feeds the tracker one frame per list entry; frameMax 0 dB and a threshold
// of -60 dB let every peak of these tests be born.
class TrackerTest : public ::testing::Test {
protected:
  ZTTrackerSettings Settings(bool reassign = false, float driftHz = 30.0f) {
    ZTTrackerSettings s;
    s.sampleRate = kRate;
    s.hopSize = kHop;
    s.driftLimitHz = driftHz;
    s.timeReassignment = reassign;
    return s; // emphasis 0 dB everywhere
  }
  void Run(ZTPartialTracker& tracker, const std::vector<std::vector<Peak>>& frames) {
    for (const auto& frame : frames) {
      std::vector<MagPeak> peaks;
      for (const Peak& p : frame)
        peaks.push_back(MagPeak{float(k * kHop / kRate), p.amplitude, p.frequency, 0.0f});
      tracker.ProcessFrame(k++, peaks, 0.0f);
    }
  }
  // Frequencies of the partial whose first breakpoint is at firstFrequency.
  std::vector<float> Frequencies(float firstFrequency) {
    for (int i = 0; i < set.count; ++i) {
      const ZT_Par* par = set.Partial(i);
      if (par->Elem(0)[1] != firstFrequency) continue;
      std::vector<float> out;
      for (int j = 0; j < par->count; ++j) out.push_back(par->Elem(j)[1]);
      return out;
    }
    return {};
  }
  ZT_ParSet set;
  int k = 0;
};

TEST_F(TrackerTest, EqualLengthTracksHandThePeakToTheCheaperOne) {
  ZTPartialTracker tracker(Settings(), set);
  // Born together (one breakpoint each); 1005 Hz is slightly closer in
  // pitch to 1010 than to 1000.
  Run(tracker, {{{1000, 0.5f}, {1010, 0.5f}}, {{1005, 0.5f}}});
  EXPECT_EQ(Frequencies(1010), (std::vector<float>{1010, 1005}));
  EXPECT_EQ(Frequencies(1000), (std::vector<float>{1000}));
}

TEST_F(TrackerTest, ShorterTrackCannotTakeAPeakFromALongerOne) {
  ZTPartialTracker tracker(Settings(), set);
  // 1000 Hz has three breakpoints, 1010 Hz one; 1009 Hz costs 1010 less but
  // the longer track chose first and keeps it.
  Run(tracker, {{{1000, 0.5f}}, {{1000, 0.5f}}, {{1000, 0.5f}, {1010, 0.5f}}, {{1009, 0.5f}}});
  EXPECT_EQ(Frequencies(1000), (std::vector<float>{1000, 1000, 1000, 1009}));
  EXPECT_EQ(Frequencies(1010), (std::vector<float>{1010}));
}

TEST_F(TrackerTest, ContinuationNeedsDriftLimitAndPitchStepLimit) {
  struct Case {
    float driftHz, from, to;
    bool continues;
  };
  const Case cases[] = {
      {30, 1000, 1029, true},
      {30, 1000, 1031, false}, // drift limit: 0.75 x 40 Hz
      {1e6f, 100, 140, true},
      {1e6f, 100, 150, false}, // |dStep| < 3: ratio below about 1.434
  };
  for (const Case& c : cases) {
    ZT_ParSet local;
    ZTPartialTracker tracker(Settings(false, c.driftHz), local);
    std::vector<MagPeak> peaks = {MagPeak{0.0f, 0.5f, c.from, 0.0f}};
    tracker.ProcessFrame(0, peaks, 0.0f);
    peaks = {MagPeak{0.01f, 0.5f, c.to, 0.0f}};
    tracker.ProcessFrame(1, peaks, 0.0f);
    ASSERT_GE(local.count, 1);
    EXPECT_EQ(local.Partial(0)->count == 2, c.continues) << c.from << " -> " << c.to;
    EXPECT_EQ(local.count, c.continues ? 1 : 2) << c.from << " -> " << c.to;
  }
}

TEST_F(TrackerTest, DeathsRemoveShortPartialsAndCloseLongerOnes) {
  ZTPartialTracker tracker(Settings(), set);
  // 500 Hz: two peaks; 800 Hz: three. Both then vanish.
  Run(tracker, {{{500, 0.5f}, {800, 0.5f}}, {{500, 0.5f}, {800, 0.5f}}, {{800, 0.5f}}, {}, {}, {}});
  // Both tracks die three frames after their last peak; by frame 5 the
  // 500 Hz partial is gone and 800 Hz has its closing point.
  ASSERT_EQ(set.count, 1) << "500 Hz (2 points) removed, 800 Hz kept";
  const ZT_Par* par = set.Partial(0);
  ASSERT_EQ(par->count, 4);
  const float* close = par->Elem(3);
  EXPECT_FLOAT_EQ(close[0], par->Elem(2)[0] + float(kHop / kRate));
  EXPECT_EQ(close[1], 800.0f);
  EXPECT_EQ(close[2], 0.0f);
  EXPECT_TRUE(tracker.Tracks().empty());
}

TEST_F(TrackerTest, GapOfTwoFramesIsBridgedWithoutReassignmentOnly) {
  for (bool reassign : {false, true}) {
    ZT_ParSet local;
    ZTPartialTracker tracker(Settings(reassign), local);
    int frame = 0;
    for (const std::vector<float>& f : std::vector<std::vector<float>>{{700}, {700}, {700}, {}, {}, {700}}) {
      std::vector<MagPeak> peaks;
      for (float hz : f) peaks.push_back(MagPeak{float(frame * kHop / kRate), 0.5f, hz, 0.0f});
      tracker.ProcessFrame(frame++, peaks, 0.0f);
    }
    // Bridged: one partial of 4 peaks. Not bridged: the first partial was
    // closed (3 peaks + closing point) and a new one was born.
    EXPECT_EQ(local.count, reassign ? 2 : 1) << reassign;
    EXPECT_EQ(local.Partial(0)->count, 4) << reassign;
  }
}

// Whether a peak may start a partial: its level against the frame's
// maximum, the relative threshold and the emphasis at its frequency, as the
// plain formula decides it, also for levels within a hair of the threshold
// and for emphasis curves that rise, fall or stay flat.
TEST(PeakTermsTest, StrongEnoughFollowsTheThresholdFormula) {
  struct Curve {
    double scale, base, highFreq, offset;
  };
  const Curve curves[] = {
      {-32.24, 0.0075, 20000.0, 6.24}, // the default: -26 dB at 0 Hz, 6 dB at 20 kHz
      {12.0, 3.0, 5000.0, -40.0},      // rising faster than it starts
      {-5.0, 1.0, 20000.0, 0.0},       // flat
      {8.0, 0.5, -3000.0, -10.0},      // falling with frequency
  };
  std::uint32_t state = 77;
  const auto uniform = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  for (const Curve& c : curves) {
    ZTTrackerSettings s;
    s.sampleRate = 44100.0;
    s.amplitudeMinimumDb = -90.0;
    s.peakThreshDb = -60.0;
    s.emphasisScale = c.scale;
    s.emphasisBase = c.base;
    s.emphasisHighFreq = c.highFreq;
    s.emphasisOffset = c.offset;
    ZT_ParSet set;
    ZTPartialTracker tracker(s, set);
    const float frameMaxDb = -3.0f;
    std::vector<MagPeak> peaks;
    std::vector<char> expected;
    for (int i = 0; i < 4000; ++i) {
      const float frequency = float(1.0 + 22049.0 * uniform());
      const double thresholdDb = std::max(s.amplitudeMinimumDb - 12.0, double(frameMaxDb) + s.peakThreshDb -
                                                                           tracker.EmphasisDb(frequency));
      // Levels from a few dB off, about a millidecibel off, to the nearest
      // floats around the threshold; silence, overflow and no number.
      const double u = uniform();
      const double offsetDb = i % 4 == 0   ? 6.0 * (u - 0.5)
                              : i % 4 == 2 ? (u < 0.5 ? -1.0 : 1.0) * (0.0009 + 0.0002 * u)
                                           : (u - 0.5) * 1e-5;
      float amplitude = float(std::pow(10.0, (thresholdDb + offsetDb) / 20.0));
      if (i % 4 == 1) amplitude = std::nextafter(amplitude, 1.0f);
      if (i % 500 == 3) amplitude = i % 1500 == 3 ? 0.0f : i % 1500 == 503 ? INFINITY : NAN;
      peaks.push_back(MagPeak{0.0f, amplitude, frequency, 0.0f});
      expected.push_back(20.0 * std::log10(double(amplitude)) > thresholdDb);
    }
    ZTPeakTerms terms;
    tracker.PeakTerms(peaks, frameMaxDb, terms);
    int strong = 0;
    for (size_t i = 0; i < peaks.size(); ++i) {
      EXPECT_EQ(terms.strongEnough[i], expected[i]) << "scale " << c.scale << " peak " << i;
      strong += expected[i];
    }
    // Both answers occur, near the threshold too.
    EXPECT_GT(strong, 1000);
    EXPECT_LT(strong, 3000);
  }
}

TEST(LinearPredictionTest, BurgContinuesASinusoidAndShortHistoriesUseTheMean) {
  std::vector<float> v;
  for (int i = 0; i < 40; ++i) v.push_back(float(100.0 + 5.0 * std::sin(0.3 * i)));
  float out[3];
  predict_next_values(v.data(), int(v.size()), 3, out);
  // A sinusoid satisfies an order-2 recursion exactly; 0.05 allows for the
  // mean over a non-integer number of periods and float rounding.
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(out[j], 100.0 + 5.0 * std::sin(0.3 * (40 + j)), 0.05) << j;

  const float shortHistory[4] = {1, 2, 3, 10};
  predict_next_values(shortHistory, 4, 2, out);
  EXPECT_EQ(out[0], 4.0f);
  EXPECT_EQ(out[1], 4.0f);

  const float flat[8] = {3, 3, 3, 3,
                         3, 3, 3, 3}; // all-zero after the mean: coefficients 1, prediction the mean
  predict_next_values(flat, 8, 3, out);
  for (float value : out) EXPECT_EQ(value, 3.0f);
}

// A sampled sinusoid obeys x[i] = 2 cos(w) x[i-1] - x[i-2]: Burg's method
// finds those two coefficients, and a stage without data terms gets 1.
TEST(LinearPredictionTest, BurgFindsTheRecursionOfASinusoid) {
  const double w = 0.4;
  std::vector<float> x;
  for (int i = 0; i < 64; ++i) x.push_back(float(std::sin(w * i + 0.3)));
  float d[2];
  memcof(x.data(), int(x.size()), 2, d);
  EXPECT_NEAR(d[0], 2.0 * std::cos(w), 1e-3);
  EXPECT_NEAR(d[1], -1.0, 1e-3);

  // Two values: stage 2 has no terms, its coefficient is 1, and it takes
  // all of stage 1's coefficient away.
  const float two[2] = {0.5f, -0.5f};
  float stages[2];
  memcof(two, 2, 2, stages);
  EXPECT_EQ(stages[0], 0.0f);
  EXPECT_EQ(stages[1], 1.0f);
}

// The paired recursion gives each series exactly what it gives alone, so
// frequency and amplitude may be predicted together.
TEST(LinearPredictionTest, PairedSeriesPredictLikeSingleOnes) {
  for (int n : {1, 4, 5, 6, 17, 64, 90}) {
    std::vector<float> a, b, pair;
    for (int i = 0; i < n; ++i) {
      a.push_back(float(440.0 + 3.0 * std::sin(0.21 * i) + 0.01 * i));
      b.push_back(float(0.1 + 0.05 * std::cos(0.13 * i * i)));
      pair.push_back(a.back());
      pair.push_back(b.back());
    }
    for (int count = 1; count <= 3; ++count) {
      float aAlone[3], bAlone[3], aPaired[3], bPaired[3];
      predict_next_values(a.data(), n, count, aAlone);
      predict_next_values(b.data(), n, count, bAlone);
      predict_next_values_pair(pair.data(), n, count, aPaired, bPaired);
      for (int j = 0; j < count; ++j) {
        EXPECT_EQ(aPaired[j], aAlone[j]) << n << " " << count << " " << j;
        EXPECT_EQ(bPaired[j], bAlone[j]) << n << " " << count << " " << j;
      }
    }
  }
}

// Series side by side in vector lanes get the very bits each gets alone,
// for every history length (each remainder of the sums' blocks of four),
// and a flat series beside varying ones keeps its own coefficient rule.
TEST(LinearPredictionTest, SeriesInLanesPredictLikeSingleOnes) {
  std::uint32_t state = 12345;
  const auto noise = [&state] {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24);
  };
  for (int n = 1; n <= 70; ++n) {
    std::vector<std::vector<float>> series(kPredictionLanes);
    for (int lane = 0; lane < kPredictionLanes; ++lane)
      for (int i = 0; i < n; ++i) {
        const float value = lane == 3  ? 7.0f
                            : lane % 2 ? 0.01f + 0.02f * noise()
                                       : float(300.0 + 40.0 * noise() + 5.0 * std::sin(0.3 * i));
        series[size_t(lane)].push_back(value);
      }
    const int k = std::min(n, kMaxPredictionHistory);
    std::vector<float> rows(size_t(k) * kPredictionLanes);
    for (int i = 0; i < k; ++i)
      for (int lane = 0; lane < kPredictionLanes; ++lane)
        rows[size_t(i * kPredictionLanes + lane)] = series[size_t(lane)][size_t(n - k + i)];
    float together[3 * kPredictionLanes];
    predict_next_values_lanes(rows.data(), n, 3, together);
    for (int lane = 0; lane < kPredictionLanes; ++lane) {
      float alone[3];
      predict_next_values(series[size_t(lane)].data(), n, 3, alone);
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(0, std::memcmp(&alone[j], &together[j * kPredictionLanes + lane], sizeof(float)))
            << "n " << n << " lane " << lane << " step " << j << ": " << alone[j] << " vs "
            << together[j * kPredictionLanes + lane];
    }
  }
}

} // namespace
