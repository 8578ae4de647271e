// The transform commands: what each does to selected and unselected
// breakpoints, the amounts they refuse or ignore, and that each makes one
// undo step that restores the set exactly.

#include "editing/Transforms.h"
#include "editing/UndoFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace zt_test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class TransformsTest : public UndoTest {
protected:
  // Partial 0: 8 rows every 0.25 s from 0 (100 Hz up in 10 Hz steps),
  // selected as given; partial 1: 4 rows from 3 s, never selected.
  void Build(const Ranges& selection) {
    Add(8, 0.0f, 0.25f, selection);
    Add(4, 3.0f, 0.25f);
    Settle();
  }
  std::vector<float> Col(int partial, int c) const { return Column(*set.Partial(partial), c); }
};

struct TransformCase {
  const char* name;
  ZTTransform command;
  double amount;
  Ranges selection; // of partial 0
  std::function<void(const SetSnapshot& before, const ZT_ParSet& after)> check;
};

void PrintTo(const TransformCase& c, std::ostream* out) { *out << c.name; }

// Column c of partial p before, with f applied to the rows in [first, last).
std::vector<float> Mapped(const SetSnapshot& s, int p, int c, int first, int last,
                          std::function<float(float)> f) {
  std::vector<float> values;
  for (size_t i = 0; i < s.partials[p].rows.size(); ++i) {
    const float v = s.partials[p].rows[i][c];
    values.push_back(static_cast<int>(i) >= first && static_cast<int>(i) < last ? f(v) : v);
  }
  return values;
}

std::vector<float> Unchanged(const SetSnapshot& s, int p, int c) {
  return Mapped(s, p, c, 0, 0, [](float v) { return v; });
}

const TransformCase kTransformCases[] = {
    {"TransposeOctaveOfTheSelection",
     ZTTransform::Transpose,
     12,
     {{2, 5}},
     [](const SetSnapshot& b, const ZT_ParSet& a) {
       EXPECT_EQ(Column(*a.Partial(0), 1), Mapped(b, 0, 1, 2, 5, [](float f) { return f * 2.0f; }));
       EXPECT_EQ(Column(*a.Partial(1), 1), Unchanged(b, 1, 1));
       EXPECT_EQ(a.Partial(0)->maxFreq, 2.0f * b.partials[0].rows[4][1]); // range follows
     }},
    {"TransposeWithoutSelectionMovesEverything",
     ZTTransform::Transpose,
     12,
     {},
     [](const SetSnapshot& b, const ZT_ParSet& a) {
       for (int p = 0; p < 2; ++p)
         EXPECT_EQ(Column(*a.Partial(p), 1), Mapped(b, p, 1, 0, 99, [](float f) { return f * 2.0f; }));
     }},
    {"AmplitudeMinusSixDecibels",
     ZTTransform::ChangeAmplitude,
     -6,
     {{0, 8}},
     [](const SetSnapshot& b, const ZT_ParSet& a) {
       const std::vector<float> amps = Column(*a.Partial(0), 2);
       for (size_t i = 0; i < amps.size(); ++i)
         EXPECT_NEAR(amps[i], b.partials[0].rows[i][2] * 0.501187f, 1e-6f);
       EXPECT_EQ(Column(*a.Partial(1), 2), Unchanged(b, 1, 2));
     }},
    // Selection from 1.0 s: 1.0 s silent, 1.25 s × 0.125, from 1.5 s on
    // unchanged.
    {"FadeInHalfSecond",
     ZTTransform::FadeIn,
     0.5,
     {{4, 8}},
     [](const SetSnapshot& b, const ZT_ParSet& a) {
       const std::vector<float> amps = Column(*a.Partial(0), 2);
       EXPECT_EQ(amps[4], 0.0f);
       EXPECT_FLOAT_EQ(amps[5], b.partials[0].rows[5][2] * 0.125f);
       for (int i : {0, 1, 2, 3, 6, 7}) EXPECT_EQ(amps[i], b.partials[0].rows[i][2]) << i;
     }},
    // Fades walk over unselected breakpoints between two selected runs:
    // from 1.75 s back, gains (0, 1/3, 2/3, 1) cubed.
    {"FadeOutAcrossAGap",
     ZTTransform::FadeOut,
     0.75,
     {{0, 3}, {6, 8}},
     [](const SetSnapshot& b, const ZT_ParSet& a) {
       const std::vector<float> amps = Column(*a.Partial(0), 2);
       EXPECT_EQ(amps[7], 0.0f);
       EXPECT_NEAR(amps[6], b.partials[0].rows[6][2] / 27.0f, 1e-6f);
       EXPECT_NEAR(amps[5], b.partials[0].rows[5][2] * 8.0f / 27.0f, 1e-6f);
       for (int i = 0; i < 5; ++i) EXPECT_EQ(amps[i], b.partials[0].rows[i][2]) << i;
     }},
    {"TimeShiftOfAPartSelectionMovesTheWholePartial",
     ZTTransform::TimeShift,
     1.0,
     {{2, 3}},
     [](const SetSnapshot& b, const ZT_ParSet& a) {
       EXPECT_EQ(Column(*a.Partial(0), 0), Mapped(b, 0, 0, 0, 99, [](float t) { return t + 1.0f; }));
       EXPECT_EQ(a.Partial(0)->startTime, 1.0f);
       EXPECT_EQ(Column(*a.Partial(1), 0), Unchanged(b, 1, 0));
       EXPECT_EQ(a.endTime, 3.75f); // the index was rebuilt
     }},
    {"FrequencyShiftMovesOnlySelectedBreakpoints",
     ZTTransform::FrequencyShift,
     100,
     {{2, 4}},
     [](const SetSnapshot& b, const ZT_ParSet& a) {
       EXPECT_EQ(Column(*a.Partial(0), 1), Mapped(b, 0, 1, 2, 4, [](float f) { return f + 100.0f; }));
       EXPECT_EQ(Column(*a.Partial(0), 0), Unchanged(b, 0, 0));
     }},
    // Selection 1 s to 1.75 s stretched twice: 1 s to 2.5 s; the rest of its
    // partial and the partial after the selection move by 0.75 s.
    {"ScaleTimeTwiceOfTheSelection",
     ZTTransform::ScaleTime,
     2.0,
     {{4, 8}},
     [](const SetSnapshot& b, const ZT_ParSet& a) {
       EXPECT_EQ(Column(*a.Partial(0), 0),
                 (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f}));
       EXPECT_EQ(Column(*a.Partial(1), 0), Mapped(b, 1, 0, 0, 99, [](float t) { return t + 0.75f; }));
       EXPECT_EQ(a.selEndTime, 2.5f);
     }},
    {"ScaleTimeWithoutSelectionScalesAboutZero",
     ZTTransform::ScaleTime,
     0.5,
     {},
     [](const SetSnapshot& b, const ZT_ParSet& a) {
       for (int p = 0; p < 2; ++p)
         EXPECT_EQ(Column(*a.Partial(p), 0), Mapped(b, p, 0, 0, 99, [](float t) { return t * 0.5f; }));
       EXPECT_EQ(a.endTime, 1.875f);
     }},
};

class TransformCommandTest : public TransformsTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(TransformCommandTest, ChangesWhatItShouldAndUndoesInOneStep) {
  const TransformCase& c = GetParam();
  Build(c.selection);
  const SetSnapshot before = Snap(set);
  ZTEditResult result;
  ExpectUndoRedoRestores(
      [&] {
        result = RunTransformCommand(set, c.command, c.amount);
        ASSERT_TRUE(result.done);
        EXPECT_TRUE(result.dataChanged);
        c.check(before, set);
      },
      false);
}

INSTANTIATE_TEST_SUITE_P(Commands, TransformCommandTest, ::testing::ValuesIn(kTransformCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformsTest, FlipMirrorsTheSelectionWithinItsBand) {
  // Two selected partials spanning 200 Hz to 1000 Hz: 250 Hz becomes 950 Hz.
  set.AppendElem(MakePartial({{0, 200, 0.1f}, {0.5f, 250, 0.1f}}).release());
  set.AppendElem(MakePartial({{0, 600, 0.1f}, {0.5f, 1000, 0.1f}}).release());
  set.SelectAll();
  Settle();
  ExpectUndoRedoRestores(
      [&] {
        ASSERT_TRUE(RunFlipFrequencies(set).dataChanged);
        EXPECT_EQ(Column(*set.Partial(0), 1), (std::vector<float>{1000, 950}));
        EXPECT_EQ(Column(*set.Partial(1), 1), (std::vector<float>{600, 200}));
        EXPECT_EQ(set.Partial(0)->minFreq, 950.0f);
      },
      false);
}

// Amounts the dialogs and zolta-cli edit refuse: one message, nothing
// changed, no undo step.
TEST_F(TransformsTest, RefusesAmountsThatAreNotFiniteOrOutOfRange) {
  struct Case {
    ZTTransform command;
    double amount;
    const char* message;
  } cases[] = {
      {ZTTransform::Transpose, kNaN, "The transposition must be a finite number of semitones."},
      {ZTTransform::ChangeAmplitude, kInf, "The amplitude change must be a finite number of dB."},
      {ZTTransform::FrequencyShift, -kInf, "The frequency shift must be a finite number of Hz."},
      {ZTTransform::TimeShift, kNaN, "The time offset must be a finite number of seconds."},
      {ZTTransform::FadeIn, 0, "The fade duration must be above 0 seconds."},
      {ZTTransform::FadeOut, -1, "The fade duration must be above 0 seconds."},
      {ZTTransform::ScaleTime, 0, "The time scaling must be a factor above 0."},
      {ZTTransform::ScaleTime, -2, "The time scaling must be a factor above 0."},
      {ZTTransform::Transpose, 4000, "Transposition of 4000 semitones is out of range."},
      {ZTTransform::ChangeAmplitude, -2000, "Amplitude change of -2000 dB is out of range."},
      {ZTTransform::TimeShift, 1e300, "is out of range."},
  };
  Build({{0, 8}});
  const SetSnapshot before = Snap(set);
  for (const Case& c : cases) {
    EXPECT_NE(CheckTransformAmount(c.command, c.amount).utf8_string().find(c.message), std::string::npos)
        << CheckTransformAmount(c.command, c.amount);
    const ZTEditResult r = RunTransformCommand(set, c.command, c.amount);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.Refused());
    EXPECT_EQ(Snap(set), before) << c.message;
  }
  EXPECT_FALSE(undo->UndoAvailable());
  // The working-unit functions under the mouse tools refuse the same way.
  bool collected = false;
  std::vector<int> followers;
  EXPECT_TRUE(EditScaleTime(set, 0.0f, true, true, false, collected, followers).Refused());
  EXPECT_TRUE(EditTranspose(set, std::numeric_limits<float>::infinity(), true).Refused());
  EXPECT_TRUE(EditFadeAmp(set, -0.5f, false).Refused());
  EXPECT_EQ(Snap(set), before);
}

// The neutral amount, a command needing a selection without one, and an
// empty set: nothing happens and no undo step is made.
TEST_F(TransformsTest, DoesNothingWithoutWorkToDo) {
  struct Case {
    const char* name;
    ZTTransform command;
    double amount;
    bool selected;
  } cases[] = {
      {"no transposition", ZTTransform::Transpose, 0, true},
      {"time scaling of 1", ZTTransform::ScaleTime, 1, true},
      {"no amplitude change", ZTTransform::ChangeAmplitude, 0, false},
      {"fade in without selection", ZTTransform::FadeIn, 0.5, false},
      {"fade out without selection", ZTTransform::FadeOut, 0.5, false},
  };
  Build({});
  for (const Case& c : cases) {
    if (c.selected)
      set.SelectAll();
    else
      set.SelectNone();
    const SetSnapshot before = Snap(set);
    EXPECT_FALSE(RunTransformCommand(set, c.command, c.amount).done) << c.name;
    EXPECT_EQ(Snap(set), before) << c.name;
  }
  set.SelectNone();
  EXPECT_FALSE(RunFlipFrequencies(set).done);
  ZT_ParSet empty;
  EXPECT_FALSE(RunTransformCommand(empty, ZTTransform::Transpose, 12).done);
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_TRUE(TestHost().errors.empty());
}

// The mouse tools call the Edit functions with all false: without a
// selection they must not touch anything.
TEST_F(TransformsTest, ToolEditsWithoutSelectionAndAllFalseDoNothing) {
  Build({});
  const SetSnapshot before = Snap(set);
  bool collected = false;
  std::vector<int> followers;
  EXPECT_FALSE(EditTranspose(set, 2.0f, false).done);
  EXPECT_FALSE(EditShiftTimeFreq(set, 1.0f, 10.0f, true, false).done);
  EXPECT_FALSE(EditScaleTime(set, 2.0f, true, true, false, collected, followers).done);
  EXPECT_EQ(Snap(set), before);
}

// A drag ends with a zero shift that only rebuilds the index: allowed, but
// it changes no data.
TEST_F(TransformsTest, ZeroShiftOnlyRebuildsTheIndex) {
  Build({{0, 8}});
  set.Partial(0)->TimeShift(5.0f); // as a drag leaves it, index stale
  const ZTEditResult r = EditShiftTimeFreq(set, 0.0f, 0.0f, true, false);
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.dataChanged);
  EXPECT_TRUE(r.timeLimitsChanged);
  EXPECT_EQ(set.endTime, 6.75f);
  EXPECT_EQ(set.selStartTime, 5.0f);
}

// A stretch drag collects the partials after the selection at its first
// step and moves that same list at every step.
TEST_F(TransformsTest, StretchDragKeepsItsFollowers) {
  Build({{4, 8}});
  bool collected = false;
  std::vector<int> followers;
  ASSERT_TRUE(EditScaleTime(set, 2.0f, false, true, false, collected, followers).dataChanged);
  EXPECT_TRUE(collected);
  EXPECT_EQ(followers, std::vector<int>{1});
  ASSERT_TRUE(EditScaleTime(set, 1.5f, false, true, false, collected, followers).dataChanged);
  EXPECT_EQ(followers, std::vector<int>{1});
  // Each step moves the follower by the growth of the selection's end.
  const float selectionEnd = set.Partial(0)->Elem(7)[0];
  EXPECT_FLOAT_EQ(set.Partial(1)->startTime, 3.0f + (selectionEnd - 1.75f));
}

} // namespace
