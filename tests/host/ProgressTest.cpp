/*
 * Tests progress reporting through StProgressDialog scopes and SetReadProgress against the
 * recording host that TestHost() returns. That host keeps the permille values shown, the cancel
 * flag, the yield count, the open state and the titles. Reports count only while a dialog scope is
 * alive, and a cancel stays visible until the next scope begins. GetMilliseconds is checked for
 * never going backwards.
 */
#include "host/Clock.h"
#include "host/Progress.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(ProgressTest, ForcedUpdateRoundsToPermille) {
  struct Case {
    double done, total;
    int permille;
  };
  // Permille is done/total scaled by 1000. The values 0.0004 and 0.0005 of 1 pin the rounding
  // boundary at half a permille, and 0 of 10 must give 0.
  const Case cases[] = {{1, 1, 1000}, {0.0004, 1, 0}, {0.0005, 1, 1}, {1, 2, 500}, {0, 10, 0}};
  StProgressDialog progress("Analyze", "Analyzing file...");
  for (const Case& c : cases) {
    TestHost().progress.clear();
    EXPECT_TRUE(SetReadProgress(c.done, c.total, true));
    ASSERT_EQ(TestHost().progress.size(), 1u);
    EXPECT_EQ(TestHost().progress.back(), c.permille) << c.done << "/" << c.total;
  }
}

TEST(ProgressTest, WithoutDialogNothingMovesAndNothingCancels) {
  TestHost().cancelled = true; // ignored: no progress display is up
  EXPECT_TRUE(SetReadProgress(1, 2, true));
  EXPECT_TRUE(TestHost().progress.empty());
  EXPECT_GE(TestHost().yields, 1);
}

TEST(ProgressTest, CancelIsSeenOnEveryCallUntilTheDialogEnds) {
  {
    StProgressDialog progress("Subtract", "Subtracting files...");
    EXPECT_TRUE(SetReadProgress(1, 10, true));
    TestHost().cancelled = true;
    EXPECT_FALSE(SetReadProgress(2, 10));
    EXPECT_FALSE(SetReadProgress(3, 10, true));
  }
  // Once the dialog has ended, progress calls succeed again even though the host still reports a
  // cancel.
  EXPECT_TRUE(SetReadProgress(3, 10));
  // The ended display's cancel stays known until the next display begins.
  EXPECT_TRUE(ProgressCancelled());
  TestHost().cancelled = false;
  StProgressDialog next("Subtract", "Subtracting files...");
  EXPECT_FALSE(ProgressCancelled());
  EXPECT_TRUE(SetReadProgress(4, 10, true));
  EXPECT_FALSE(ProgressCancelled());
}

TEST(ProgressTest, FileOverloadUsesThePositionAndToleratesNull) {
  StProgressDialog progress("Open", "Opening file...");
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("0123456789", file); // position 10 of 40
  EXPECT_TRUE(SetReadProgress(file, 40, true));
  ASSERT_FALSE(TestHost().progress.empty());
  // The file's position after 10 bytes are written, over the total of 40, gives 250 permille.
  EXPECT_EQ(TestHost().progress.back(), 250);
  std::fclose(file);

  TestHost().progress.clear();
  EXPECT_TRUE(SetReadProgress(static_cast<FILE*>(nullptr), 40, true));
  EXPECT_TRUE(TestHost().progress.empty());
}

TEST(ProgressTest, ANewScopeReplacesTheCurrentOneAndItsEndEndsBoth) {
  StProgressDialog outer("Save", "Saving file...");
  {
    StProgressDialog inner("Export", "Exporting file...");
    EXPECT_TRUE(ProgressShown());
  }
  // The inner scope's end closes the display although outer is still alive; both titles were
  // recorded in opening order.
  EXPECT_FALSE(ProgressShown());
  EXPECT_FALSE(TestHost().progressOpen);
  EXPECT_EQ(TestHost().progressTitles, (std::vector<std::string>{"Save", "Export"}));
}

TEST(ClockTest, MillisecondsNeverGoBackwards) {
  std::uint64_t last = GetMilliseconds();
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t now = GetMilliseconds();
    ASSERT_GE(now, last);
    last = now;
  }
}

} // namespace
