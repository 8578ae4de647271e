// range_set: merging on insert, splitting on erase, intersecting, lookups.

#include "model/RangeSet.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<unsigned, unsigned>>;

// Each test's starting set is built through insert, so the before lists already pass through
// merging. Ranges one apart, such as [10, 20) and [21, 30), stay separate.
range_set<unsigned> Make(const Ranges& ranges) {
  range_set<unsigned> set;
  for (const auto& r : ranges) set.insert(r.first, r.second);
  return set;
}

// Iteration yields (start, end) pairs in ascending order, which matches the order of the expected
// lists.
Ranges Of(const range_set<unsigned>& set) { return Ranges(set.begin(), set.end()); }

// One edit: the set before, the half-open range [first, last) passed to the call, and the ranges
// expected after it.
struct EditCase {
  const char* name;
  Ranges before;
  unsigned first, last;
  Ranges after;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class InsertTest : public ::testing::TestWithParam<EditCase> {};

// Insert merges every range it overlaps or touches at an endpoint, so [20, 25) joins [10, 20) to
// make [10, 25). Empty and reversed ranges change nothing.
TEST_P(InsertTest, MergesOverlappingAndAdjacentRanges) {
  const EditCase& c = GetParam();
  range_set<unsigned> set = Make(c.before);
  set.insert(c.first, c.last);
  EXPECT_EQ(Of(set), c.after);
}

// Before: [10, 20) and [30, 40) unless stated.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertTest,
    ::testing::Values(EditCase{"into empty", {}, 3, 5, {{3, 5}}},
                      EditCase{"empty range", {{10, 20}}, 5, 5, {{10, 20}}},
                      EditCase{"reversed range", {{10, 20}}, 8, 2, {{10, 20}}},
                      EditCase{"before first, apart", {{10, 20}, {30, 40}}, 2, 5, {{2, 5}, {10, 20}, {30, 40}}},
                      EditCase{"touching first's start", {{10, 20}, {30, 40}}, 5, 10, {{5, 20}, {30, 40}}},
                      EditCase{"touching first's end", {{10, 20}, {30, 40}}, 20, 25, {{10, 25}, {30, 40}}},
                      EditCase{"inside", {{10, 20}, {30, 40}}, 12, 15, {{10, 20}, {30, 40}}},
                      EditCase{"overlapping start", {{10, 20}, {30, 40}}, 8, 12, {{8, 20}, {30, 40}}},
                      EditCase{"in the gap, apart", {{10, 20}, {30, 40}}, 22, 28, {{10, 20}, {22, 28}, {30, 40}}},
                      EditCase{"filling the gap exactly", {{10, 20}, {30, 40}}, 20, 30, {{10, 40}}},
                      EditCase{"spanning both", {{10, 20}, {30, 40}}, 5, 45, {{5, 45}}},
                      EditCase{"after last, touching", {{10, 20}, {30, 40}}, 40, 41, {{10, 20}, {30, 41}}},
                      EditCase{"after last, apart", {{10, 20}, {30, 40}}, 50, 51, {{10, 20}, {30, 40}, {50, 51}}},
                      EditCase{"bridging a gap of one", {{10, 20}, {21, 30}}, 20, 21, {{10, 30}}},
                      EditCase{"over three", {{1, 2}, {3, 4}, {5, 6}}, 2, 5, {{1, 6}}}));

// Inserting a single value adds [v, v + 1). The values 5, 7 and 3 stay apart until 4 and 6 fill
// the gaps, giving [3, 8). The value 0 becomes [0, 1), because 1 falls short of 3.
TEST(RangeSetTest, SingleValuesMergeWithNeighbours) {
  range_set<unsigned> set;
  for (unsigned v : {5u, 7u, 3u, 4u, 6u}) set.insert(v);
  EXPECT_EQ(Of(set), (Ranges{{3, 8}}));
  set.insert(0u);
  EXPECT_EQ(Of(set), (Ranges{{0, 1}, {3, 8}}));
}

class EraseTest : public ::testing::TestWithParam<EditCase> {};

// erase_range removes [first, last), trimming or splitting the ranges it hits and dropping the
// ones it covers. Empty, reversed or gap-only ranges leave the set as it was.
TEST_P(EraseTest, RemovesAndSplits) {
  const EditCase& c = GetParam();
  range_set<unsigned> set = Make(c.before);
  set.erase_range(c.first, c.last);
  EXPECT_EQ(Of(set), c.after);
}

// In the last case, [0, 7) removes [1, 2), [3, 4) and [5, 6) whole and leaves [8, 9), which starts
// past 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, EraseTest,
    ::testing::Values(EditCase{"empty range", {{10, 20}}, 15, 15, {{10, 20}}},
                      EditCase{"reversed range", {{10, 20}}, 18, 12, {{10, 20}}},
                      EditCase{"middle splits", {{10, 20}}, 12, 15, {{10, 12}, {15, 20}}},
                      EditCase{"head", {{10, 20}}, 5, 12, {{12, 20}}},
                      EditCase{"tail", {{10, 20}}, 18, 25, {{10, 18}}},
                      EditCase{"whole", {{10, 20}}, 10, 20, {}},
                      EditCase{"in a gap", {{10, 20}, {30, 40}}, 20, 30, {{10, 20}, {30, 40}}},
                      EditCase{"across two", {{10, 20}, {30, 40}}, 15, 35, {{10, 15}, {35, 40}}},
                      EditCase{"one value", {{10, 20}}, 10, 11, {{11, 20}}},
                      EditCase{"covering several", {{1, 2}, {3, 4}, {5, 6}, {8, 9}}, 0, 7, {{8, 9}}}));

class IntersectTest : public ::testing::TestWithParam<EditCase> {};

// intersect_range keeps only the parts that lie inside [first, last).
TEST_P(IntersectTest, KeepsOnlyTheRange) {
  const EditCase& c = GetParam();
  range_set<unsigned> set = Make(c.before);
  set.intersect_range(c.first, c.last);
  EXPECT_EQ(Of(set), c.after);
}

// An empty range leaves the set unchanged rather than emptying it. This differs from the disjoint
// case, where nothing overlaps and the set ends up empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntersectTest,
    ::testing::Values(EditCase{"empty range changes nothing", {{10, 20}}, 5, 5, {{10, 20}}},
                      EditCase{"cuts both ends", {{10, 20}, {30, 40}}, 15, 35, {{15, 20}, {30, 35}}},
                      EditCase{"disjoint", {{10, 20}}, 30, 40, {}},
                      EditCase{"covering", {{10, 20}}, 0, 100, {{10, 20}}},
                      EditCase{"on an empty set", {}, 0, 10, {}}));

// Each range includes its start and excludes its end: 10 and 19 are in, while 20 is out. An empty
// set contains nothing.
TEST(RangeSetTest, ContainsTestsHalfOpenRanges) {
  const range_set<unsigned> set = Make({{10, 20}, {30, 40}});
  const std::vector<std::pair<unsigned, bool>> cases = {{0, false}, {9, false},  {10, true},  {19, true},
                                                        {20, false}, {29, false}, {30, true}, {39, true},
                                                        {40, false}, {1000, false}};
  for (const auto& c : cases) EXPECT_EQ(set.contains(c.first), c.second) << c.first;
  EXPECT_FALSE(range_set<unsigned>().contains(0));
}

// The copy keeps [1, 3) after the original grows. insert(3, 9) touches [1, 3) and merges into [1,
// 9), so front is the first start, 1, and back_end is the last end, 9.
TEST(RangeSetTest, CopiesAreDeepAndClearEmpties) {
  range_set<unsigned> set = Make({{1, 3}});
  range_set<unsigned> copy = set;
  set.insert(3, 9);
  EXPECT_EQ(Of(copy), (Ranges{{1, 3}}));
  EXPECT_EQ(set.front(), 1u);
  EXPECT_EQ(set.back_end(), 9u);
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(copy.empty());
}

} // namespace
