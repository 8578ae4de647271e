/*
 * Converts between a partial set and a flat table of columns. SetToTable sizes its arrays from a
 * first pass over the partials (total rows, widest row, whether any harmonic number is set). With
 * the interpreter lock released, it then copies each partial's strided rows into the columns,
 * using NaN where a partial is narrower. SetFromColumns checks shapes with the lock held. Without
 * the lock it validates values, orders rows by partial and time, sorting only when needed, and
 * builds one partial per run of equal indices. Errors found without the lock travel out as a
 * message and are raised once the lock is back.
 */
#include "python/SetTable.h"

#include "formats/ImportData.h"
#include "python/PythonHost.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

// Inside SetFromColumns this is caught within the released region and raised again later.
[[noreturn]] void Refuse(const std::string& why) { throw py::value_error(why); }

struct Columns {
  const long long* partial;
  const double* time;
  const double* frequency;
  const double* amplitude;
  const double* phase;
  const double* noise;
};

// Rows are ordered by partial index, then time. Rows with equal keys are not before each other, so
// the stable sort keeps their table order and the duplicate-time check still meets them.
bool RowBefore(const Columns& c, std::size_t a, std::size_t b) {
  if (c.partial[a] != c.partial[b]) return c.partial[a] < c.partial[b];
  return c.time[a] < c.time[b];
}

// A null column is an absent optional one and passes. NaN fails because the comparison is false,
// and so do infinities and values such as 1e39, which lie beyond float's largest value (about
// 3.4e38).
void CheckFinite(const double* values, std::size_t n, const char* name) {
  if (!values) return;
  for (std::size_t i = 0; i < n; ++i)
    // The rows hold float: a double beyond its range is no number there.
    if (!(std::fabs(values[i]) <= std::numeric_limits<float>::max()))
      Refuse(std::string("the column \"") + name + "\" holds a value that is not a finite number (row " +
             std::to_string(i) + ")");
}

} // namespace

py::dict SetToTable(const ZTPySet& py) {
  const ZT_ParSet& set = py.Set();
  ZTPySet::Busy busy(py); // read with the interpreter lock released
  std::size_t rows = 0;
  int widest = 0;
  bool numbered = false;
  for (int i = 0; i < set.count; ++i) {
    rows += static_cast<std::size_t>(set.Partial(i)->count);
    widest = std::max(widest, set.Partial(i)->GetDataTypeCount());
    numbered = numbered || set.Partial(i)->harmonic != 0;
  }
  const py::ssize_t n = static_cast<py::ssize_t>(rows);
  py::array_t<long long> partial(n);
  const char* names[] = {"time", "frequency", "amplitude", "phase", "noise"};
  // The count is held between 3 and 5: partials of width 3 give time, frequency and amplitude, and
  // a single partial of width 4 adds a phase column for every row.
  const int columns = std::min(5, std::max(3, widest));
  std::vector<py::array_t<float>> arrays;
  std::vector<float*> out;
  for (int c = 0; c < columns; ++c) {
    arrays.emplace_back(n);
    out.push_back(arrays.back().mutable_data());
  }
  long long* index = partial.mutable_data();
  // When no partial is numbered, the array has zero length and is left out of the dict.
  py::array_t<int> harmonic(numbered ? n : 0);
  int* harmonics = harmonic.mutable_data();
  {
    py::gil_scoped_release released;
    std::size_t row = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < set.count; ++i) {
      const ZT_Par* par = set.Partial(i);
      const int width = par->GetDataTypeCount();
      std::fill(index + row, index + row + par->count, static_cast<long long>(i));
      if (numbered) std::fill(harmonics + row, harmonics + row + par->count, par->harmonic);
      for (int c = 0; c < columns; ++c) {
        float* to = out[c] + row;
        // A column the partial lacks is filled with NaN for each of its rows.
        if (c >= width) {
          std::fill(to, to + par->count, nan);
          continue;
        }
        const float* from = par->data + c;
        // Each breakpoint holds width floats, so column c is read at a stride of width. With width
        // 4 and c = 2, the elements read are 2, 6, 10 and so on.
        for (int k = 0; k < par->count; ++k, from += width) to[k] = *from;
      }
      row += static_cast<std::size_t>(par->count);
    }
  }
  py::dict table;
  table["partial"] = partial;
  for (int c = 0; c < columns; ++c) table[names[c]] = arrays[c];
  if (numbered) table["harmonic"] = harmonic;
  return table;
}

std::unique_ptr<ZT_ParSet> SetFromColumns(const py::array_t<long long>& partial,
                                          const py::array_t<double>& time,
                                          const py::array_t<double>& frequency,
                                          const py::array_t<double>& amplitude, const py::object& phase,
                                          const py::object& noise, const py::object& harmonic) {
  const py::ssize_t n = partial.size();
  auto sameLength = [n](const py::array& a, const char* name) {
    if (a.ndim() != 1 || a.size() != n)
      Refuse(std::string("the column \"") + name +
             "\" must be one-dimensional with as many rows as \"partial\" (" + std::to_string(n) + ")");
  };
  if (partial.ndim() != 1) Refuse("the column \"partial\" must be one-dimensional");
  sameLength(time, "time");
  sameLength(frequency, "frequency");
  sameLength(amplitude, "amplitude");
  py::array_t<double> phases, noises;
  if (!phase.is_none()) {
    phases = phase.cast<py::array_t<double>>();
    sameLength(phases, "phase");
  }
  if (!noise.is_none()) {
    noises = noise.cast<py::array_t<double>>();
    sameLength(noises, "noise");
  }
  py::array_t<long long> harmonics;
  if (!harmonic.is_none()) {
    harmonics = harmonic.cast<py::array_t<long long>>();
    sameLength(harmonics, "harmonic");
  }
  const long long* numbers = harmonic.is_none() ? nullptr : harmonics.data();
  const Columns c{partial.data(),
                  time.data(),
                  frequency.data(),
                  amplitude.data(),
                  phase.is_none() ? nullptr : phases.data(),
                  noise.is_none() ? nullptr : noises.data()};
  // Noise without phase still gives width 5; the phase slot is then filled with 0.
  const int width = c.noise ? 5 : c.phase ? 4 : 3;
  const std::size_t rows = static_cast<std::size_t>(n);

  std::string problem;
  auto set = std::make_unique<ZT_ParSet>();
  {
    py::gil_scoped_release released;
    try {
      for (std::size_t i = 0; i < rows; ++i)
        if (c.partial[i] < 0)
          Refuse("the partial index must be 0 or more, not " + std::to_string(c.partial[i]) + " (row " +
                 std::to_string(i) + ")");
      CheckFinite(c.time, rows, "time");
      CheckFinite(c.frequency, rows, "frequency");
      CheckFinite(c.amplitude, rows, "amplitude");
      CheckFinite(c.phase, rows, "phase");
      CheckFinite(c.noise, rows, "noise");
      // Tables made by to_table are in order already; others are sorted.
      std::vector<std::size_t> order;
      bool sorted = true;
      // A single scan detects a table already in order, so the index vector and sort are needed
      // only otherwise.
      for (std::size_t i = 1; i < rows && sorted; ++i) sorted = !RowBefore(c, i, i - 1);
      if (!sorted) {
        order.resize(rows);
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&c](std::size_t a, std::size_t b) { return RowBefore(c, a, b); });
      }
      // Maps position k in partial-and-time order to a row of the table.
      auto at = [&order, sorted](std::size_t k) { return sorted ? k : order[k]; };
      float row[5];
      std::size_t k = 0;
      while (k < rows) {
        const long long index = c.partial[at(k)];
        std::size_t end = k;
        while (end < rows && c.partial[at(end)] == index) ++end;
        // Breakpoint and partial counts are int in the core, so a run or set past INT_MAX is
        // refused.
        if (end - k > static_cast<std::size_t>(INT_MAX) || set->count == INT_MAX)
          Refuse("the table holds more breakpoints or partials than a set can");
        auto par = std::make_unique<ZT_Par>(width, static_cast<int>(end - k));
        if (numbers) {
          const long long number = numbers[at(k)];
          // The first row's number stands for the whole run, and every other row must match it.
          if (number < 0 || number > kMaxHarmonicNumber)
            Refuse("the harmonic number must be from 0 to " + std::to_string(kMaxHarmonicNumber) + ", not " +
                   std::to_string(number) + " (row " + std::to_string(at(k)) + ")");
          for (std::size_t j = k + 1; j < end; ++j)
            if (numbers[at(j)] != number)
              Refuse("partial " + std::to_string(index) +
                     " has breakpoints of different harmonic numbers (row " + std::to_string(at(j)) + ")");
          par->harmonic = static_cast<int>(number);
        }
        for (std::size_t j = k; j < end; ++j) {
          const std::size_t r = at(j);
          const float t = static_cast<float>(c.time[r]);
          // Times are kept as float: two that float cannot tell apart are the same time.
          if (j > k && !(t > row[0]))
            Refuse("partial " + std::to_string(index) + " has two breakpoints at " +
                   std::to_string(c.time[r]) + " s");
          row[0] = t;
          row[1] = static_cast<float>(c.frequency[r]);
          row[2] = static_cast<float>(c.amplitude[r]);
          if (width > 3) row[3] = c.phase ? static_cast<float>(c.phase[r]) : 0.0f;
          if (width > 4) row[4] = static_cast<float>(c.noise[r]);
          par->AppendElem(row, width);
        }
        set->AppendElem(par.get());
        par.release();
        k = end;
      }
      PrepareImportedSet(*set);
    } catch (const py::value_error& e) {
      problem = e.what();
    }
  }
  if (!problem.empty()) throw py::value_error(problem);
  return set;
}
