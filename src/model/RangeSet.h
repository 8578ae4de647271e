#pragma once
// An ordered set of integers kept as disjoint half-open ranges
// [first, last), one map entry per range. Ranges never overlap and never
// touch: inserting next to or across ranges merges them, erasing splits.
// A partial's selected breakpoints are a range_set<unsigned>.

#include <iterator>
#include <map>

template <typename T> class range_set {
public:
  using map_type = std::map<T, T>; // first -> last (exclusive)
  using const_iterator = typename map_type::const_iterator;

  const_iterator begin() const { return ranges.begin(); }
  const_iterator end() const { return ranges.end(); }
  bool empty() const { return ranges.empty(); }
  void clear() { ranges.clear(); }

  void insert(T value) { insert(value, value + 1); }

  // Adds [first, last), merging with overlapping or adjacent ranges.
  void insert(T first, T last) {
    if (!(first < last)) return;
    // The first range that could touch [first, last): the one starting at
    // or before first, if it reaches first.
    auto it = ranges.upper_bound(first);
    if (it != ranges.begin()) {
      auto prev = std::prev(it);
      if (!(prev->second < first)) it = prev;
    }
    while (it != ranges.end() && !(last < it->first)) {
      if (it->first < first) first = it->first;
      if (last < it->second) last = it->second;
      it = ranges.erase(it);
    }
    ranges.emplace_hint(it, first, last);
  }

  // Removes every member in [first, last); nothing when last <= first.
  void erase_range(T first, T last) {
    if (!(first < last)) return;
    auto it = ranges.upper_bound(first);
    if (it != ranges.begin()) {
      auto prev = std::prev(it);
      if (first < prev->second) it = prev;
    }
    while (it != ranges.end() && it->first < last) {
      const T rFirst = it->first, rLast = it->second;
      it = ranges.erase(it);
      if (rFirst < first) ranges.emplace_hint(it, rFirst, first);
      if (last < rLast) ranges.emplace_hint(it, last, rLast);
    }
  }

  // Keeps only the members in [first, last); nothing when last <= first.
  void intersect_range(T first, T last) {
    if (!(first < last)) return;
    if (!ranges.empty()) {
      const T lowest = ranges.begin()->first;
      const T highest = std::prev(ranges.end())->second;
      if (lowest < first) erase_range(lowest, first);
      if (last < highest) erase_range(last, highest);
    }
  }

  bool contains(T value) const {
    auto it = ranges.upper_bound(value);
    if (it == ranges.begin()) return false;
    --it;
    return value < it->second;
  }

  bool operator==(const range_set& other) const { return ranges == other.ranges; }
  bool operator!=(const range_set& other) const { return !(*this == other); }

  // Lowest member and one past the highest; only when not empty.
  T front() const { return ranges.begin()->first; }
  T back_end() const { return std::prev(ranges.end())->second; }

private:
  map_type ranges;
};

using ZT_ParSelection = range_set<unsigned>;
