// The audio thread's shortcuts must give exactly what the model's own
// functions give.

#include "synthesis/HintedInterpolation.h"
#include "synthesis/PhaseWrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

TEST(PhaseWrapTest, MatchesFmodfBitForBit) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> wide(-1.0e6f, 1.0e6f), narrow(-20.0f, 20.0f);
  const float specials[] = {0.0f, -0.0f, 6.2831855f, -6.2831855f, 12.566371f, 1.0e7f, -3.0e8f, 1e-30f};
  auto same = [](float x) {
    const float a = FmodTwoPi(x), b = std::fmod(x, 6.2831855f);
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  for (float x : specials) EXPECT_TRUE(same(x)) << x;
  for (int i = 0; i < 200000; ++i) {
    const float x = i % 2 ? wide(random) : narrow(random);
    ASSERT_TRUE(same(x)) << x;
    const float m = std::nextafter(6.2831855f * (i % 1000), 0.0f); // just below a multiple
    ASSERT_TRUE(same(m)) << m;
  }
}

// Beyond the first turn either way (within it, plain additions decide),
// the result must be fmod's, made non-negative by one turn.
TEST(PhaseWrapTest, WrapTurnMatchesFmodBitForBit) {
  const double turn = 2.0 * M_PI;
  auto same = [&](double x) {
    double b = std::fmod(x, turn);
    if (b < 0.0) b += turn;
    const double a = WrapTurn(x);
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  // Turns and their neighbours (where the quotient's rounding misses by
  // one), both signs, the edges of the exact range, and what fmod alone
  // handles.
  const double specials[] = {turn,   2 * turn,     -3 * turn,  std::nextafter(-turn, -HUGE_VAL),
                             0x1p22, -0x1p22,      0x1p22 - 0.5, 1e15,
                             -3e300, HUGE_VAL,     -HUGE_VAL, NAN};
  for (double x : specials) EXPECT_TRUE(same(x)) << x;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> phases(-2000.0, 2000.0), wide(-0x1p22, 0x1p22);
  auto beyond = [&](double x) { return !(x >= -turn && x < turn); };
  for (int i = 0; i < 300000; ++i) {
    const double x = i % 3 == 0 ? wide(random) : phases(random);
    if (beyond(x)) {
      ASSERT_TRUE(same(x)) << x;
    }
    const int n = i % 5000 - 2500;
    const double k = turn * n;
    for (double m : {k, std::nextafter(k, 0.0), std::nextafter(k, HUGE_VAL), std::nextafter(k, -HUGE_VAL)}) {
      if (beyond(m)) {
        ASSERT_TRUE(same(m)) << m;
      }
    }
  }
}

// A partial with a repeated time (a zero-length segment), five columns and
// a selection; times visited forward in small steps, backward and at random,
// on and between breakpoints.
TEST(HintedInterpolationTest, MatchesFastInterpAllValues) {
  ZT_Par p(5, 0);
  const float times[] = {0.0f, 0.1f, 0.25f, 0.25f, 0.4f, 0.7f, 0.71f, 1.0f};
  for (int i = 0; i < 8; ++i) {
    const float row[5] = {times[i], 100.0f + 37.0f * i, 0.1f * (i % 3), 0.3f * i, 0.05f * i};
    p.AppendElem(row, 5);
  }
  p.UpdateStats();
  p.selection.insert(2u, 5u);

  std::mt19937 random(5);
  std::uniform_real_distribution<float> anywhere(0.0f, 1.0f);
  std::vector<float> visits;
  for (float t = 0.0f; t <= 1.0f; t += 0.0043f) visits.push_back(t);
  for (float t : times) visits.push_back(t);
  for (int i = 0; i < 300; ++i) visits.push_back(anywhere(random));
  for (float t = 1.0f; t >= 0.0f; t -= 0.031f) visits.push_back(t);

  for (bool selected : {false, true}) {
    int hint = 0;
    for (float t : visits) {
      float a[5] = {-1, -1, -1, -1, -1}, b[5] = {-1, -1, -1, -1, -1};
      const bool expected = p.FastInterpAllValues(t, a, selected);
      ASSERT_EQ(FastInterpWithHint(p, t, b, selected, hint), expected) << t;
      ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << t;
    }
  }
}

} // namespace
