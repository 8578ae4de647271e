/*
 * Tests for harmonic distillation, fundamental estimation, selecting partials by harmonic number,
 * how that number survives slicing, copying, pasting and joining, and parsing of the text edit
 * operations. The FragmentedVoice fixture fills the inherited set with broken-up harmonics of a
 * gliding voice plus weak noise fragments between them. Tests then call the edit under test and
 * inspect the result through ByHarmonic, which groups partials by their harmonic field. Most tests
 * call Settle after building the set and before the command.
 */
#include "editing/HarmonicEdits.h"
#include "editing/EditOperations.h"
#include "editing/SelectionCommands.h"
#include "editing/StructuralEdits.h"

#include "UndoFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

// Breakpoint spacing in seconds, 200 rows per second; the inharmonic tones below use 200 rows to
// span exactly 1 s.
constexpr float kHop = 0.005f;

// Fragments of a voice at f0 (with a slow glide) as a plain analysis
// leaves them: each of harmonics 1..harmonics cut into pieces of a few
// dozen breakpoints, some overlapping; and weak noise fragments between
// the harmonics. Voiced from start to end (seconds).
class FragmentedVoice : public UndoTest {
protected:
  // Swings 2% either way at 2 Hz, so it stays between 196 and 204 Hz; at t = 0.125 s the sine is 1
  // and F0 is 204 Hz.
  static double F0(double t) { return 200.0 * (1.0 + 0.02 * std::sin(2.0 * M_PI * 2.0 * t)); }

  void AddVoice(float start, float end, int harmonics, unsigned seed) {
    // A fixed seed per call keeps the fragment layout the same on every run, and callers pass
    // different seeds so the two stretches differ.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(15, 40);
    for (int h = 1; h <= harmonics; ++h) {
      float t = start;
      while (t < end) {
        const int n = length(random);
        zt_test::Rows rows;
        // The time guard cuts the last fragment of a harmonic at end, so it can be shorter than
        // its drawn length.
        for (int i = 0; i < n && t + i * kHop < end; ++i) {
          const float time = t + i * kHop;
          // Columns are time, frequency, amplitude and a zero last column; amplitude falls as
          // 0.5/h, e.g. 0.125 for harmonic 4.
          rows.push_back({time, static_cast<float>(h * F0(time)), 0.5f / h, 0.0f});
        }
        // A clipped tail of fewer than two rows is dropped; release hands ownership of the partial
        // to the set.
        if (rows.size() >= 2) set.AppendElem(zt_test::MakePartial(rows).release());
        // The next fragment starts two breakpoints before this one ends.
        t += (n - 2) * kHop;
      }
    }
    // Between harmonics h and h + 1, well off both.
    std::uniform_int_distribution<int> below(1, harmonics - 1);
    // below needs harmonics of 2 or more, since its range is 1 to harmonics - 1. With below = 3
    // and between = 0.5 the fragment sits at 3.5 F0, halfway between harmonics 3 and 4.
    std::uniform_real_distribution<double> between(0.4, 0.6);
    for (int k = 0; k < 40; ++k) {
      // Forty fragments evenly spaced over the stretch: for 0..1 s, k = 10 gives t = 0.25 s.
      const float t = start + static_cast<float>(k) * (end - start) / 40.0f;
      const double position = below(random) + between(random);
      zt_test::Rows rows;
      for (int i = 0; i < 6; ++i)
        rows.push_back({t + i * kHop, static_cast<float>(position * F0(t)), 0.002f, 0.0f});
      set.AppendElem(zt_test::MakePartial(rows).release());
    }
  }

  // Key 0 collects partials that carry no harmonic number, which is where the noise fragments are
  // expected.
  std::map<int, std::vector<const ZT_Par*>> ByHarmonic() const {
    std::map<int, std::vector<const ZT_Par*>> out;
    for (int i = 0; i < set.count; ++i) out[set.Partial(i)->harmonic].push_back(set.Partial(i));
    return out;
  }

  long Breakpoints() const {
    long n = 0;
    for (int i = 0; i < set.count; ++i) n += set.Partial(i)->count;
    return n;
  }
};

TEST_F(FragmentedVoice, DistillJoinsEachHarmonicIntoOnePartialPerStretch) {
  // Two voiced stretches with a gap from 1.0 to 1.5 s, so each harmonic must come out as two
  // partials, not one.
  AddVoice(0.0f, 1.0f, 8, 1);
  AddVoice(1.5f, 2.2f, 8, 2);
  Settle();
  const int fragments = set.count;
  ZTDistillSettings settings;
  const ZTEditResult r = DistillHarmonics(set, settings);
  ASSERT_TRUE(r.done) << r.error;
  EXPECT_TRUE(r.dataChanged);
  const auto byHarmonic = ByHarmonic();
  for (int h = 1; h <= 8; ++h) {
    ASSERT_EQ(byHarmonic.count(h), 1u) << "harmonic " << h;
    const auto& partials = byHarmonic.at(h);
    ASSERT_EQ(partials.size(), 2u) << "harmonic " << h << ": one per voiced stretch";
    for (const ZT_Par* p : partials) {
      EXPECT_TRUE(p->startTime < 0.05f || std::fabs(p->startTime - 1.5f) < 0.05f) << h << " " << p->startTime;
      EXPECT_TRUE(p->endTime > 0.95f || p->endTime > 2.15f) << h << " " << p->endTime;
      EXPECT_FALSE(p->selection.empty()) << "the distilled partials end up selected";
      // Strictly rising times show that the two overlapping breakpoints at each fragment seam were
      // merged rather than kept twice.
      for (int k = 1; k < p->count; ++k) EXPECT_LT(p->Elem(k - 1)[0], p->Elem(k)[0]);
    }
  }
  // The noise fragments stay, unselected and without a number.
  ASSERT_EQ(byHarmonic.count(0), 1u);
  // 80 is the 40 noise fragments added by each of the two AddVoice calls.
  EXPECT_EQ(byHarmonic.at(0).size(), 80u);
  for (const ZT_Par* p : byHarmonic.at(0)) EXPECT_TRUE(p->selection.empty());
  // Fewer partials than fragments confirms that fragments were joined, not just renumbered.
  EXPECT_LT(set.count, fragments);
}

TEST_F(FragmentedVoice, DistillIsOneUndoStep) {
  AddVoice(0.0f, 0.8f, 5, 3);
  // This test adds partials without calling Settle first; the distill runs inside the lambda so
  // undo and redo can be checked against it.
  ExpectUndoRedoRestores([&] { ASSERT_TRUE(DistillHarmonics(set, ZTDistillSettings()).done); }, false);
}

TEST_F(FragmentedVoice, DistillFollowsAGivenFundamental) {
  AddVoice(0.0f, 1.0f, 6, 4);
  Settle();
  // Told the fundamental is twice the real one: the odd harmonics are no
  // harmonics of it; the even ones are its harmonics 1, 2, 3.
  ZTFundamentalTrack given;
  // 101 frames at 0.01 s cover 0 to 1 s, the whole voiced stretch.
  given.hop = 0.01;
  for (int i = 0; i <= 100; ++i) {
    ZTFundamentalFrame frame;
    frame.time = i * 0.01;
    // At about 400 Hz, the voice's harmonics 2, 4 and 6 become harmonics 1, 2 and 3 of the given
    // track, while 1, 3 and 5 fall halfway between.
    frame.frequency = 2.0 * F0(frame.time);
    given.frames.push_back(frame);
  }
  ZTDistillSettings settings;
  settings.fundamental = &given;
  ASSERT_TRUE(DistillHarmonics(set, settings).done);
  const auto byHarmonic = ByHarmonic();
  // The count check avoids calling at() on a missing key.
  for (int h = 1; h <= 3; ++h) EXPECT_EQ(byHarmonic.count(h) ? byHarmonic.at(h).size() : 0u, 1u) << h;
  // Number 4 would need the voice's harmonic 8, which this six-harmonic voice lacks.
  EXPECT_EQ(byHarmonic.count(4), 0u);
}

TEST_F(FragmentedVoice, EstimatedFundamentalFollowsTheVoice) {
  AddVoice(0.0f, 1.0f, 10, 5);
  Settle();
  // Searches for a fundamental between 50 and 1000 Hz.
  const ZTFundamentalTrack track = EstimatePartialsFundamental(set, 50.0, 1000.0);
  ASSERT_FALSE(track.Empty());
  int voiced = 0;
  for (const ZTFundamentalFrame& frame : track.frames) {
    if (!frame.Voiced()) continue;
    ++voiced;
    // Within 1% of the true value, e.g. 2 Hz either way at 200 Hz.
    EXPECT_NEAR(frame.frequency, F0(frame.time), 0.01 * F0(frame.time)) << frame.time;
  }
  // The voice spans the whole track, so more than 90% of frames must be voiced.
  EXPECT_GT(voiced, 0.9 * track.frames.size());
}

TEST_F(FragmentedVoice, DistillRefusesBadSettingsAndChangesNothing) {
  AddVoice(0.0f, 0.5f, 4, 6);
  Settle();
  const zt_test::SetSnapshot before = zt_test::Snap(set);
  // Three bad ranges: a zero lower bound, a lower bound above the upper one, and a NaN lower
  // bound.
  for (const auto& range : {std::pair<double, double>{0.0, 100.0}, {500.0, 400.0}, {std::nan(""), 100.0}}) {
    ZTDistillSettings settings;
    settings.fminHz = range.first;
    settings.fmaxHz = range.second;
    const ZTEditResult r = DistillHarmonics(set, settings);
    EXPECT_TRUE(r.Refused());
    EXPECT_FALSE(r.done);
  }
  ZTDistillSettings settings;
  settings.toleranceCents = 0.0;
  EXPECT_TRUE(DistillHarmonics(set, settings).Refused());
  // Comparing snapshots shows that none of the refused calls touched the set.
  EXPECT_EQ(zt_test::Snap(set), before);
}

TEST_F(UndoTest, DistillOfInharmonicPartialsChangesNothing) {
  // Three steady tones at 310, 438.4 and 536.9 Hz: no fundamental.
  for (float f : {310.0f, 438.4f, 536.9f}) {
    zt_test::Rows rows;
    for (int i = 0; i < 200; ++i) rows.push_back({i * kHop, f, 0.3f, 0.0f});
    set.AppendElem(zt_test::MakePartial(rows).release());
  }
  Settle();
  const zt_test::SetSnapshot before = zt_test::Snap(set);
  // Inharmonic input is not refused, but it is not done either, and nothing changes.
  EXPECT_FALSE(DistillHarmonics(set, ZTDistillSettings()).done);
  EXPECT_EQ(zt_test::Snap(set), before);
}

// Select Harmonic Number by mode, at partial level.
TEST_F(UndoTest, SelectHarmonicNumberCombinesByMode) {
  // Five partials numbered 1, 2, 2, 0, 3; indices 1 and 2 share number 2.
  for (int h : {1, 2, 2, 0, 3}) Add(5, 0.0f, 0.1f)->harmonic = h;
  Settle();
  struct Case {
    int mode, k;
    std::vector<bool> selectedBefore, selectedAfter;
  };
  // Selection works at partial level. Replace with k = 2 selects only indices 1 and 2, add unions
  // them with index 0, and remove clears them. Intersect keeps only index 1, the one that was
  // selected and numbered 2. k = 0 selects the unnumbered partial at index 3.
  const std::vector<Case> cases = {
      {kSelectReplace, 2, {true, false, false, true, false}, {false, true, true, false, false}},
      {kSelectAdd, 2, {true, false, false, false, false}, {true, true, true, false, false}},
      {kSelectRemove, 2, {true, true, false, true, true}, {true, false, false, true, true}},
      {kSelectIntersect, 2, {true, true, false, true, false}, {false, true, false, false, false}},
      {kSelectReplace, 0, {false, false, false, false, false}, {false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < set.count; ++i) {
      set.Partial(i)->selection.clear();
      if (c.selectedBefore[static_cast<size_t>(i)]) set.Partial(i)->SelectAll();
    }
    set.UpdateSelectionStats();
    ASSERT_TRUE(SelectHarmonicNumber(set, c.k, c.mode).done);
    for (int i = 0; i < set.count; ++i) {
      const ZT_Par* p = set.Partial(i);
      EXPECT_EQ(!p->selection.empty(), c.selectedAfter[static_cast<size_t>(i)]) << "mode " << c.mode << " partial " << i;
      if (!p->selection.empty()) {
        // A selected partial is always selected whole: the half-open range 0..5 covers all five
        // rows.
        EXPECT_EQ(zt_test::RangesOf(p->selection), (zt_test::Ranges{{0u, 5u}}));
      }
    }
    EXPECT_EQ(set.hasSelection,
              std::count(c.selectedAfter.begin(), c.selectedAfter.end(), true) > 0);
  }
  // Refused: a negative number, a number past kMaxHarmonicNumber, and mode 7, which is not one of
  // the selection modes.
  EXPECT_TRUE(SelectHarmonicNumber(set, -1, kSelectReplace).Refused());
  EXPECT_TRUE(SelectHarmonicNumber(set, kMaxHarmonicNumber + 1, kSelectReplace).Refused());
  EXPECT_TRUE(SelectHarmonicNumber(set, 1, 7).Refused());
}

// The number goes with every piece and copy, and through undo.
TEST_F(UndoTest, HarmonicNumberFollowsPiecesCopiesAndUndo) {
  // Ten rows with rows 2 to 4 selected, numbered 3.
  ZT_Par* voiced = Add(10, 0.0f, 0.1f, {{2u, 5u}});
  voiced->harmonic = 3;
  Settle();
  // Slicing at the selection's edges splits the partial into pieces, and every piece must keep
  // number 3.
  ExpectUndoRedoRestores([&] { ASSERT_TRUE(SliceSelection(set).done); }, false);
  for (int i = 0; i < set.count; ++i) EXPECT_EQ(set.Partial(i)->harmonic, 3) << i;

  ZT_ParSet* clipboard = nullptr;
  // CopySelection allocates the clipboard, which the test deletes at the end.
  ASSERT_TRUE(CopySelection(set, clipboard).done);
  ASSERT_NE(clipboard, nullptr);
  ASSERT_GT(clipboard->count, 0);
  for (int i = 0; i < clipboard->count; ++i) EXPECT_EQ(clipboard->Partial(i)->harmonic, 3);
  ASSERT_TRUE(PasteClipboard(set, clipboard, 5.0f).done);
  // The pasted partial is appended last, so the last partial carries the copied number.
  EXPECT_EQ(set.Partial(set.count - 1)->harmonic, 3);
  delete clipboard;
}

TEST_F(UndoTest, JoinKeepsAHarmonicNumberOnlyWhenAllShareIt) {
  struct Case {
    int first, second, joined;
  };
  // Equal numbers survive the join; different numbers, or a 0 on either side, give 0.
  for (const Case& c : {Case{4, 4, 4}, Case{4, 5, 0}, Case{0, 4, 0}}) {
    set.SelectNone();
    // The set owns raw pointers, so each partial is deleted before it is removed, working from the
    // end.
    while (set.count > 0) {
      delete set.Partial(set.count - 1);
      set.RemoveElem(set.count - 1);
    }
    Add(5, 0.0f, 0.1f, {{0u, 5u}})->harmonic = c.first;
    // The second partial starts at 0.6 s, after the first one's last row at 0.4 s, so the two join
    // end to end.
    Add(5, 0.6f, 0.1f, {{0u, 5u}})->harmonic = c.second;
    Settle();
    ASSERT_TRUE(JoinSelection(set).done);
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(set.Partial(0)->harmonic, c.joined) << c.first << " + " << c.second;
  }
}

// The edit operations of zolta-cli and the Python module.
TEST(HarmonicEditOperations, ParseAndRefuse) {
  struct Case {
    const char* text;
    bool ok;
  };
  // distill takes no argument or exactly two bounds FMIN < FMAX above zero, and takes no mode.
  // select-harmonic-number needs a whole K of 0 or more within the limit, and may take a mode.
  for (const Case& c : {Case{"distill", true}, Case{"distill=80,400", true}, Case{"distill=80", false},
                        Case{"distill=400,80", false}, Case{"distill=0,80", false}, Case{"distill:add", false},
                        Case{"select-harmonic-number=3", true}, Case{"select-harmonic-number:add=0", true},
                        Case{"select-harmonic-number=2.5", false}, Case{"select-harmonic-number=-1", false},
                        Case{"select-harmonic-number", false}, Case{"select-harmonic-number=100000", false}}) {
    EditOperation op;
    std::string error;
    EXPECT_EQ(ParseEditOperation(c.text, op, error), c.ok) << c.text << ": " << error;
    if (!c.ok) {
      // Every refused operation must come with an error message.
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
  EXPECT_NE(EditOperationsHelp().find("distill[=FMIN,FMAX]"), std::string::npos);
  EXPECT_NE(EditOperationsHelp().find("select-harmonic-number[:MODE]=K"), std::string::npos);
}

} // namespace
