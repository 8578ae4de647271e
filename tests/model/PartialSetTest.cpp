// ZT_ParSet: time index, selections, copying, splitting at the selection
// and reading flattened records back into a set.

#include "model/ModelBuilders.h"
#include "model/PartialSet.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace zt_test;

// Adds a partial of n rows every dt seconds from t0, width 3 unless given.
ZT_Par* Add(ZT_ParSet& set, int n, float t0, float dt, int width = 3) {
  auto par = MakeRamp(n, t0, dt, width);
  ZT_Par* raw = par.release();
  set.AppendElem(raw);
  return raw;
}

// A partial from start to end with two rows.
ZT_Par* AddSpan(ZT_ParSet& set, float start, float end) {
  // Both rows share frequency 100 and amplitude 0.1, so only the start and end times differ
  // between spans.
  auto par = MakePartial({{start, 100, 0.1f}, {end, 100, 0.1f}});
  ZT_Par* raw = par.release();
  set.AppendElem(raw);
  return raw;
}

using Slots = std::vector<std::vector<int>>;

// Stale slots and a stale start time must be cleared when the set holds no partials.
TEST(UpdateTimeSetTest, EmptySetHasNoSlots) {
  ZT_ParSet set;
  set.timeIndex.resize(5);
  set.startTime = 3.0f;
  set.UpdateTimeSet();
  EXPECT_TRUE(set.timeIndex.empty());
  EXPECT_EQ(set.startTime, 0.0f);
  EXPECT_EQ(set.endTime, 0.0f);
}

// A slot covers a quarter second, slot floor(4 t): the first span runs 0.3 to 0.9, slots 1 to 3;
// the index ends at slot 7, so it holds 8 slots with 5 and 6 empty.
TEST(UpdateTimeSetTest, ListsEachPartialInTheQuarterSecondsItSpans) {
  ZT_ParSet set;
  AddSpan(set, 0.3f, 0.9f);   // slots 1, 2, 3
  AddSpan(set, 0.5f, 1.0f);   // 2 .. 4: ending on a slot boundary lists that slot too
  AddSpan(set, -0.6f, 0.1f);  // a negative start is listed from slot 0 (to slot 0)
  AddSpan(set, 1.75f, 1.8f);  // slot 7 only
  set.UpdateTimeSet();
  EXPECT_EQ(set.timeIndex, (Slots{{2}, {0}, {0, 1}, {0, 1}, {1}, {}, {}, {3}}));
  EXPECT_EQ(set.startTime, -0.6f);
  EXPECT_EQ(set.endTime, 1.8f);

  // Removing the latest partial cuts the index back.
  delete set.Partial(3);
  set.RemoveElem(3);
  set.UpdateTimeSet();
  EXPECT_EQ(set.timeIndex, (Slots{{2}, {0}, {0, 1}, {0, 1}, {1}}));
  EXPECT_EQ(set.endTime, 1.0f);
}

// An end of 1e30, a start of minus infinity and a NaN partial must neither blow up the index nor
// drop the finite spans: slot 0 still lists partials 0 and 1.
TEST(UpdateTimeSetTest, HostileTimesStayBounded) {
  ZT_ParSet set;
  AddSpan(set, 0.0f, 1e30f);
  AddSpan(set, -std::numeric_limits<float>::infinity(), 0.2f);
  ZT_Par* nan = AddSpan(set, 0.0f, 0.1f);
  nan->startTime = nan->endTime = std::numeric_limits<float>::quiet_NaN();
  set.UpdateTimeSet();
  // 24 hours of quarter seconds at most.
  EXPECT_LE(set.timeIndex.size(), 24u * 3600u * 4u);
  EXPECT_EQ(set.timeIndex[0], (std::vector<int>{0, 1}));
}

// The index costs what the set holds: a few breakpoints far apart get a
// few thousand slots at most, while a set with a breakpoint every second up
// to its end keeps quarter seconds, however long it lasts.
TEST(UpdateTimeSetTest, IndexSizeFollowsTheBreakpointsNotTheTimes) {
  struct Case {
    const char* name;
    float end;
    float step;
    bool quarterSeconds;
  };
  for (const Case& c : {Case{"two breakpoints a day apart", 86000.0f, 86000.0f, false},
                        Case{"three breakpoints an hour apart", 7200.0f, 3600.0f, false},
                        Case{"a breakpoint a second for two hours", 7200.0f, 1.0f, true},
                        Case{"two breakpoints 15 minutes apart", 900.0f, 900.0f, true}}) {
    ZT_ParSet set;
    std::vector<std::vector<float>> rows;
    for (float t = 0.0f; t <= c.end; t += c.step) rows.push_back({t, 100.0f, 0.1f});
    const double breakpoints = static_cast<double>(rows.size());
    set.AppendElem(MakePartial(rows).release());
    // A second partial over the final second makes the last slot list both partials.
    set.AppendElem(MakePartial({{c.end - 1.0f, 200.0f, 0.1f}, {c.end, 200.0f, 0.1f}}).release());
    set.UpdateTimeSet();
    std::size_t entries = 0;
    for (const auto& slot : set.timeIndex) entries += slot.size();
    // Four slots or entries per breakpoint of both partials, plus two spare, over a fixed 4096:
    // two breakpoints a day apart allow 4120, far below the 344000 quarter seconds that 86000
    // seconds would need.
    const double allowance = 4096.0 + 4.0 * (breakpoints + 2.0 + 2.0);
    EXPECT_LE(set.timeIndex.size(), allowance) << c.name;
    EXPECT_LE(entries, allowance) << c.name;
    // Quarter seconds must stay only where they fit: 7201 breakpoints allow 32916, above the 28800
    // of two hours, and 900 seconds need 3600, within 4120.
    EXPECT_EQ(set.slotsPerSecond == 4.0f, c.quarterSeconds) << c.name;
    // Every time is still in the index: the last slot lists both partials.
    ASSERT_FALSE(set.timeIndex.empty()) << c.name;
    EXPECT_EQ(set.timeIndex.back(), (std::vector<int>{0, 1})) << c.name;
  }
}

// Partial 0 has row 2 at 0.5 selected, partial 1 rows 1, 4 and 5 at 1.25, 2.0 and 2.25, so the
// selection spans 0.5 to 2.25; before any selection both stay at their defaults.
TEST(UpdateSelectionStatsTest, SummarisesEveryPartialsSelection) {
  ZT_ParSet set;
  Add(set, 8, 0.0f, 0.25f);  // 0 .. 1.75
  Add(set, 8, 1.0f, 0.25f);  // 1 .. 2.75
  Add(set, 8, 0.5f, 0.25f);
  set.UpdateTimeSet();
  set.UpdateSelectionStats();
  EXPECT_FALSE(set.hasSelection);
  EXPECT_EQ(set.selStartTime, 0.0f);

  Select(*set.Partial(0), {{2, 3}});        // 0.5
  Select(*set.Partial(1), {{1, 2}, {4, 6}}); // 1.25 .. 2.25
  set.UpdateSelectionStats();
  EXPECT_TRUE(set.hasSelection);
  EXPECT_EQ(set.selStartTime, 0.5f);
  EXPECT_EQ(set.selEndTime, 2.25f);
}

TEST(SelectTest, AllNoneAndInverse) {
  ZT_ParSet set;
  Add(set, 4, 0.0f, 0.25f);
  Add(set, 6, 0.5f, 0.25f);
  set.UpdateTimeSet();
  set.SelectAll();
  EXPECT_TRUE(set.hasSelection);
  EXPECT_EQ(set.selStartTime, 0.0f);
  EXPECT_EQ(set.selEndTime, 1.75f);
  EXPECT_EQ(RangesOf(set.Partial(1)->selection), (Ranges{{0, 6}}));

  Select(*set.Partial(1), {{1, 2}, {4, 5}});
  set.Partial(0)->selection.clear();
  set.SelectInverse();
  EXPECT_EQ(RangesOf(set.Partial(0)->selection), (Ranges{{0, 4}})); // empty becomes all
  // Inverting {1,2} and {4,5} in 6 rows leaves the gaps before, between and after.
  EXPECT_EQ(RangesOf(set.Partial(1)->selection), (Ranges{{0, 1}, {2, 4}, {5, 6}}));
  EXPECT_TRUE(set.hasSelection);

  set.SelectNone();
  EXPECT_FALSE(set.hasSelection);
  EXPECT_EQ(set.selEndTime, 0.0f);
  EXPECT_TRUE(set.Partial(1)->selection.empty());
}

TEST(SelectTest, EmptySetStaysUnselected) {
  ZT_ParSet set;
  set.SelectAll();
  EXPECT_FALSE(set.hasSelection);
}

struct ThresholdCase {
  // Modes 0 to 3 are listed below as replace, add, subtract and intersect; 7 is outside them.
  int mode;
  // Selections before and after, for: below with a selection, below without,
  // loud with a selection, loud without. 'a' all, 'p' part, '-' none.
  const char* before;
  const char* after;
};

class SelectBelowAmpThreshTest : public ::testing::TestWithParam<ThresholdCase> {};

// Partials 0 and 1 get amplitude 0.01 in column 2, below the 0.1 threshold, and partials 2 and 3
// get 0.5; a 'p' before selects row 1 only.
TEST_P(SelectBelowAmpThreshTest, AppliesTheModeToQuietPartials) {
  const ThresholdCase& c = GetParam();
  ZT_ParSet set;
  for (int i = 0; i < 4; ++i) {
    ZT_Par* par = Add(set, 4, 0.0f, 0.25f);
    const float amp = i < 2 ? 0.01f : 0.5f;
    for (int r = 0; r < par->count; ++r) par->Elem(r)[2] = amp;
    if (c.before[i] == 'p') Select(*par, {{1, 2}});
  }
  set.UpdateTimeSet();
  set.SelectBelowAmpThresh(0.1f, c.mode);
  for (int i = 0; i < 4; ++i) {
    const Ranges expected = c.after[i] == 'a' ? Ranges{{0, 4}} : c.after[i] == 'p' ? Ranges{{1, 2}} : Ranges{};
    EXPECT_EQ(RangesOf(set.Partial(i)->selection), expected) << "partial " << i;
  }
  // The summary must be refreshed by the call: it is set exactly when some partial ends with a
  // selection.
  EXPECT_EQ(set.hasSelection, std::string(c.after) != "----");
}

// Tracing the first case: replace selects both quiet partials whole and clears loud partial 2; add
// keeps partial 2's row; subtract clears the quiet ones; intersect selects whole only the quiet
// partial that had a selection.
INSTANTIATE_TEST_SUITE_P(Modes, SelectBelowAmpThreshTest,
                         ::testing::Values(ThresholdCase{0, "p-p-", "aa--"},   // replace
                                           ThresholdCase{1, "p-p-", "aap-"},   // add
                                           ThresholdCase{2, "p-p-", "--p-"},   // subtract
                                           ThresholdCase{3, "p-p-", "a---"},   // intersect: only if selected
                                           ThresholdCase{3, "----", "----"},
                                           ThresholdCase{7, "p-p-", "p-p-"})); // unknown mode: unchanged

// From these calls the fourth and fifth arguments bound the source rows half-open, 1 up to 3
// giving rows 1 and 2, and the next two are the destination and source widths. Scratch holds 7s,
// so the zeros expected in the widened row do not come from it.
TEST(CopyPartialDataTest, ConvertsTheRowWidth) {
  auto src = MakeRamp(3, 0.0f, 0.5f, 4);
  std::vector<float> scratch(6, 7.0f);
  ZT_Par narrow(2, 0), same(4, 0), wide(6, 0);
  CopyPartialData(&narrow, src.get(), 1, 3, 2, 4, scratch.data());
  EXPECT_EQ(RowsOf(narrow), (Rows{{0.5f, 110}, {1.0f, 120}}));
  CopyPartialData(&same, src.get(), 0, 3, 4, 4, scratch.data());
  EXPECT_EQ(RowsOf(same), RowsOf(*src));
  CopyPartialData(&wide, src.get(), 2, 3, 6, 4, scratch.data());
  // Row 2 keeps its four values, 1.0, 120, its amplitude and 302, and the two added columns are 0.
  EXPECT_EQ(RowsOf(wide), (Rows{{1.0f, 120, src->Elem(2)[2], 302, 0, 0}}));
  CopyPartialData(&same, src.get(), 2, 2, 4, 4, scratch.data());
  CopyPartialData(&same, src.get(), 3, 1, 4, 4, scratch.data());
  EXPECT_EQ(same.count, 3);
}

// Here the first flag is off, so every partial is copied, and the second builds the index; the
// destination's own partial at 5 to 5.5 sets its end.
TEST(CopyFromTest, CopiesEveryPartialAtTheDestinationsWidth) {
  ZT_ParSet dst, src;
  Add(dst, 2, 5.0f, 0.5f, 3);
  Add(src, 3, 0.0f, 0.5f, 4);
  Add(src, 2, 1.0f, 0.5f, 4);
  src.UpdateTimeSet();
  src.minTimeSpan = 0.01f;
  dst.minTimeSpan = 0.02f;
  dst.CopyFrom(src, false, true, false, 0.0f, false);
  ASSERT_EQ(dst.count, 3);
  EXPECT_EQ(dst.Partial(1)->GetDataTypeCount(), 3); // 4-wide rows cut to 3
  const ZT_Par& s0 = *src.Partial(0);
  EXPECT_EQ(RowsOf(*dst.Partial(1)), (Rows{{0, 100, s0.Elem(0)[2]}, {0.5f, 110, s0.Elem(1)[2]}, {1.0f, 120, s0.Elem(2)[2]}}));
  EXPECT_EQ(dst.Partial(2)->startTime, 1.0f);
  EXPECT_EQ(dst.startTime, 0.0f);
  EXPECT_EQ(dst.endTime, 5.5f);
  EXPECT_FALSE(dst.timeIndex.empty());
  EXPECT_EQ(dst.minTimeSpan, 0.02f); // kept: the set was not empty
  EXPECT_EQ(src.count, 2);
}

TEST(CopyFromTest, IntoAnEmptySetKeepsTheSourceWidthAndSpacing) {
  ZT_ParSet dst, src;
  Add(src, 3, 0.0f, 0.5f, 5);
  src.UpdateTimeSet();
  src.minTimeSpan = 0.01f;
  dst.CopyFrom(src, false, false, false, 0.0f, false);
  ASSERT_EQ(dst.count, 1);
  EXPECT_EQ(dst.Partial(0)->GetDataTypeCount(), 5);
  EXPECT_EQ(RowsOf(*dst.Partial(0)), RowsOf(*src.Partial(0)));
  EXPECT_EQ(dst.minTimeSpan, 0.01f);
  EXPECT_TRUE(dst.timeIndex.empty()); // no index without updateTimeSet
  EXPECT_EQ(dst.endTime, 1.0f);       // but the span is known
}

// Copying a set onto itself or from an empty set must leave the count and the selection summary as
// they were.
TEST(CopyFromTest, OntoItselfOrFromAnEmptySetDoesNothing) {
  ZT_ParSet set, empty;
  Add(set, 3, 0.0f, 0.5f);
  set.UpdateTimeSet();
  set.CopyFrom(set, false, true, false, 0.0f, true);
  set.CopyFrom(empty, false, true, false, 0.0f, true);
  EXPECT_EQ(set.count, 1);
  EXPECT_FALSE(set.hasSelection);
}

// The selection in a spans 1.25 to 2.5, rows 1, 2, 5 and 6. With the shift flag the selection
// start moves to 10, an offset of 8.75, so rows at 1.25 and 2.25 land at 10 and 11.
TEST(CopyFromTest, SelectedPiecesShiftedAndSelected) {
  ZT_ParSet dst, src;
  ZT_Par* old = Add(dst, 2, 0.0f, 0.5f);
  old->SelectAll();
  ZT_Par* a = Add(src, 8, 1.0f, 0.25f); // 1 .. 2.75
  Add(src, 4, 0.0f, 0.25f);             // unselected: skipped
  Select(*a, {{1, 3}, {5, 7}});         // 1.25 .. 1.5 and 2.25 .. 2.5
  src.UpdateTimeSet();
  src.UpdateSelectionStats();
  dst.UpdateTimeSet();

  dst.CopyFrom(src, true, true, true, 10.0f, true); // offset 10 - 1.25
  ASSERT_EQ(dst.count, 3);
  EXPECT_TRUE(old->selection.empty()); // selectCopies clears the old selection
  EXPECT_EQ(Column(*dst.Partial(1), 0), (std::vector<float>{10.0f, 10.25f}));
  EXPECT_EQ(Column(*dst.Partial(2), 0), (std::vector<float>{11.0f, 11.25f}));
  EXPECT_EQ(RangesOf(dst.Partial(2)->selection), (Ranges{{0, 2}}));
  EXPECT_TRUE(dst.hasSelection);
  EXPECT_EQ(dst.selStartTime, 0.0f + 8.75f); // src.startTime + offset
  EXPECT_EQ(dst.selEndTime, 2.75f + 8.75f);
}

TEST(CopyFromTest, WholeSetShiftedToATime) {
  ZT_ParSet dst, src;
  Add(src, 2, 2.0f, 0.5f);
  Add(src, 2, 3.0f, 0.5f);
  src.UpdateTimeSet();
  // The set starts at 2, so the offset is -1.5: the second partial's 3 to 3.5 moves to 1.5 to 2.
  dst.CopyFrom(src, false, true, true, 0.5f, false); // offset 0.5 - 2
  EXPECT_EQ(dst.Partial(0)->startTime, 0.5f);
  EXPECT_EQ(dst.Partial(1)->endTime, 2.0f);
  EXPECT_EQ(dst.startTime, 0.5f);
}

// One partial's piece in the expectations: its first row's time, its row
// count, and whether it is wholly selected (else unselected).
using Piece = std::tuple<float, int, bool>;
using Pieces = std::vector<Piece>;

// Reduces each partial to a Piece, using -1 as the time of an empty partial; a partial that is
// only partly selected fails the test, since Pieces record only all or nothing.
Pieces PiecesOf(const ZT_ParSet& set) {
  Pieces pieces;
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par* par = set.Partial(i);
    const bool all = RangesOf(par->selection) == Ranges{{0u, static_cast<unsigned>(par->count)}};
    EXPECT_TRUE(all || par->selection.empty()) << "partial " << i << " partly selected";
    pieces.emplace_back(par->count ? par->Elem(0)[0] : -1.0f, par->count, all);
  }
  return pieces;
}

// How the test calls SplitSelectionInto: Clear passes no destination, Cut another set, Slice the
// set itself, and Split the set itself with the second argument true.
enum class Use { Clear, Cut, Slice, Split };

struct SplitCase {
  const char* name;
  Use use;
  // Partials of 10 rows at times 0..9 (first) and 100..105 (second, when it
  // has a selection), with their selections.
  Ranges first;
  Ranges second;
  Pieces self;
  Pieces dest;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class SplitSelectionIntoTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSelectionIntoTest, CutsAtTheSelection) {
  const SplitCase& c = GetParam();
  ZT_ParSet set;
  set.minTimeSpan = 0.125f;
  Select(*Add(set, 10, 0.0f, 1.0f), c.first);
  if (!c.second.empty()) Select(*Add(set, 6, 100.0f, 1.0f), c.second);
  set.UpdateTimeSet();
  set.UpdateSelectionStats();

  ZT_ParSet other;
  ZT_ParSet* dest = c.use == Use::Clear ? nullptr : c.use == Use::Cut ? &other : &set;
  set.SplitSelectionInto(dest, c.use == Use::Split);

  EXPECT_EQ(PiecesOf(set), c.self);
  EXPECT_EQ(PiecesOf(other), c.dest);
  for (int i = 0; i < set.count; ++i) {
    // Every piece keeps the rows' order and its statistics.
    const ZT_Par* par = set.Partial(i);
    // Each piece's start and end times must be recomputed from its own first and last rows.
    EXPECT_EQ(par->startTime, par->Elem(0)[0]);
    EXPECT_EQ(par->endTime, par->Elem(par->count - 1)[0]);
  }
  const bool anySelected = c.use == Use::Slice || c.use == Use::Split;
  // Clear and Cut leave nothing selected; Slice and Split keep the selected pieces selected.
  EXPECT_EQ(set.hasSelection, anySelected);
  if (c.use == Use::Cut) {
    EXPECT_EQ(other.minTimeSpan, 0.125f);
    if (other.count > 0) {
      // Pieces may reach the destination in either order, as in cut head where 6 comes before 0,
      // so the expected start is the smaller of the first and last pieces' times.
      EXPECT_EQ(other.startTime, std::get<0>(c.dest.front()) < std::get<0>(c.dest.back())
                                     ? std::get<0>(c.dest.front())
                                     : std::get<0>(c.dest.back()));
    }
  }
  if (set.count > 0) {
    EXPECT_FALSE(set.timeIndex.empty());
  }
}

// In cut middle the selection 3 to 6 of rows at times 0 to 9 leaves pieces of 3 rows from 0 and 4
// rows from 6, and moves 3 rows from 3 to the destination; Split instead leaves every piece
// selected.
INSTANTIATE_TEST_SUITE_P(
    Uses, SplitSelectionIntoTest,
    ::testing::Values(
        // One range in the middle.
        SplitCase{"clear middle", Use::Clear, {{3, 6}}, {}, {{0, 3, false}, {6, 4, false}}, {}},
        SplitCase{"cut middle", Use::Cut, {{3, 6}}, {}, {{0, 3, false}, {6, 4, false}}, {{3, 3, false}}},
        SplitCase{"slice middle", Use::Slice, {{3, 6}}, {}, {{0, 3, false}, {3, 3, true}, {6, 4, false}}, {}},
        SplitCase{"split middle", Use::Split, {{3, 6}}, {}, {{0, 3, true}, {3, 7, true}}, {}},
        // A selected head and a second range.
        SplitCase{"clear head", Use::Clear, {{0, 4}, {6, 8}}, {}, {{4, 2, false}, {8, 2, false}}, {}},
        SplitCase{"cut head", Use::Cut, {{0, 4}, {6, 8}}, {}, {{4, 2, false}, {8, 2, false}},
                  {{6, 2, false}, {0, 4, false}}},
        SplitCase{"slice head", Use::Slice, {{0, 4}, {6, 8}}, {},
                  {{0, 4, true}, {4, 2, false}, {6, 2, true}, {8, 2, false}}, {}},
        SplitCase{"split head", Use::Split, {{0, 4}, {6, 8}}, {}, {{0, 4, true}, {4, 2, true}, {6, 4, true}}, {}},
        // The head alone leaves one partial with the rest.
        SplitCase{"clear head only", Use::Clear, {{0, 4}}, {}, {{4, 6, false}}, {}},
        // Everything.
        SplitCase{"clear all", Use::Clear, {{0, 10}}, {}, {}, {}},
        SplitCase{"cut all", Use::Cut, {{0, 10}}, {}, {}, {{0, 10, false}}},
        SplitCase{"slice all", Use::Slice, {{0, 10}}, {}, {{0, 10, true}}, {}},
        SplitCase{"split all", Use::Split, {{0, 10}}, {}, {{0, 10, true}}, {}},
        // The last row.
        SplitCase{"clear tail", Use::Clear, {{9, 10}}, {}, {{0, 9, false}}, {}},
        // Two partials: the later is processed first and leaves; indices
        // still to be processed stay valid.
        SplitCase{"clear two", Use::Clear, {{2, 4}}, {{0, 2}},
                  {{0, 2, false}, {102, 4, false}, {4, 6, false}}, {}},
        SplitCase{"cut two", Use::Cut, {{2, 4}}, {{0, 2}}, {{0, 2, false}, {102, 4, false}, {4, 6, false}},
                  {{100, 2, false}, {2, 2, false}}},
        SplitCase{"split two", Use::Split, {{2, 4}}, {{0, 2}},
                  {{0, 2, true}, {100, 2, true}, {102, 4, true}, {2, 8, true}}, {}}));

// The partial keeps all 4 rows although row 1 is selected.
TEST(SplitSelectionIntoTest, WithoutSelectionNothingHappens) {
  ZT_ParSet set;
  Select(*Add(set, 4, 0.0f, 1.0f), {{1, 2}});
  set.UpdateTimeSet(); // hasSelection still false: the summary decides
  set.SplitSelectionInto(nullptr, false);
  EXPECT_EQ(set.Partial(0)->count, 4);
}

// Selected rows 0, 1, 3 and 4 of a width-4 partial go to a width-3 set; the later piece is
// appended before the head, and rows 2 and 5 stay as two partials in the source.
TEST(SplitSelectionIntoTest, CutPiecesTakeTheDestinationsWidth) {
  ZT_ParSet set, clip;
  Select(*Add(set, 6, 0.0f, 1.0f, 4), {{0, 2}, {3, 5}});
  Add(clip, 2, 50.0f, 1.0f, 3);
  set.UpdateTimeSet();
  set.UpdateSelectionStats();
  set.SplitSelectionInto(&clip, false);
  ASSERT_EQ(clip.count, 3);
  EXPECT_EQ(clip.Partial(1)->GetDataTypeCount(), 3); // the piece [3, 5)
  EXPECT_EQ(Column(*clip.Partial(1), 0), (std::vector<float>{3, 4}));
  EXPECT_EQ(clip.Partial(2)->GetDataTypeCount(), 3); // the head, converted
  EXPECT_EQ(Column(*clip.Partial(2), 0), (std::vector<float>{0, 1}));
  EXPECT_EQ(clip.startTime, 0.0f);
  EXPECT_EQ(clip.endTime, 51.0f);
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(set.Partial(0)->GetDataTypeCount(), 4); // gaps keep the set's width
}

// Insert mode: a with id 2 is appended after the two partials, b with id 0 goes to the front, and
// c is dropped, giving b, the originals, then a. Replace mode overwrites entries 2 and 0 instead,
// so the count stays 4.
TEST(UnFlattenInsertReplaceTest, InsertsAndReplacesAtStoredIndices) {
  ZT_ParSet set;
  Add(set, 2, 0.0f, 1.0f);
  Add(set, 2, 1.0f, 1.0f);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), &std::fclose);
  auto a = MakeRamp(3, 7.0f, 1.0f, 4);
  auto b = MakeRamp(1, 8.0f, 1.0f);
  auto c = MakeRamp(1, 9.0f, 1.0f);
  a->Flatten(2, file.get()); // id == entry count: appended
  b->Flatten(0, file.get());
  c->Flatten(3, file.get()); // beyond the entry count of 2: discarded
  std::rewind(file.get());
  // Returns 3, counting the discarded record c too.
  EXPECT_EQ(set.UnFlattenInsertReplace(file.get(), 3, false), 3);
  ASSERT_EQ(set.count, 4);
  EXPECT_EQ(set.Partial(0)->startTime, 8.0f);
  EXPECT_EQ(set.Partial(3)->startTime, 7.0f);
  EXPECT_EQ(set.Partial(3)->GetDataTypeCount(), 4);

  std::rewind(file.get());
  EXPECT_EQ(set.UnFlattenInsertReplace(file.get(), 2, true), 2);
  ASSERT_EQ(set.count, 4);
  EXPECT_EQ(set.Partial(2)->startTime, 7.0f); // replaced the partial at 2
  EXPECT_EQ(set.Partial(0)->startTime, 8.0f);
  EXPECT_EQ(set.UnFlattenInsertReplace(file.get(), 0, true), 0);
}

// The 36 garbage bytes fail as corrupt, so only the first record, id 0, replaces partial 0 and the
// third is never reached.
TEST(UnFlattenInsertReplaceTest, StopsAtTheFirstBadRecord) {
  ZT_ParSet set;
  Add(set, 2, 0.0f, 1.0f);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), &std::fclose);
  MakeRamp(2, 5.0f, 1.0f)->Flatten(0, file.get());
  std::fwrite("garbage garbage garbage garbage garbage", 1, 36, file.get());
  MakeRamp(2, 6.0f, 1.0f)->Flatten(0, file.get());
  std::rewind(file.get());
  EXPECT_EQ(set.UnFlattenInsertReplace(file.get(), 3, true), 1);
  EXPECT_EQ(set.Partial(0)->startTime, 5.0f);
  EXPECT_TRUE(TestHost().LoggedError("ZT_Par::UnFlatten - partial data is corrupt"));
}

} // namespace
