// The selection commands: rules by amplitude, duration, completeness and
// harmonicity with their modes, area selection, the large-selection guard
// and the average-frequency report.

#include "editing/SelectionCommands.h"
#include "model/ModelBuilders.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zt_test;

constexpr float kInf = std::numeric_limits<float>::infinity();

class SelectionTest : public ::testing::Test {
protected:
  // Selection ranges are half-open row spans: {{1, 2}} selects only row 1. Ownership passes to the
  // set.
  ZT_Par* Add(const Rows& rows, const Ranges& selection = {}) {
    auto par = MakePartial(rows);
    Select(*par, selection);
    ZT_Par* raw = par.release();
    set.AppendElem(raw);
    return raw;
  }
  void Settle() {
    // Time limits first, then the selection summary; call this after adding partials or changing
    // selections directly, so hasSelection and the selection times match.
    set.UpdateTimeSet();
    set.UpdateSelectionStats();
  }
  void Reset() {
    while (set.count > 0) {
      // Deleting from the end keeps the remaining indices valid while the owned partials are
      // freed.
      delete set.Partial(set.count - 1);
      set.RemoveElem(set.count - 1);
    }
  }
  std::vector<Ranges> Selections() const {
    std::vector<Ranges> all;
    // One entry per partial in set order, so a whole layout can be compared in one check.
    for (int i = 0; i < set.count; ++i) all.push_back(RangesOf(set.Partial(i)->selection));
    return all;
  }
  ZT_ParSet set;
};

// Four partials of 4 rows: a quiet unselected one (loudest 0.0005), a quiet
// one selected in part, a loud one selected, a loud unselected one.
class ThresholdTest : public SelectionTest {
protected:
  void SetUp() override {
    Add({{0, 100, 0.0002f}, {0.1f, 100, 0.0005f}, {0.2f, 100, 0.0001f}, {0.3f, 100, 0}});
    Add({{0, 200, 0.0009f}, {0.1f, 200, 0.0001f}, {0.2f, 200, 0.0001f}, {0.3f, 200, 0}}, {{1, 2}});
    Add({{0, 300, 0.5f}, {0.1f, 300, 0.5f}, {0.2f, 300, 0.5f}, {0.3f, 300, 0.5f}}, {{0, 4}});
    // Loud overall even though its first row is 0.001; only its loudest breakpoint matters.
    Add({{0, 400, 0.001f}, {0.1f, 400, 0.2f}, {0.2f, 400, 0.2f}, {0.3f, 400, 0.2f}});
    Settle();
  }
};

const Ranges kAll = {{0, 4}};
const Ranges kNone = {};

TEST_F(ThresholdTest, BelowAmplitudeInEveryMode) {
  struct Case {
    // Partials 0 and 1 qualify, with peaks 0.0005 and 0.0009. The start is {none, row 1, all,
    // none}. Intersect selects partial 1 whole, since any earlier selection plus a match selects
    // the whole partial.
    int mode;
    std::vector<Ranges> expected;
  } cases[] = {
      {kSelectReplace, {kAll, kAll, kNone, kNone}},
      {kSelectAdd, {kAll, kAll, kAll, kNone}},
      {kSelectRemove, {kNone, kNone, kAll, kNone}},
      {kSelectIntersect, {kNone, kAll, kNone, kNone}},
  };
  const std::vector<Ranges> start = Selections();
  for (const Case& c : cases) {
    // Each case starts again from the same layout, so the modes are tested independently.
    for (int i = 0; i < set.count; ++i) Select(*set.Partial(i), start[i]);
    set.UpdateSelectionStats();
    // -60 dB is 0.001: the fourth partial's loudest breakpoint is not below.
    ASSERT_TRUE(SelectBelowAmplitude(set, -60.0, c.mode).done);
    EXPECT_EQ(Selections(), c.expected) << "mode " << c.mode;
    EXPECT_TRUE(set.hasSelection) << "mode " << c.mode;
  }
}

TEST_F(ThresholdTest, BelowDurationInEveryMode) {
  // Lengths 0.3 s, 0.3 s, 0.3 s and, after this, 0.1 s exactly (not below
  // 0.1) and 0.05 s.
  Add({{0, 500, 0.1f}, {0.1f, 500, 0.1f}});
  // Only this 0.05 s partial qualifies. Replace and intersect leave just it selected; add keeps
  // the start and selects it whole; remove clears it and keeps the rest.
  Add({{0, 600, 0.1f}, {0.05f, 600, 0.1f}}, {{0, 1}});
  Settle();
  const Ranges two = {{0, 2}};
  struct Case {
    int mode;
    std::vector<Ranges> expected;
  } cases[] = {
      {kSelectReplace, {kNone, kNone, kNone, kNone, kNone, two}},
      {kSelectAdd, {kNone, {{1, 2}}, kAll, kNone, kNone, two}},
      {kSelectRemove, {kNone, {{1, 2}}, kAll, kNone, kNone, kNone}},
      {kSelectIntersect, {kNone, kNone, kNone, kNone, kNone, two}},
  };
  const std::vector<Ranges> start = Selections();
  for (const Case& c : cases) {
    for (int i = 0; i < set.count; ++i) Select(*set.Partial(i), start[i]);
    set.UpdateSelectionStats();
    ASSERT_TRUE(SelectBelowDuration(set, 0.1, c.mode).done);
    EXPECT_EQ(Selections(), c.expected) << "mode " << c.mode;
  }
}

TEST_F(ThresholdTest, RefusesThresholdsThatAreNotFinite) {
  const std::vector<Ranges> start = Selections();
  // NaN and both infinities are refused by each command with its own message. Mode 7 is refused
  // too, and no selection changes.
  for (double bad : {std::nan(""), static_cast<double>(kInf), -static_cast<double>(kInf)}) {
    EXPECT_EQ(SelectBelowAmplitude(set, bad, kSelectReplace).error,
              "The amplitude threshold must be a finite number of dB.");
    EXPECT_EQ(SelectBelowDuration(set, bad, kSelectReplace).error,
              "The duration threshold must be a finite number of seconds.");
  }
  EXPECT_TRUE(SelectBelowDuration(set, 1.0, 7).Refused());
  EXPECT_EQ(Selections(), start);
}

TEST_F(ThresholdTest, CompletePartialsFillsOnlyPartlySelectedOnes) {
  // Only partial 1, which was partly selected, is filled out; unselected partials stay empty.
  ASSERT_TRUE(SelectCompletePartials(set).done);
  EXPECT_EQ(Selections(), (std::vector<Ranges>{kNone, kAll, kAll, kNone}));
  set.SelectNone();
  EXPECT_FALSE(SelectCompletePartials(set).done); // needs a selection
}

TEST_F(ThresholdTest, AllNoneAndInverse) {
  ASSERT_TRUE(InvertSelection(set).done);
  // Inverse flips each row: partial 1's row 1 becomes rows 0 and 2..3, and the fully selected
  // partial 2 becomes empty.
  EXPECT_EQ(Selections(), (std::vector<Ranges>{kAll, {{0, 1}, {2, 4}}, kNone, kAll}));
  ASSERT_TRUE(SelectAllPartials(set).done);
  EXPECT_EQ(Selections(), (std::vector<Ranges>{kAll, kAll, kAll, kAll}));
  EXPECT_TRUE(set.hasSelection);
  ASSERT_TRUE(SelectNoPartials(set).done);
  EXPECT_FALSE(set.hasSelection);
  ZT_ParSet empty;
  // Selecting all in an empty set is not done.
  EXPECT_FALSE(SelectAllPartials(empty).done);
}

// The modes of the commands that have none of their own.
TEST_F(ThresholdTest, CombineSelectionModes) {
  struct Case {
    int mode;
    std::vector<Ranges> expected;
  } cases[] = {
      {kSelectReplace, {kAll, {{0, 1}, {2, 4}}, kNone, kAll}},
      {kSelectAdd, {kAll, kAll, kAll, kAll}},
      {kSelectRemove, {kNone, {{1, 2}}, kAll, kNone}},
      {kSelectIntersect, {kNone, kNone, kNone, kNone}},
  };
  const std::vector<Ranges> start = Selections();
  for (const Case& c : cases) {
    for (int i = 0; i < set.count; ++i) Select(*set.Partial(i), start[i]);
    set.UpdateSelectionStats();
    // The layout before the change is kept, the set is inverted, and the two are then combined by
    // mode. Remove gives back the original, since none of it is in the inverse; intersect leaves
    // nothing, so only that mode ends with no selection.
    const auto before = SnapshotSelection(set);
    InvertSelection(set);
    CombineSelection(set, before, c.mode);
    EXPECT_EQ(Selections(), c.expected) << "mode " << c.mode;
    EXPECT_EQ(set.hasSelection, c.mode != kSelectIntersect);
  }
}

// Three partials of 5 rows at 0, 0.1 ... 0.4 s; partial i at 100 (i+1) Hz.
class AreaTest : public SelectionTest {
protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const float f = 100.0f * (i + 1);
      Add({{0, f, 0.1f}, {0.1f, f, 0.1f}, {0.2f, f, 0.1f}, {0.3f, f, 0.1f}, {0.4f, f, 0.1f}});
    }
    // Partial 0 has rows 0..1 selected and partial 1 has rows 3..4.
    Select(*set.Partial(0), {{0, 2}});
    Select(*set.Partial(1), {{3, 5}});
    Settle();
  }
};

TEST_F(AreaTest, BoxSelectionInEveryMode) {
  struct Case {
    const char* name;
    float tmin, tmax, fmin, fmax;
    int mode;
    bool whole;
    std::vector<Ranges> expected;
  } cases[] = {
      // Times [0.1, 0.35): rows 1 to 3; frequencies [150, 400): partials 1, 2.
      {"replace", 0.1f, 0.35f, 150, 400, kSelectReplace, false, {{}, {{1, 4}}, {{1, 4}}}},
      {"add", 0.1f, 0.35f, 150, 400, kSelectAdd, false, {{{0, 2}}, {{1, 5}}, {{1, 4}}}},
      {"remove", 0.1f, 0.35f, 50, 400, kSelectRemove, false, {{{0, 1}}, {{4, 5}}, {}}},
      // The partial outside the box loses its selection; inside, only what
      // lies within the runs stays.
      {"intersect", 0.1f, 0.35f, 150, 400, kSelectIntersect, false, {{}, {{3, 4}}, {}}},
      {"whole partials", 0.1f, 0.15f, 250, 400, kSelectAdd, true, {{{0, 2}}, {{3, 5}}, {{0, 5}}}},
      {"whole intersect", 0.1f, 0.15f, 150, 250, kSelectIntersect, true, {{}, {{3, 5}}, {}}},
      // A time band reaches every frequency; corners in either order.
      {"time band", 0.25f, 0.05f, -kInf, kInf, kSelectReplace, false, {{{1, 3}}, {{1, 3}}, {{1, 3}}}},
      // Closed below, open above: 0.3 s and 200 Hz are inside, 0.4 s and
      // 300 Hz outside.
      {"open upper bounds", 0.3f, 0.4f, 200, 300, kSelectReplace, false, {{}, {{3, 4}}, {}}},
  };
  const std::vector<Ranges> start = Selections();
  for (const Case& c : cases) {
    for (int i = 0; i < set.count; ++i) Select(*set.Partial(i), start[i]);
    set.UpdateSelectionStats();
    ASSERT_TRUE(SelectPointsIntersecting(set, c.tmin, c.tmax, c.fmin, c.fmax, c.mode, c.whole).done)
        << c.name;
    EXPECT_EQ(Selections(), c.expected) << c.name;
  }
}

TEST_F(AreaTest, LassoTestsEveryBreakpointInItsBox) {
  // Only breakpoints at even tenths of a second are "inside".
  const ZTRegionTest region = [](float t, float) { return std::lround(t * 10.0f) % 2 == 0; };
  ASSERT_TRUE(SelectPointsIntersecting(set, 0, 1, 0, 1000, kSelectReplace, false, region).done);
  const Ranges even = {{0, 1}, {2, 3}, {4, 5}};
  EXPECT_EQ(Selections(), (std::vector<Ranges>{even, even, even}));
  // The summary runs from the earliest to the latest selected row.
  EXPECT_EQ(set.selStartTime, 0.0f);
  EXPECT_EQ(set.selEndTime, 0.4f);
}

TEST_F(AreaTest, SummaryFollowsAndNothingInsideClearsIt) {
  // A box with no breakpoints still completes; replace then clears every selection.
  ASSERT_TRUE(SelectPointsIntersecting(set, 5, 6, 0, 1000, kSelectReplace, false).done);
  EXPECT_FALSE(set.hasSelection);
  // A NaN corner is refused.
  EXPECT_TRUE(SelectPointsIntersecting(set, std::nanf(""), 1, 0, 1, kSelectAdd, false).Refused());
}

// A fundamental of 100 Hz from 0 to 1 s, selected; the partial tested is
// the second one.
class HarmonicsTest : public SelectionTest {
protected:
  // Spans 0 to 1 s, so every candidate row falls inside its span.
  void AddFundamental() { Add({{0, 100, 0.5f}, {1, 100, 0.5f}}, {{0, 2}}); }
  // A partial whose row i is at 0.05 (i + 1) s with the given frequency.
  void AddCandidate(const std::vector<float>& freqs) {
    Rows rows;
    // Rows at 0.05, 0.10, 0.15 s and so on.
    for (size_t i = 0; i < freqs.size(); ++i) rows.push_back({0.05f * (i + 1), freqs[i], 0.1f});
    Add(rows);
  }
};

TEST_F(HarmonicsTest, RatiosNearMultiplesOfTwoOrMore) {
  struct Case {
    float freq;
    bool harmonic;
  } cases[] = {{212, true}, {216, false}, {140, false}, {100, false},
               {300, true}, {1010, true}, {175, false}};
  for (const Case& c : cases) {
    Reset();
    AddFundamental();
    AddCandidate({c.freq});
    Settle();
    ASSERT_TRUE(SelectHarmonics(set).done);
    EXPECT_EQ(RangesOf(set.Partial(1)->selection), (c.harmonic ? Ranges{{0, 1}} : Ranges{})) << c.freq;
  }
}

TEST_F(HarmonicsTest, ShortGapsInsideAStretchAreTakenAlong) {
  // H is the second harmonic of 100 Hz; N, at ratio 2.5, is none.
  const float H = 200, N = 250;
  struct Case {
    const char* name;
    std::vector<float> freqs;
    Ranges expected;
  } cases[] = {
      {"gap of 3 closed by a non-harmonic breakpoint", {H, H, N, N, N, H, H, N}, {{0, 7}}},
      {"gap of 16 stays out",
       {H, H, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, H, H, N},
       {{0, 2}, {18, 20}}},
      {"stretch running to the end does not reach back", {H, H, N, N, N, H, H}, {{0, 2}, {5, 7}}},
      {"leading gap counted from the first breakpoint scanned", {N, N, H, N}, {{0, 3}}},
  };
  for (const Case& c : cases) {
    Reset();
    AddFundamental();
    AddCandidate(c.freqs);
    Settle();
    ASSERT_TRUE(SelectHarmonics(set).done) << c.name;
    EXPECT_EQ(RangesOf(set.Partial(1)->selection), c.expected) << c.name;
    // The fundamental keeps its own selection unchanged.
    EXPECT_EQ(RangesOf(set.Partial(0)->selection), (Ranges{{0, 2}})) << c.name;
  }
}

TEST_F(HarmonicsTest, OnlyTheFundamentalsTimeSpanIsScanned) {
  // The fundamental spans 0.5 to 0.6 s. Only the candidate's rows at those two times, rows 1 and
  // 2, are checked, so both ends count.
  Add({{0.5f, 100, 0.5f}, {0.6f, 100, 0.5f}}, {{0, 2}});
  Add({{0.4f, 200, 0.1f}, {0.5f, 200, 0.1f}, {0.6f, 200, 0.1f}, {0.7f, 200, 0.1f}});
  Settle();
  ASSERT_TRUE(SelectHarmonics(set).done);
  EXPECT_EQ(RangesOf(set.Partial(1)->selection), (Ranges{{1, 3}}));
}

// The time index files a partial that lies before 0 s (Time Shift can put
// it there) in slot 0, so its harmonics are found there like anywhere else.
TEST_F(HarmonicsTest, FundamentalsAnywhereInTimeFindTheirHarmonics) {
  const float starts[] = {-3.0f, -1.25f, -0.5f, 0.0f, 2.0f};
  for (float t0 : starts) {
    Reset();
    // Starts of -3, -1.25 and -0.5 s put the whole pair before 0 s; the candidate's rows at t0 +
    // 0.25 and t0 + 0.5 are harmonics 2 and 3.
    Add({{t0, 100, 0.5f}, {t0 + 0.75f, 100, 0.5f}}, {{0, 2}});
    Add({{t0 + 0.25f, 200, 0.1f}, {t0 + 0.5f, 300, 0.1f}});
    Settle();
    ASSERT_TRUE(SelectHarmonics(set).done) << t0;
    EXPECT_EQ(RangesOf(set.Partial(1)->selection), (Ranges{{0, 2}})) << "fundamental from " << t0 << " s";
  }
}

// n short partials, all selected.
void AddSelectedPartials(ZT_ParSet& set, int n) {
  for (int i = 0; i < n; ++i) {
    // Each partial is at 100 + i Hz from 0 to 0.1 s and fully selected, so partial 0 at 100 Hz has
    // the 200 Hz partial below as its second harmonic.
    auto par = MakePartial({{0, 100.0f + i, 0.1f}, {0.1f, 100.0f + i, 0.1f}});
    par->SelectAll();
    set.AppendElem(par.release());
  }
  set.UpdateTimeSet();
  set.UpdateSelectionStats();
}

TEST(LargeSelection, AsksAboveTheLimitAndNoEndsTheCommand) {
  ZT_ParSet set;
  // 600 selected partials are enough to trigger the warning question.
  AddSelectedPartials(set, 600);
  // A harmonic of the first partial, unselected.
  set.AppendElem(MakePartial({{0, 200, 0.1f}, {0.1f, 200, 0.1f}}).release());
  set.UpdateTimeSet();
  RecordingHost& host = TestHost();
  host.questionAnswer = false;
  // Answering no ends the command before any progress opens: it is not done and the harmonic stays
  // unselected.
  EXPECT_FALSE(SelectHarmonics(set).done);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            "Warning: there are 600 partials selected. Are you sure you want to select all "
            "harmonics of these partials? This could take a while.");
  EXPECT_TRUE(set.Partial(600)->selection.empty());
  EXPECT_TRUE(host.progressTitles.empty());

  host.questionAnswer = true;
  // Answering yes runs the command under one progress titled "Select", which is closed afterwards.
  EXPECT_TRUE(SelectHarmonics(set).done);
  EXPECT_FALSE(set.Partial(600)->selection.empty());
  EXPECT_EQ(host.progressTitles, std::vector<std::string>{"Select"});
  EXPECT_FALSE(host.progressOpen);
}

TEST(LargeSelection, CancelStopsAtTheNextProgressCall) {
  ZT_ParSet set;
  AddSelectedPartials(set, 600);
  set.AppendElem(MakePartial({{0, 200, 0.1f}, {0.1f, 200, 0.1f}}).release());
  set.UpdateTimeSet();
  // A cancel reported at the first progress call still leaves the command done, with the earlier
  // selection kept, the harmonic unselected and progress closed.
  TestHost().cancelled = true; // the first progress call already ends it
  EXPECT_TRUE(SelectHarmonics(set).done);
  TestHost().cancelled = false;
  EXPECT_TRUE(set.Partial(600)->selection.empty());
  EXPECT_TRUE(set.hasSelection);
  EXPECT_FALSE(TestHost().progressOpen);
}

TEST(LargeSelection, AverageFrequenciesAskAbove128) {
  for (int n : {128, 129}) {
    TestHost().Clear();
    ZT_ParSet set;
    AddSelectedPartials(set, n);
    EXPECT_TRUE(PrintAverageFrequencies(set).done);
    // 128 partials pass without a question and 129 ask one. In both cases the report reaches
    // partial n - 1.
    EXPECT_EQ(TestHost().questions.size(), n > 128 ? 1u : 0u) << n;
    EXPECT_TRUE(TestHost().Logged("Partial " + std::to_string(n - 1) + ", average "));
  }
  EXPECT_EQ(WarnLargeSelection(nullptr, 1, "?"), 0);
}

TEST(AverageFrequencies, AmplitudeWeightedMeanOfTheSelectedBreakpoints) {
  ZT_ParSet set;
  auto weighted = MakePartial({{0, 100, 0.3f}, {0.1f, 200, 0.1f}, {0.2f, 900, 0.5f}});
  Select(*weighted, {{0, 2}}); // (100·0.3 + 200·0.1) / 0.4 = 125
  set.AppendElem(weighted.release());
  set.AppendElem(MakePartial({{0, 300, 0.2f}}).release()); // unselected: not printed
  // All of its amplitudes are zero, so there is no weight; it reports 0 Hz.
  auto silent = MakePartial({{0, 400, 0}, {0.1f, 500, 0}});
  silent->SelectAll();
  set.AppendElem(silent.release());
  set.UpdateTimeSet();
  set.UpdateSelectionStats();
  ASSERT_TRUE(PrintAverageFrequencies(set).done);
  std::vector<std::string> lines;
  for (const auto& line : TestHost().logs) lines.push_back(line.text);
  // Lines use each partial's index in the set, so the unselected partial 1 leaves a gap.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Partial 0, average 125.000000 Hz", "Partial 2, average 0.000000 Hz"}));
  set.SelectNone();
  // With nothing selected, the report is not done.
  EXPECT_FALSE(PrintAverageFrequencies(set).done);
}

} // namespace
