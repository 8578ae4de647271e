// MDataArray: binary search, growth and shrink rules, storage control.

#include "model/MDataArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows of width 2: (key, -key).
void AppendKeys(MDataArray<float>& array, const std::vector<float>& keys) {
  // Appends row by row through AppendElem; ascending keys leave column 0 sorted, which the binary
  // search in FindElemIndex needs.
  for (float k : keys) {
    const float row[2] = {k, -k};
    array.AppendElem(row, 2);
  }
}

std::vector<float> Values(const MDataArray<float>& array) {
  // Rows are stored back to back, so count times dataTypeCount values cover every stored row.
  return std::vector<float>(array.data, array.data + array.count * array.dataTypeCount);
}

struct SearchCase {
  std::vector<float> keys;
  float key;
  bool found;
  // On a miss, index is the position where the key would be inserted to keep the column sorted.
  int index;
};

class FindElemIndexTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindElemIndexTest, FindsEqualRowOrInsertionPosition) {
  const SearchCase& c = GetParam();
  MDataArray<float> array(2, 0);
  AppendKeys(array, c.keys);
  // Preset to -7, which lies outside every expected index, so a call that leaves index unwritten
  // fails.
  int index = -7;
  EXPECT_EQ(array.FindElemIndex(c.key, 0, index), c.found);
  EXPECT_EQ(index, c.index);
}

// In the last case 1.3 lies between 1.25 at index 5 and 1.5 at index 6, so the insertion position
// is 6.
INSTANTIATE_TEST_SUITE_P(Cases, FindElemIndexTest,
                         ::testing::Values(SearchCase{{}, 1.0f, false, 0},              // empty array
                                           SearchCase{{1}, 1.0f, true, 0},              // single hit
                                           SearchCase{{1}, 0.5f, false, 0},             // below single
                                           SearchCase{{1}, 2.0f, false, 1},             // above single
                                           SearchCase{{1, 2, 3, 4, 5}, 0.0f, false, 0}, // below all
                                           SearchCase{{1, 2, 3, 4, 5}, 9.0f, false, 5}, // above all: count
                                           SearchCase{{1, 2, 3, 4, 5}, 1.0f, true, 0},  // first
                                           SearchCase{{1, 2, 3, 4, 5}, 5.0f, true, 4},  // last
                                           SearchCase{{1, 2, 3, 4, 5}, 3.5f, false, 3}, // between, odd count
                                           SearchCase{{1, 2, 3, 4}, 2.5f, false, 2},    // between, even count
                                           SearchCase{{1, 2, 3, 4}, 1.5f, false, 1},
                                           SearchCase{{1, 2, 3, 4}, 4.0f, true, 3},
                                           SearchCase{{0, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f}, 1.3f, false, 6}));

TEST(FindElemIndexColumnTest, SearchesTheGivenColumn) {
  MDataArray<float> array(2, 0);
  const float rows[6] = {5, 10, 6, 20, 7, 30};
  // Adds three rows of width 2 at index 0: (5,10), (6,20) and (7,30); column 1 holds 10, 20 and
  // 30.
  array.AddElems(rows, 2, 3, 0);
  int index = -1;
  EXPECT_TRUE(array.FindElemIndex(20.0f, 1, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(array.FindElemIndex(6.0f, 1, index)); // 6 is in column 0 only
  // 6 is below 10, the first key of column 1, so the insertion position is 0.
  EXPECT_EQ(index, 0);
}

TEST(MDataArrayTest, ConstructorRaisesWidthAndReservesStorage) {
  // A width of 0 is raised to 1, and a reservation of 0 leaves data null.
  MDataArray<float> narrow(0, 0);
  EXPECT_EQ(narrow.GetDataTypeCount(), 1);
  EXPECT_EQ(narrow.capacity, 0);
  EXPECT_EQ(narrow.data, nullptr);
  MDataArray<float> reserved(3, 5);
  EXPECT_EQ(reserved.capacity, 5);
  EXPECT_EQ(reserved.count, 0);
  EXPECT_NE(reserved.data, nullptr);
}

TEST(MDataArrayTest, AddElemsRejectsOtherWidthAndClampsPosition) {
  MDataArray<float> array(2, 0);
  AppendKeys(array, {1, 2});
  const float wide[3] = {9, 9, 9};
  // A row of width 3 does not match the array's width of 2, so AddElem returns -1 and adds
  // nothing; otherwise it returns the index it used.
  EXPECT_EQ(array.AddElem(wide, 3, 0), -1);
  EXPECT_EQ(array.count, 2);

  const float low[2] = {0, 0};
  EXPECT_EQ(array.AddElem(low, 2, -5), 0); // a negative index inserts at 0
  const float high[2] = {7, -7};
  EXPECT_EQ(array.AddElem(high, 2, 99), 3); // beyond count appends
  EXPECT_EQ(Values(array), (std::vector<float>{0, 0, 1, -1, 2, -2, 7, -7}));
}

TEST(MDataArrayTest, InsertsInTheMiddleWithAndWithoutReallocation) {
  MDataArray<float> array(2, 8);
  AppendKeys(array, {1, 4});
  const float mid[4] = {2, -2, 3, -3};
  // The arguments are source, width, row count and index: two rows go in at index 1, between keys
  // 1 and 4.
  EXPECT_EQ(array.AddElems(mid, 2, 2, 1), 1); // in place: capacity 8 suffices
  EXPECT_EQ(array.capacity, 8);
  EXPECT_EQ(Values(array), (std::vector<float>{1, -1, 2, -2, 3, -3, 4, -4}));

  MDataArray<float> tight(2, 0);
  AppendKeys(tight, {1, 4});
  tight.AddElems(mid, 2, 2, 1); // reallocating: head, new rows, moved tail
  EXPECT_EQ(Values(tight), Values(array));
}

TEST(MDataArrayTest, GrowthTakesTwiceTheCapacityOrWhatTheInsertionNeeds) {
  MDataArray<float> array(1, 0);
  const std::vector<float> values(16, 0.0f);
  struct Step {
    int n;
    int capacity;
  };
  // count before -> capacity after: 0+3 -> 3 (needed), 3+1 -> 6 (doubled),
  // 4+2 -> 6 (fits), 6+10 -> 16 (needed beats 12), 16+1 -> 32.
  const Step steps[] = {{3, 3}, {1, 6}, {2, 6}, {10, 16}, {1, 32}};
  for (const Step& s : steps) {
    // Each insertion goes in at index 0; only the capacity is checked, so the zero values do not
    // matter.
    array.AddElems(values.data(), 1, s.n, 0);
    EXPECT_EQ(array.capacity, s.capacity) << "after adding " << s.n;
  }
}

TEST(MDataArrayTest, AddingRowsOfTheArrayItselfCopiesThemFirst) {
  MDataArray<float> array(2, 0);
  AppendKeys(array, {1, 2});
  array.AddElems(array.Elem(0), 2, 2, 2); // reallocates: the source block is freed
  array.AddElem(array.Elem(3), 2, 0);     // in place would move the source row
  // The first call makes rows 1,2,1,2; Elem(3) is the row with key 2, and inserting it at 0 gives
  // 2,1,2,1,2.
  EXPECT_EQ(Values(array), (std::vector<float>{2, -2, 1, -1, 2, -2, 1, -1, 2, -2}));
}

struct RemoveCase {
  int capacity; // rows reserved, all filled with keys 0..capacity-1
  int index;
  int n;
  std::vector<float> keysLeft;
  int capacityAfter;
};

class RemoveElemsTest : public ::testing::TestWithParam<RemoveCase> {};

// The cases follow one rule: if fewer rows are left than half the capacity, storage shrinks to
// exactly that count. So 2 rows left of 5 gives a capacity of 2, but 2 of 4 and 3 of 6 stay. An n
// past the end is cut, and an n below 1 or an index outside 0..count-1 changes nothing.
TEST_P(RemoveElemsTest, RemovesAndShrinksBelowHalf) {
  const RemoveCase& c = GetParam();
  MDataArray<float> array(2, c.capacity);
  std::vector<float> keys;
  for (int i = 0; i < c.capacity; ++i) keys.push_back(static_cast<float>(i));
  AppendKeys(array, keys);
  array.RemoveElems(c.index, c.n);
  std::vector<float> left;
  for (int i = 0; i < array.count; ++i) left.push_back(array.Elem(i)[0]);
  EXPECT_EQ(left, c.keysLeft);
  EXPECT_EQ(array.capacity, c.capacityAfter);
  // Data is null exactly when the capacity comes out zero.
  EXPECT_EQ(array.data == nullptr, c.capacityAfter == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveElemsTest,
                         ::testing::Values(RemoveCase{4, 0, 0, {0, 1, 2, 3}, 4},   // n < 1
                                           RemoveCase{4, -1, 1, {0, 1, 2, 3}, 4},  // index < 0
                                           RemoveCase{4, 4, 1, {0, 1, 2, 3}, 4},   // index == count
                                           RemoveCase{4, 1, 1, {0, 2, 3}, 4},      // 3 of 4: in place
                                           RemoveCase{4, 1, 2, {0, 3}, 4},         // 2 of 4: not below half
                                           RemoveCase{4, 0, 3, {3}, 1},            // 1 of 4: shrinks to fit
                                           RemoveCase{5, 0, 3, {3, 4}, 2},         // 2 < 2.5: shrinks
                                           RemoveCase{6, 2, 3, {0, 1, 5}, 6},      // 3 of 6: stays
                                           RemoveCase{6, 1, 4, {0, 5}, 2},         // head and tail kept
                                           RemoveCase{4, 2, 99, {0, 1}, 4},        // n cut to the end
                                           RemoveCase{4, 0, 4, {}, 0}));           // all: storage freed

TEST(MDataArrayTest, AddingAfterRemovingEverythingStartsFromTheInsertion) {
  MDataArray<float> array(2, 0);
  AppendKeys(array, {1, 2, 3, 4, 5});
  array.RemoveElems(0, array.count);
  EXPECT_EQ(array.data, nullptr);
  AppendKeys(array, {7});
  // Growth after the storage was freed takes what the insertion needs, here one row.
  EXPECT_EQ(array.capacity, 1);
  EXPECT_EQ(Values(array), (std::vector<float>{7, -7}));
}

TEST(MDataArrayTest, GetElemDataCopiesOneRowInsideTheArrayOnly) {
  MDataArray<float> array(2, 0);
  AppendKeys(array, {1, 2});
  float row[2] = {42, 42};
  EXPECT_FALSE(array.GetElemData(2, row));
  EXPECT_FALSE(array.GetElemData(-1, row));
  // A rejected index leaves the caller's row untouched.
  EXPECT_EQ(row[0], 42);
  EXPECT_TRUE(array.GetElemData(1, row));
  EXPECT_EQ(row[0], 2);
  EXPECT_EQ(row[1], -2);
}

TEST(MDataArrayTest, SetStorage) {
  MDataArray<float> array(2, 0);
  AppendKeys(array, {1, 2, 3}); // capacities 1, 2, 4
  EXPECT_FALSE(array.SetStorage(2)); // below count
  EXPECT_EQ(array.capacity, 4);
  EXPECT_TRUE(array.SetStorage(4)); // already that size
  // Shrinking to the count itself is allowed, and growing to 10 keeps the three rows unchanged.
  EXPECT_TRUE(array.SetStorage(3)); // down to the count
  EXPECT_EQ(array.capacity, 3);
  EXPECT_TRUE(array.SetStorage(10));
  EXPECT_EQ(array.capacity, 10);
  EXPECT_EQ(Values(array), (std::vector<float>{1, -1, 2, -2, 3, -3}));

  MDataArray<float> empty(2, 4);
  EXPECT_FALSE(empty.SetStorage(0)); // zero frees
  EXPECT_EQ(empty.capacity, 0);
  EXPECT_EQ(empty.data, nullptr);
}

TEST(MDataArrayTest, HoldsPointersWithoutOwningThem) {
  int a = 1, b = 2;
  MDataArray<int*> pointers(1, 0);
  int* p = &a;
  // p changes after the first append, but element 1 still points at a, so rows hold copies of the
  // pointer values; the pointed-to ints are stack locals that the array must leave alone.
  pointers.AppendElem(&p, 1);
  p = &b;
  pointers.AddElem(&p, 1, 0);
  EXPECT_EQ(*pointers.Elem(0)[0], 2);
  EXPECT_EQ(*pointers.Elem(1)[0], 1);
}

} // namespace
