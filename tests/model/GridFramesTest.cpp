// Grid frames kept as partials: every frame received is kept, whether the
// run ends or stops early, and the set's earlier partials are left alone.

#include "model/GridFrames.h"
#include "model/ModelBuilders.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct BuilderCase {
  const char* name;
  unsigned frames; // received before the builder goes
  bool end;        // the run ended (End called)
};

class GridSetBuilderTest : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(GridSetBuilderTest, KeepsEveryFrameReceived) {
  constexpr unsigned kPartials = 5, kRoom = 40;
  ZT_ParSet set;
  set.AppendElem(zt_test::MakeRamp(3, 0.0f, 0.5f).release());
  const unsigned received = GetParam().frames;
  {
    ZTGridSetBuilder builder(set);
    ASSERT_TRUE(builder.Begin(kPartials, kRoom, 44100.0));
    std::vector<float> frequency(kPartials), amplitude(kPartials), phase(kPartials);
    for (unsigned j = 0; j < received; ++j) {
      for (unsigned k = 0; k < kPartials; ++k) {
        frequency[k] = 100.0f * k + j;
        amplitude[k] = 0.001f * (j + 1);
        phase[k] = -0.01f * k * j;
      }
      ASSERT_TRUE(builder.Frame(0.25f * j, frequency.data(), amplitude.data(), phase.data()));
    }
    if (GetParam().end) {
      ASSERT_TRUE(builder.End());
    }
  }
  ASSERT_EQ(set.count, 1 + static_cast<int>(kPartials));
  EXPECT_EQ(set.Partial(0)->count, 3);
  EXPECT_EQ(set.Partial(0)->GetDataTypeCount(), 3);
  for (unsigned k = 0; k < kPartials; ++k) {
    const ZT_Par* partial = set.Partial(1 + static_cast<int>(k));
    ASSERT_EQ(partial->GetDataTypeCount(), 4);
    ASSERT_EQ(partial->count, static_cast<int>(received)) << k;
    for (unsigned j = 0; j < received; ++j) {
      const float* row = partial->Elem(static_cast<int>(j));
      EXPECT_EQ(row[0], 0.25f * j);
      EXPECT_EQ(row[1], 100.0f * k + j);
      EXPECT_EQ(row[2], 0.001f * (j + 1));
      EXPECT_EQ(row[3], -0.01f * k * j);
    }
  }
}

// Rows are gathered a few frames at a time before they go to the partials:
// the counts on either side of such a group matter.
INSTANTIATE_TEST_SUITE_P(Runs, GridSetBuilderTest,
                         ::testing::Values(BuilderCase{"none", 0, true}, BuilderCase{"one", 1, true},
                                           BuilderCase{"a_whole_group", 16, true},
                                           BuilderCase{"every_frame", 40, true},
                                           BuilderCase{"stopped_within_a_group", 21, false},
                                           BuilderCase{"stopped_after_a_group", 32, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridSetBuilderTest, RefusesFramesBeyondTheRoomAskedFor) {
  ZT_ParSet set;
  ZTGridSetBuilder builder(set);
  ASSERT_TRUE(builder.Begin(2, 1, 44100.0));
  const float values[2] = {1.0f, 2.0f};
  EXPECT_TRUE(builder.Frame(0.0f, values, values, values));
  EXPECT_FALSE(builder.Frame(0.1f, values, values, values));
  EXPECT_TRUE(builder.End());
  EXPECT_EQ(set.Partial(0)->count, 1);
}

} // namespace
