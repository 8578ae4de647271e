/*
 * Builds partials from explicit rows or from a regular ramp of values, and turns partials and
 * partial sets into plain snapshots that compare with exact float equality. Tests build fixtures
 * with MakePartial or MakeRamp, set selections with Select, and compare before and after states
 * through Snap, RowsOf, RangesOf and Column. The operator<< overloads print snapshots in full, so
 * a failed comparison shows every row and selection range.
 */
#pragma once
// Small builders and exact snapshots of partials and partial sets, shared by
// the model and editing tests.

#include "model/PartialSet.h"

#include <initializer_list>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zt_test {

using Rows = std::vector<std::vector<float>>;
using Ranges = std::vector<std::pair<unsigned, unsigned>>;

// A partial of the given rows (all of one width), statistics updated.
inline std::unique_ptr<ZT_Par> MakePartial(const Rows& rows) {
  // An empty list gets width 3; otherwise the first row's size is the width, and every row is
  // appended with that width.
  const int width = rows.empty() ? 3 : static_cast<int>(rows.front().size());
  auto par = std::make_unique<ZT_Par>(width, 0);
  for (const auto& row : rows) par->AppendElem(row.data(), width);
  // Refreshed after the last append so the partial's statistics match its rows.
  par->UpdateStats();
  return par;
}

// n rows of the given width: time t0 + i * dt, frequency f0 + 10 i,
// amplitude 0.1 + 0.01 i, further columns 100 * column + i.
inline std::unique_ptr<ZT_Par> MakeRamp(int n, float t0, float dt, int width = 3, float f0 = 100.0f) {
  // For example n 3, t0 0.5, dt 0.25, width 4 gives (0.5, 100, 0.1, 300), (0.75, 110, 0.11, 301),
  // (1, 120, 0.12, 302).
  Rows rows;
  for (int i = 0; i < n; ++i) {
    std::vector<float> row(width);
    row[0] = t0 + i * dt;
    if (width > 1) row[1] = f0 + 10.0f * i;
    if (width > 2) row[2] = 0.1f + 0.01f * i;
    for (int c = 3; c < width; ++c) row[c] = 100.0f * c + i;
    rows.push_back(row);
  }
  auto par = MakePartial(rows);
  // With no rows MakePartial falls back to width 3, so the asked width is set directly.
  if (n == 0) par->dataTypeCount = width;
  return par;
}

// Replaces the selection with the given half-open row ranges.
inline void Select(ZT_Par& par, const Ranges& ranges) {
  par.selection.clear();
  for (const auto& r : ranges) par.selection.insert(r.first, r.second);
}

inline Ranges RangesOf(const ZT_ParSelection& selection) { return Ranges(selection.begin(), selection.end()); }

inline Rows RowsOf(const ZT_Par& par) {
  Rows rows;
  // Copies dataTypeCount floats of each row, so partials compare by values and not by storage.
  for (int i = 0; i < par.count; ++i) rows.emplace_back(par.Elem(i), par.Elem(i) + par.dataTypeCount);
  return rows;
}

// Column c of every row.
inline std::vector<float> Column(const ZT_Par& par, int c) {
  std::vector<float> values;
  for (int i = 0; i < par.count; ++i) values.push_back(par.Elem(i)[c]);
  return values;
}

struct PartialSnapshot {
  int width = 0;
  Rows rows;
  float startTime = 0, endTime = 0, minFreq = 0, maxFreq = 0;
  Ranges selection;
  int harmonic = 0;
  // Compares every field with exact float equality.
  bool operator==(const PartialSnapshot& o) const {
    return width == o.width && rows == o.rows && startTime == o.startTime && endTime == o.endTime &&
           minFreq == o.minFreq && maxFreq == o.maxFreq && selection == o.selection && harmonic == o.harmonic;
  }
};

// Everything a set edit or its undo can change, compared exactly.
struct SetSnapshot {
  // One snapshot per partial, in set order.
  std::vector<PartialSnapshot> partials;
  // A copy of the set's slot lists, each holding partial indices.
  std::vector<std::vector<int>> timeIndex;
  float startTime = 0, endTime = 0;
  bool hasSelection = false;
  float selStartTime = 0, selEndTime = 0;
  bool operator==(const SetSnapshot& o) const {
    return partials == o.partials && timeIndex == o.timeIndex && startTime == o.startTime && endTime == o.endTime &&
           hasSelection == o.hasSelection && selStartTime == o.selStartTime && selEndTime == o.selEndTime;
  }
  bool operator!=(const SetSnapshot& o) const { return !(*this == o); }
};

inline PartialSnapshot Snap(const ZT_Par& par) {
  return {par.dataTypeCount, RowsOf(par), par.startTime, par.endTime, par.minFreq, par.maxFreq,
          RangesOf(par.selection), par.harmonic};
}

inline SetSnapshot Snap(const ZT_ParSet& set) {
  SetSnapshot snap;
  for (int i = 0; i < set.count; ++i) snap.partials.push_back(Snap(*set.Partial(i)));
  snap.timeIndex = set.timeIndex;
  snap.startTime = set.startTime;
  snap.endTime = set.endTime;
  snap.hasSelection = set.hasSelection;
  snap.selStartTime = set.selStartTime;
  snap.selEndTime = set.selEndTime;
  return snap;
}

// Prints the snapshot for googletest failure output; selection ranges print as half-open [first,
// second).
inline std::ostream& operator<<(std::ostream& out, const PartialSnapshot& p) {
  out << "{w" << p.width << " h" << p.harmonic << " n" << p.rows.size() << " t[" << p.startTime << "," << p.endTime << "] f["
      << p.minFreq << "," << p.maxFreq << "] rows";
  for (const auto& row : p.rows) {
    out << " (";
    for (float v : row) out << v << " ";
    out << ")";
  }
  out << " sel";
  for (const auto& r : p.selection) out << " [" << r.first << "," << r.second << ")";
  return out << "}";
}

inline std::ostream& operator<<(std::ostream& out, const SetSnapshot& s) {
  out << "set t[" << s.startTime << "," << s.endTime << "] sel " << s.hasSelection << " [" << s.selStartTime << ","
      << s.selEndTime << "] slots " << s.timeIndex.size() << "\n";
  for (const auto& p : s.partials) out << "  " << p << "\n";
  return out;
}

} // namespace zt_test
