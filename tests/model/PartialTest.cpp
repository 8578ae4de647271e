// ZT_Par: statistics, interpolation and the whole-partial and
// selected-breakpoint edits.
//
// Times are multiples of 1/8 s and factors powers of two where possible, so
// most results are exact in single precision; EXPECT_FLOAT_EQ (4 ulps) is
// used where a smoothstep or division rounds.

#include "model/Partial.h"
#include "model/ModelBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace zt_test;

// A fresh partial has no rows, so its statistics read as zero and both MaxAmp and
// UpdateMinTimeSpan return 0 without reading any row.
TEST(PartialStatsTest, NewPartialIsZeroAndEmpty) {
  ZT_Par par(4, 10);
  EXPECT_EQ(par.GetDataTypeCount(), 4);
  EXPECT_EQ(par.count, 0);
  EXPECT_EQ(par.startTime, 0.0f);
  EXPECT_EQ(par.maxFreq, 0.0f);
  EXPECT_TRUE(par.selection.empty());
  EXPECT_EQ(par.MaxAmp(), 0.0f);
  EXPECT_EQ(par.UpdateMinTimeSpan(true), 0.0f);
}

TEST(PartialStatsTest, UpdatesFromRows) {
  // Rows are given as (time, frequency, amplitude) with the frequencies out of order, so the
  // minimum and maximum must come from a scan rather than from the first and last rows.
  auto par = MakePartial({{0.5f, 300, -0.5f}, {1.0f, 100, -0.25f}, {2.0f, 200, -0.75f}});
  EXPECT_EQ(par->startTime, 0.5f);
  EXPECT_EQ(par->endTime, 2.0f);
  EXPECT_EQ(par->minFreq, 100.0f);
  EXPECT_EQ(par->maxFreq, 300.0f);
  EXPECT_EQ(par->MaxAmp(), -0.25f); // all negative: their maximum, not 0
  // With false the result is the smallest gap between neighbouring times, min(0.5, 1.0) = 0.5.
  // With true it is 0.75, the whole span divided by the number of gaps, (2.0 - 0.5) / 2.
  EXPECT_EQ(par->UpdateMinTimeSpan(false), 0.5f);
  EXPECT_EQ(par->UpdateMinTimeSpan(true), 0.75f);

  par->RemoveElems(0, par->count);
  par->UpdateStats();
  EXPECT_EQ(par->startTime, 0.0f); // times reset for an empty partial
  EXPECT_EQ(par->endTime, 0.0f);
  EXPECT_EQ(par->minFreq, 100.0f); // frequencies left as they were
  EXPECT_EQ(par->maxFreq, 300.0f);
}

TEST(PartialStatsTest, SelectionMinMaxTime) {
  auto par = MakeRamp(8, 0.0f, 0.125f);
  float first = -1, last = -1;
  par->GetSelectionMinMaxTime(first, last);
  EXPECT_EQ(first, -1.0f); // empty selection: untouched
  EXPECT_EQ(last, -1.0f);
  // Ranges are half-open, so rows 2, 5 and 6 are selected. First is row 2 at 2 x 0.125 = 0.25, and
  // last is row 6 at 0.75, not row 7.
  Select(*par, {{2, 3}, {5, 7}});
  par->GetSelectionMinMaxTime(first, last);
  EXPECT_EQ(first, 0.25f);
  EXPECT_EQ(last, 0.75f);
}

TEST(PartialStatsTest, SelectAllCoversEveryRow) {
  auto par = MakeRamp(5, 0.0f, 0.125f);
  Select(*par, {{1, 2}, {3, 4}});
  par->SelectAll();
  EXPECT_EQ(RangesOf(par->selection), (Ranges{{0, 5}}));
}

// Rows (t, f, a, phase): 0 -> (100, 0.5, 0), 1 -> (200, 0.25, 6).
std::unique_ptr<ZT_Par> TwoRowPartial() { return MakePartial({{0.0f, 100, 0.5f, 0}, {1.0f, 200, 0.25f, 6}}); }

// One InterpAllValues query: the time, whether the call succeeds, whether the result is flagged as
// lying between rows, and the four expected columns.
struct InterpCase {
  float time;
  bool ok;
  bool interpolated;
  std::vector<float> out;
};

class InterpAllValuesTest : public ::testing::TestWithParam<InterpCase> {};

TEST_P(InterpAllValuesTest, InterpolatesEveryColumn) {
  const InterpCase& c = GetParam();
  auto par = TwoRowPartial();
  // Every slot starts at -99, so a column the call fails to write cannot match its expected value.
  std::vector<float> out(4, -99.0f);
  // The flag starts as the opposite of the expected one, so the check below passes only if the
  // call writes it.
  bool interpolated = !c.interpolated;
  ASSERT_EQ(par->InterpAllValues(c.time, out.data(), interpolated), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(interpolated, c.interpolated);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.out[i]) << "column " << i;
}

// Times 1/8 s outside the rows fail, and exact row times return that row unflagged. Between rows
// every column moves by the same fraction: at 0.25 s, frequency is 100 + 0.25 x 100 = 125,
// amplitude is 0.5 + 0.25 x (0.25 - 0.5) = 0.4375 and phase is 0.25 x 6 = 1.5.
INSTANTIATE_TEST_SUITE_P(Cases, InterpAllValuesTest,
                         ::testing::Values(InterpCase{-0.125f, false, false, {}},
                                           InterpCase{1.125f, false, false, {}},
                                           InterpCase{0.0f, true, false, {0, 100, 0.5f, 0}},
                                           InterpCase{1.0f, true, false, {1, 200, 0.25f, 6}},
                                           // phase interpolates linearly too, no unwrapping
                                           InterpCase{0.25f, true, true, {0.25f, 125, 0.4375f, 1.5f}},
                                           InterpCase{0.75f, true, true, {0.75f, 175, 0.3125f, 4.5f}}));

// The range check reads the startTime and endTime fields rather than the rows. Changing those
// fields shifts which times are accepted, but it never supplies data beyond the rows.
TEST(InterpAllValuesTest, UsesTheCachedTimesEvenWhenStale) {
  auto par = TwoRowPartial();
  std::vector<float> out(4);
  bool interpolated = false;
  par->endTime = 0.5f; // stale: the rows still reach 1.0
  EXPECT_FALSE(par->InterpAllValues(0.75f, out.data(), interpolated));
  par->endTime = 3.0f; // stale the other way: nothing to interpolate beyond the rows
  EXPECT_FALSE(par->InterpAllValues(2.0f, out.data(), interpolated));
  par->startTime = -1.0f;
  EXPECT_FALSE(par->InterpAllValues(-0.5f, out.data(), interpolated));
}

TEST(InterpAllValuesTest, EmptyPartialInterpolatesNothing) {
  ZT_Par par(3, 0);
  float out[3];
  bool interpolated = false;
  EXPECT_FALSE(par.InterpAllValues(0.0f, out, interpolated));
}

// Between rows, FastInterpAllValues writes frequency, amplitude and the fifth column, and leaves
// time and phase at -99: at 0.5 s these are 150, 0.375 and 15. An exact hit copies the whole row.
TEST(FastInterpAllValuesTest, WritesOnlyWhatTheOscillatorsUse) {
  auto par = MakePartial({{0.0f, 100, 0.5f, 1, 10}, {1.0f, 200, 0.25f, 2, 20}});
  std::vector<float> out(5, -99.0f);
  ASSERT_TRUE(par->FastInterpAllValues(0.5f, out.data(), false));
  EXPECT_EQ(out, (std::vector<float>{-99, 150, 0.375f, -99, 15}));

  ASSERT_TRUE(par->FastInterpAllValues(1.0f, out.data(), false)); // exact hit: the whole row
  EXPECT_EQ(out, (std::vector<float>{1, 200, 0.25f, 2, 20}));
}

// With the selected-only flag, a time strictly between rows k - 1 and k counts only if row k is
// selected, and an exact hit counts only if that row is. Here only row 2 is selected.
TEST(FastInterpAllValuesTest, SelectedOnlyLooksAtTheLaterRowOfTheSegment) {
  auto par = MakeRamp(4, 0.0f, 1.0f);
  Select(*par, {{2, 3}});
  float out[3];
  EXPECT_FALSE(par->FastInterpAllValues(0.5f, out, true)); // segment 0-1, row 1 unselected
  EXPECT_TRUE(par->FastInterpAllValues(1.5f, out, true));  // segment 1-2, row 2 selected
  EXPECT_FALSE(par->FastInterpAllValues(2.5f, out, true)); // segment 2-3, row 3 unselected
  EXPECT_TRUE(par->FastInterpAllValues(2.0f, out, true));  // exact hit on row 2
  EXPECT_FALSE(par->FastInterpAllValues(1.0f, out, true)); // exact hit on row 1
  EXPECT_TRUE(par->FastInterpAllValues(0.5f, out, false));
}

TEST(FastInterpAllValuesTest, TimesOutsideTheRowsReadNothing) {
  auto par = MakeRamp(2, 1.0f, 1.0f);
  float out[3] = {};
  EXPECT_FALSE(par->FastInterpAllValues(0.5f, out, false));
  EXPECT_FALSE(par->FastInterpAllValues(2.5f, out, false));
  ZT_Par empty(3, 0);
  EXPECT_FALSE(empty.FastInterpAllValues(0.0f, out, false));
}

// FrequencyScale, FrequencyShift and TimeShift recompute their statistics: 120 x 2 = 240, then 240
// - 100 = 140. DataScale then halves the frequencies to 50 .. 70, yet maxFreq stays at 140.
TEST(PartialEditTest, WholePartialEditsKeepTheirStatistics) {
  auto par = MakeRamp(3, 0.0f, 0.5f); // f 100, 110, 120
  par->FrequencyScale(2.0f);
  EXPECT_EQ(Column(*par, 1), (std::vector<float>{200, 220, 240}));
  EXPECT_EQ(par->minFreq, 200.0f);
  EXPECT_EQ(par->maxFreq, 240.0f);
  par->FrequencyShift(-100.0f);
  EXPECT_EQ(Column(*par, 1), (std::vector<float>{100, 120, 140}));
  EXPECT_EQ(par->maxFreq, 140.0f);
  par->TimeShift(0.25f);
  EXPECT_EQ(Column(*par, 0), (std::vector<float>{0.25f, 0.75f, 1.25f}));
  EXPECT_EQ(par->startTime, 0.25f);
  EXPECT_EQ(par->endTime, 1.25f);
  par->DataScale(0.5f, 1);
  EXPECT_EQ(Column(*par, 1), (std::vector<float>{50, 60, 70}));
  EXPECT_EQ(par->maxFreq, 140.0f); // DataScale leaves statistics alone
}

TEST(PartialEditTest, SelectedEditsTouchSelectedRowsOnly) {
  auto par = MakeRamp(6, 0.0f, 0.5f); // f 100 .. 150
  Select(*par, {{1, 2}, {3, 5}});
  par->DataScaleSelected(2.0f, 1);
  EXPECT_EQ(Column(*par, 1), (std::vector<float>{100, 220, 120, 260, 280, 150}));
  par->DataScaleSelected(0.5f, 1, 200.0f, 1000.0f); // (v - 200) / 2 + 1000
  // Rows 1, 3 and 4 are selected. Row 1 gives (220 - 200) / 2 + 1000 = 1010, and rows 3 and 4 give
  // 1030 and 1040; the unselected rows keep 100, 120 and 150.
  EXPECT_EQ(Column(*par, 1), (std::vector<float>{100, 1010, 120, 1030, 1040, 150}));
  par->DataShiftSelected(-1000.0f, 1);
  EXPECT_EQ(Column(*par, 1), (std::vector<float>{100, 10, 120, 30, 40, 150}));
  EXPECT_EQ(par->minFreq, 100.0f); // not updated by the plain edits
  // FrequencyShiftSelected recomputes the statistics. The selected rows become 15, 35 and 45, so
  // minFreq drops to the real minimum of 15 while maxFreq stays at the unselected 150.
  par->FrequencyShiftSelected(5.0f);
  EXPECT_EQ(par->minFreq, 15.0f);
  EXPECT_EQ(par->maxFreq, 150.0f);
  // With 0.0 as the second argument, each selected frequency is simply multiplied: 15 x 4 = 60, 35
  // x 4 = 140 and 45 x 4 = 180, which becomes the new maximum.
  par->FrequencyScaleSelected(4.0f, 0.0f);
  EXPECT_EQ(Column(*par, 1), (std::vector<float>{100, 60, 120, 140, 180, 150}));
  EXPECT_EQ(par->maxFreq, 180.0f);
}

// The selection [1, 10) runs past the three rows. Every selected edit must stop at row 2, and the
// reported last time must be row 2's time as it stands after TimeScaleSelected has moved it.
TEST(PartialEditTest, SelectionReachingBeyondTheRowsIsClamped) {
  auto par = MakeRamp(3, 0.0f, 0.5f);
  Select(*par, {{1, 10}});
  par->DataScaleSelected(2.0f, 2);
  par->DataScaleSelectedSmooth(2.0f, 2, 0.25f);
  par->DataScaleSelectedRamp(1.0f, 2.0f, 1.0f, true, 2);
  par->TimeScaleSelected(2.0f, false, 0.0f);
  float first = 0, last = 0;
  par->GetSelectionMinMaxTime(first, last);
  EXPECT_EQ(last, par->Elem(2)[0]);
}

TEST(PartialEditTest, ColumnsARowDoesNotHaveAreLeftAlone) {
  auto par = MakePartial({{0, 100}, {1, 200}}); // width 2: no amplitude
  par->SelectAll();
  const Rows before = RowsOf(*par);
  // A row is only 2 wide, so column 2, and columns -1 and 5 below, are all outside it; every edit
  // that names such a column leaves the rows unchanged.
  par->DataScale(2.0f, 2);
  par->DataScaleSelected(2.0f, 2);
  par->DataScaleSelected(2.0f, -1, 0.0f, 1.0f);
  par->DataShiftSelected(1.0f, 5);
  par->DataScaleSelectedSmooth(2.0f, 2, 0.1f);
  par->DataScaleSelectedRamp(0.0f, 1.0f, 1.0f, false, 2);
  EXPECT_EQ(RowsOf(*par), before);
  // Without an amplitude column, MaxAmp returns 0, and FastInterpAllValues fails even for a time
  // between the two rows.
  EXPECT_EQ(par->MaxAmp(), 0.0f);
  float out[3];
  EXPECT_FALSE(par->FastInterpAllValues(0.5f, out, false));
}

// The accumulator sums amplitude x frequency and amplitude over the selected rows 0 and 1: (100 x
// 1 + 200 x 3) / (1 + 3) = 175. The unselected row 2, with frequency 900, must not count.
TEST(PartialEditTest, ApplyFunctionSelectedAveragesFrequency) {
  auto par = MakePartial({{0, 100, 1}, {1, 200, 3}, {2, 900, 5}});
  Select(*par, {{0, 2}});
  par_avg_freq avg;
  par->ApplyFunctionSelected(avg);
  EXPECT_FLOAT_EQ(avg.sumAmpFreq / avg.sumAmp, 175.0f);
}

// One selected range of 9 rows at 0, 1/8, ... 1 s, amplitude 1, ramp 1/4 s.
TEST(DataScaleSelectedSmoothTest, RampsInAndOutWithSmoothstep) {
  Rows rows;
  for (int i = 0; i < 9; ++i) rows.push_back({i * 0.125f, 100, 1.0f});
  auto par = MakePartial(rows);
  par->SelectAll();
  // At the tail, u is measured back from t1, so row 7 at 0.875 s has u = 0.5 and gets factor 2,
  // matching row 1 at the head.
  par->DataScaleSelectedSmooth(3.0f, 2, 0.25f);
  // u = 0, 0.5 at the head: m = 1 + 2 (3u^2 - 2u^3) = 1, 2; full factor from
  // t0 + rampTime (row 2) to t1 - rampTime (row 6); back down symmetrically.
  const std::vector<float> expected = {1, 2, 3, 3, 3, 3, 3, 2, 1};
  const std::vector<float> got = Column(*par, 2);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(got[i], expected[i]) << "row " << i;
}

TEST(DataScaleSelectedSmoothTest, ShortRangesScaleUniformlyAndRangesAreIndependent) {
  auto par = MakeRamp(12, 0.0f, 0.125f);
  for (int i = 0; i < par->count; ++i) par->Elem(i)[2] = 1.0f;
  Select(*par, {{0, 4}, {6, 11}}); // spans 0.375 s and 0.5 s
  par->DataScaleSelectedSmooth(2.0f, 2, 0.25f);
  // Rows 4, 5 and 11 lie outside both ranges and keep 1. In the second range, row 7 at u = 0.5
  // gets 1 + (2 - 1) x 0.5 = 1.5.
  const std::vector<float> got = Column(*par, 2);
  // First range shorter than 2 x 0.25: uniform. Second exactly 0.5: ramped
  // from its own t0 = 0.75 (u = 0, 0.5, 1, then down).
  const std::vector<float> expected = {2, 2, 2, 2, 1, 1, 1, 1.5f, 2, 1.5f, 1, 1};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(got[i], expected[i]) << "row " << i;
}

// One ramp case: a label, the half-open ranges to select, the duration in seconds, whether the
// ramp ends at the selection's end, and each row's expected gain.
struct RampCase {
  const char* name;
  Ranges selection;
  float duration;
  bool atEnd;
  std::vector<float> gains; // per row, before cubing
};

void PrintTo(const RampCase& c, std::ostream* out) { *out << c.name; }

class DataScaleSelectedRampTest : public ::testing::TestWithParam<RampCase> {};

TEST_P(DataScaleSelectedRampTest, AppliesTheCubedGain) {
  const RampCase& c = GetParam();
  // Rows every 1/4 s, amplitude 1; gain from 0.5 to 1 (cubed: 1/8 to 1).
  Rows rows;
  for (int i = 0; i < 8; ++i) rows.push_back({i * 0.25f, 100, 1.0f});
  auto par = MakePartial(rows);
  Select(*par, c.selection);
  // Every row starts at amplitude 1, so the expected amplitude below is simply the listed gain
  // cubed.
  par->DataScaleSelectedRamp(0.5f, 1.0f, c.duration, c.atEnd, 2);
  const std::vector<float> got = Column(*par, 2);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], std::pow(c.gains[i], 3.0f)) << "row " << i;
}

// In case one, rows 1 .. 5 lie at 0.25 .. 1.25 s, and a row at time t gets 0.5 + 0.5 (t - 0.25) /
// 1.0, so row 2 gets 0.625. With atEnd the ramp reaches 1 at the last selected time instead: in
// the fourth case, rows 4, 5 and 6 get 0.5, 0.75 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataScaleSelectedRampTest,
    ::testing::Values(
        RampCase{"fade in over the span", {{1, 6}}, 1.0f, false, {1, 0.5f, 0.625f, 0.75f, 0.875f, 1, 1, 1}},
        RampCase{"fade in stops after duration", {{1, 7}}, 0.5f, false, {1, 0.5f, 0.75f, 1, 1, 1, 1, 1}},
        // the unselected rows 3 and 4 between the two ranges are faded too
        RampCase{"gaps inside the span", {{1, 3}, {5, 7}}, 1.0f, false, {1, 0.5f, 0.625f, 0.75f, 0.875f, 1, 1, 1}},
        RampCase{"fade out at the end", {{2, 7}}, 0.5f, true, {1, 1, 1, 1, 0.5f, 0.75f, 1, 1}},
        RampCase{"fade out limited to the span", {{5, 7}}, 1.0f, true, {1, 1, 1, 1, 1, 0.875f, 1, 1}},
        RampCase{"zero duration touches the end row only", {{2, 5}}, 0.0f, false, {1, 1, 0.5f, 1, 1, 1, 1, 1}},
        RampCase{"empty selection", {}, 1.0f, false, {1, 1, 1, 1, 1, 1, 1, 1}}));

// One TimeScaleSelected case: a label, the ranges, the factor, whether scaling is about
// anchorTime, and each row's expected time.
struct TimeScaleCase {
  const char* name;
  Ranges selection;
  float factor;
  bool anchored;
  float anchorTime;
  std::vector<float> times;
};

void PrintTo(const TimeScaleCase& c, std::ostream* out) { *out << c.name; }

class TimeScaleSelectedTest : public ::testing::TestWithParam<TimeScaleCase> {};

TEST_P(TimeScaleSelectedTest, StretchesRangesAndMovesWhatFollows) {
  const TimeScaleCase& c = GetParam();
  auto par = MakeRamp(7, 0.0f, 1.0f); // times 0 .. 6
  Select(*par, c.selection);
  par->TimeScaleSelected(c.factor, c.anchored, c.anchorTime);
  const std::vector<float> got = Column(*par, 0);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.times[i]) << "row " << i;
  // The cached start and end times must follow the moved rows; in the case anchored at the first
  // row, startTime becomes -2.
  EXPECT_EQ(par->startTime, got.front());
  EXPECT_EQ(par->endTime, got.back());
}

// Unanchored, each range keeps its first time, its gaps scale, and later rows move by the change.
// For example, [1, 3) doubled puts row 2 at 3 and shifts rows 3 .. 6 by 1. Anchored, each selected
// time becomes (t - anchor) x factor + anchor.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeScaleSelectedTest,
    ::testing::Values(
        TimeScaleCase{"one range doubled", {{1, 3}}, 2.0f, false, 0.0f, {0, 1, 3, 4, 5, 6, 7}},
        TimeScaleCase{"two ranges carry the shift", {{1, 3}, {4, 6}}, 2.0f, false, 0.0f, {0, 1, 3, 4, 5, 7, 8}},
        TimeScaleCase{"halved", {{2, 5}}, 0.5f, false, 0.0f, {0, 1, 2, 2.5f, 3, 4, 5}},
        TimeScaleCase{"anchored at zero moves the range start", {{2, 4}}, 2.0f, true, 0.0f, {0, 1, 4, 6, 7, 8, 9}},
        // (2 - 6) x 2 + 6 = -2 lands before row 1: placed 1 ms after it
        TimeScaleCase{"anchored collision", {{2, 4}}, 2.0f, true, 6.0f, {0, 1, 1.001f, 3.001f, 4.001f, 5.001f, 6.001f}},
        TimeScaleCase{"anchored at the first row", {{0, 2}}, 3.0f, true, 1.0f, {-2, 1, 2, 3, 4, 5, 6}},
        TimeScaleCase{"empty selection", {}, 2.0f, true, 0.0f, {0, 1, 2, 3, 4, 5, 6}}));

} // namespace
