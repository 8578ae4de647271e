#include "model/SetCopy.h"

#include "ModelBuilders.h"

#include <gtest/gtest.h>

using namespace zt_test;

// The copy is the set in every respect an edit or its undo can see, the
// selection included, and shares no rows with it.
TEST(SetCopyTest, CopiesRowsStatisticsSelectionAndIndex) {
  ZT_ParSet set;
  set.AppendElem(MakeRamp(5, 0.0f, 0.1f, 5).release());
  set.AppendElem(MakeRamp(3, 1.0f, 0.25f, 4).release());
  set.AppendElem(std::make_unique<ZT_Par>(3, 0).release()); // a partial without rows
  Select(*set.Partial(0), {{1, 3}});
  set.minTimeSpan = 0.1f;
  set.UpdateTimeSet();
  set.UpdateSelectionStats();

  const std::unique_ptr<ZT_ParSet> copy = CopyWholeSet(set);
  EXPECT_EQ(Snap(*copy), Snap(set));
  EXPECT_EQ(copy->minTimeSpan, set.minTimeSpan);
  EXPECT_TRUE(copy->hasSelection);
  EXPECT_NE(copy->Partial(0)->data, set.Partial(0)->data);

  copy->Partial(0)->FrequencyShift(5.0f);
  EXPECT_EQ(Column(*set.Partial(0), 1), Column(*MakeRamp(5, 0.0f, 0.1f, 5), 1));
}
