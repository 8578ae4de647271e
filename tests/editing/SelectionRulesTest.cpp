// Select By Rule: which partials each rule and each combination selects,
// the harmonic numbers' range that includes its maximum, the four
// selection modes, the preview count, the rules' text both ways
// and the ranges refused.

#include "editing/SelectionRules.h"
#include "editing/SelectionCommands.h"
#include "model/ModelBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zt_test;

// n rows from t0 to t1, frequency from f0 to f1, one amplitude.
std::unique_ptr<ZT_Par> Line(int n, float t0, float t1, float f0, float f1, float amp) {
  Rows rows;
  for (int i = 0; i < n; ++i) {
    // With n of 1 the single row sits at t0 and f0 instead of dividing by zero; otherwise x steps
    // evenly from 0 to 1, so Line(11, 0, 1, ...) puts a row every 0.1 s.
    const float x = n > 1 ? static_cast<float>(i) / (n - 1) : 0.0f;
    rows.push_back({t0 + x * (t1 - t0), f0 + x * (f1 - f0), amp});
  }
  return MakePartial(rows);
}

class RulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Partial 0's amplitude 0.5 measures 20·log10(0.5) ≈ -6.02 dB, which is why db=-6.5.. reaches
    // it while the sweep's 0.1 (-20 dB) does not.
    set.AppendElem(Line(11, 0.0f, 1.0f, 100, 100, 0.5f).release());     // 0: -6 dB, 1 s
    set.AppendElem(Line(6, 1.5f, 2.0f, 400, 400, 0.01f).release());     // 1: -40 dB, 0.5 s
    set.AppendElem(Line(3, 3.0f, 3.25f, 1000, 1000, 0.001f).release()); // 2: -60 dB, 0.25 s
    set.AppendElem(Line(11, 0.5f, 4.0f, 200, 2000, 0.1f).release());    // 3: sweep, mean 1100 Hz
    // A zero amplitude measures as -inf dB, and its 2 rows span 0.0625 s, the shortest duration
    // here, so this partial alone meets both dur=..0.25 and db=..-100.
    set.AppendElem(Line(2, 2.0f, 2.0625f, 50, 50, 0.0f).release());     // 4: silent, 1/16 s
    set.UpdateTimeSet();
  }
  // Lists the partials with any selected rows, in set order, and checks that each one's selection
  // runs to its last row, since rule selection takes partials whole.
  std::vector<int> Selected() const {
    std::vector<int> picked;
    for (int i = 0; i < set.count; ++i)
      if (!set.Partial(i)->selection.empty()) {
        EXPECT_EQ(static_cast<int>(set.Partial(i)->selection.back_end()), set.Partial(i)->count) << "whole";
        picked.push_back(i);
      }
    return picked;
  }
  // Parses the text and fails the current test with the parser's message if the text is refused,
  // returning the rules either way.
  static ZTSelectionRules Rules(const std::string& text) {
    ZTSelectionRules rules;
    std::string error;
    EXPECT_TRUE(ParseSelectionRules(text, rules, error)) << text << ": " << error;
    return rules;
  }
  ZT_ParSet set;
};

struct RuleCase {
  const char* rules;
  std::vector<int> selected;
};

TEST_F(RulesTest, EachRuleAndTheirCombinations) {
  // Traced for time=0.9..1.6: partial 0 (0–1 s), partial 1 (1.5–2 s) and the sweep (0.5–4 s)
  // overlap the range; partial 2 (3–3.25 s) and the silent one (2–2.0625 s) do not, giving {0, 1,
  // 3}.
  const RuleCase cases[] = {
      {"time=0.9..1.6", {0, 1, 3}}, // sounding at some moment of the range
      {"time=..0.5", {0}},          // the sweep starts at 0.5: not before it
      {"time=3.25..", {2, 3}},      // 2 ends at 3.25, a moment the range holds
      {"time=3.26..", {3}},
      {"freq=90..110", {0}},
      {"freq=1500..2500", {}},      // the sweep's mean is 1100 Hz
      {"freq-any=1500..2500", {3}}, // but some of its breakpoints are there
      {"freq=1100..1101", {3}},
      {"db=-61..-39", {1, 2}},
      {"db=..-100", {4}}, // silence is -inf dB
      {"db=-6.5..", {0}},
      {"dur=..0.25", {4}}, // 0.25 s is not below 0.25
      {"dur=0.25..0.5", {2}},
      {"time=0..5,db=-50..,dur=0.4..", {0, 1, 3}},
      {"freq-any=..150,dur=0.1..", {0}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.rules);
    const ZTSelectionRules rules = Rules(c.rules);
    // The preview count must agree, case by case, with what the command then selects.
    EXPECT_EQ(CountPartialsMeetingRules(set, rules), static_cast<int>(c.selected.size()));
    const ZTEditResult r = SelectByRules(set, rules, kSelectReplace);
    ASSERT_TRUE(r.done);
    // Selecting by rule completes but counts as no change to the partials' data.
    EXPECT_FALSE(r.dataChanged);
    EXPECT_EQ(Selected(), c.selected);
    // The set's selection flag follows the outcome and turns off when a rule matches nothing.
    EXPECT_EQ(set.hasSelection, !c.selected.empty());
  }
}

// Partials carrying harmonic numbers 0 (none), 1, 2 and 3: the harmonic
// rule's range includes both of its whole ends.
TEST(HarmonicRule, SelectsTheNumbersFromMinThroughMax) {
  ZT_ParSet set;
  for (int number = 0; number <= 3; ++number) {
    // Partial n sounds at 100·(n+1) Hz, so in freq=..350,harmonic=2.. partial 2 at 300 Hz passes
    // both rules while partial 3 at 400 Hz fails the frequency rule.
    std::unique_ptr<ZT_Par> par = Line(3, 0.0f, 1.0f, 100.0f * (number + 1), 100.0f * (number + 1), 0.5f);
    par->harmonic = number;
    set.AppendElem(par.release());
  }
  set.UpdateTimeSet();
  const RuleCase cases[] = {
      {"harmonic=1..2", {1, 2}}, // the maximum is included
      {"harmonic=2..2", {2}},    // one harmonic
      {"harmonic=1..", {1, 2, 3}},
      {"harmonic=..1", {0, 1}}, // an open minimum reaches the partials with none
      {"harmonic=0..0", {0}},   // only those outside every harmonic
      {"harmonic=4..10", {}},
      {"harmonic=0..3", {0, 1, 2, 3}},
      {"freq=..350,harmonic=2..", {2}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.rules);
    ZTSelectionRules rules;
    std::string error;
    ASSERT_TRUE(ParseSelectionRules(c.rules, rules, error)) << error;
    // These texts are already in the formatter's own form, so they must come back unchanged.
    EXPECT_EQ(FormatSelectionRules(rules), c.rules);
    EXPECT_EQ(CountPartialsMeetingRules(set, rules), static_cast<int>(c.selected.size()));
    ASSERT_TRUE(SelectByRules(set, rules, kSelectReplace).done);
    std::vector<int> picked;
    for (int i = 0; i < set.count; ++i)
      if (!set.Partial(i)->selection.empty()) picked.push_back(i);
    EXPECT_EQ(picked, c.selected);
  }
}

TEST_F(RulesTest, ModesCombineWholePartialsWithTheSelection) {
  // Before: 0 and 2 partly selected; the rule matches 1 and 2.
  const struct {
    int mode;
    std::vector<int> selected;
    bool zeroStaysPartial;
  } cases[] = {
      {kSelectReplace, {1, 2}, false},
      {kSelectAdd, {0, 1, 2}, true},
      {kSelectRemove, {0}, true},
      {kSelectIntersect, {2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each mode starts from the same state: everything cleared, then rows 2–4 of partial 0 and row
    // 0 of partial 2 selected; partial 0, at -6 dB, never matches the rule.
    set.SelectNone();
    set.Partial(0)->selection.insert(2, 4);
    set.Partial(2)->selection.insert(0, 1);
    set.UpdateSelectionStats();
    // Traced: Add keeps partial 0's part and adds 1 and 2 whole; Remove drops 2 entirely and
    // leaves 0's part; Intersect keeps only 2, the one both selected and matched, widened to all
    // its rows.
    ASSERT_TRUE(SelectByRules(set, Rules("db=-61..-39"), c.mode).done);
    std::vector<int> picked;
    for (int i = 0; i < set.count; ++i)
      if (!set.Partial(i)->selection.empty()) picked.push_back(i);
    EXPECT_EQ(picked, c.selected);
    if (c.zeroStaysPartial) {
      EXPECT_EQ(RangesOf(set.Partial(0)->selection), (Ranges{{2, 4}}));
    }
    // Whatever a mode leaves selected of a matched partial covers all of its rows.
    for (int i : {1, 2}) {
      if (!set.Partial(i)->selection.empty()) {
        EXPECT_EQ(RangesOf(set.Partial(i)->selection),
                  (Ranges{{0, static_cast<unsigned>(set.Partial(i)->count)}}));
      }
    }
  }
}

TEST(RulesText, ReadsBackWhatItWrites) {
  // The last text needs 17 significant digits, so formatting must keep enough precision for the
  // double to read back exactly.
  for (const char* text : {"time=0.5..2,freq=100..400,db=-60..0,dur=0.1..", "freq-any=..440", "db=-72.25..-3",
                           "time=0.1..0.30000000000000004"}) {
    ZTSelectionRules rules;
    std::string error;
    ASSERT_TRUE(ParseSelectionRules(text, rules, error)) << error;
    EXPECT_EQ(FormatSelectionRules(rules), text);
  }
}

TEST(RulesText, RefusesWhatCannotSelect) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"time=2..1", "above its maximum"},
      {"dur=0.5..0.5", "is empty"},
      {"freq=..", "needs a minimum, a maximum or both"},
      {"pitch=1..2", "unknown rule"},
      {"time=1", "not a range"},
      {"time", "needs a range"},
      {"time=a..2", "\"a\" is not a finite number"},
      {"db=nan..0", "is not a finite number"},
      {"time=1..2,time=3..4", "given twice"},
      {"", "no rule given"},
      {"time=1..2,", "empty rule"},
      {"harmonic=5..2", "The harmonic rule's minimum 5 is above its maximum 2."},
      {"harmonic=1.5..3", "The harmonic rule needs whole numbers from 0 up, not 1.5."},
      {"harmonic=1..2.25", "needs whole numbers from 0 up, not 2.25"},
      {"harmonic=-1..2", "needs whole numbers from 0 up, not -1"},
      {"harmonic=..", "needs a minimum, a maximum or both"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ZTSelectionRules rules;
    // Time is switched on beforehand so the check below can show that a refused text leaves the
    // rules as they were.
    rules.On(ZTRuleKind::Time) = true;
    std::string error;
    EXPECT_FALSE(ParseSelectionRules(c.text, rules, error));
    // The message only has to contain the expected words somewhere.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(rules.On(ZTRuleKind::Time)) << "the rules are left as they were";
  }
}

TEST_F(RulesTest, TheCommandRefusesBadRulesAndChangesNothing) {
  // Partial 0 is selected whole so that each refusal can be shown to leave the selection
  // untouched.
  set.Partial(0)->SelectAll();
  set.UpdateSelectionStats();
  ZTSelectionRules none;
  EXPECT_TRUE(SelectByRules(set, none, kSelectReplace).Refused());
  ZTSelectionRules inverted;
  inverted.On(ZTRuleKind::Duration) = true;
  // The inverted range is set directly, bypassing the parser, so the command must check the rules
  // itself.
  inverted.Range(ZTRuleKind::Duration) = {2.0, 1.0};
  const ZTEditResult r = SelectByRules(set, inverted, kSelectReplace);
  ASSERT_TRUE(r.Refused());
  EXPECT_NE(r.error.Find("above its maximum"), wxNOT_FOUND) << r.error;
  // Valid rules are refused as well when the mode is 7.
  EXPECT_TRUE(SelectByRules(set, Rules("dur=1.."), 7).Refused());
  ZTSelectionRules fractional;
  fractional.On(ZTRuleKind::Harmonic) = true;
  fractional.Range(ZTRuleKind::Harmonic) = {1.0, 2.5};
  EXPECT_TRUE(SelectByRules(set, fractional, kSelectReplace).Refused());
  EXPECT_EQ(Selected(), std::vector<int>{0});
}

} // namespace
