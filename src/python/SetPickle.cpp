/*
 * Turns a ZTPySet into a plain tuple for pickling, and back. SetState flattens each partial into
 * an in-memory FILE and packs the selection ranges as raw unsigned triples. SetFromState checks
 * the layout and counts, reads the records back in order, and restores the selection clipped to
 * each partial's rows. Both do their file work with the interpreter lock released and raise only
 * after it is back. SameSets compares rows byte for byte.
 */
#include "python/SetPickle.h"

#include "formats/ImportData.h"
#include "python/PythonHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kStateVersion = 1;

// A FILE* the flattened records are written to in memory.
class MemoryOut {
public:
  // open_memstream grows buffer_ itself and updates buffer_ and size_ on flush or close, which is
  // why Take closes before reading them.
  MemoryOut() : file_(open_memstream(&buffer_, &size_)) {
    if (!file_) throw std::bad_alloc();
  }
  ~MemoryOut() {
    if (file_) std::fclose(file_);
    // The buffer is freed here even after Take, because Take copies it into a string. Take nulls
    // file_, so nothing is closed twice.
    std::free(buffer_);
  }
  FILE* File() { return file_; }
  std::string Take() {
    std::fclose(file_);
    file_ = nullptr;
    return std::string(buffer_, size_);
  }

private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  FILE* file_;
};

[[noreturn]] void Damaged(const char* why) {
  throw py::value_error(std::string("not a pickled partial set: ") + why);
}

} // namespace

py::tuple SetState(const ZTPySet& py) {
  const ZT_ParSet& set = py.Set();
  ZTPySet::Busy busy(py); // read with the interpreter lock released
  std::string records;
  std::vector<unsigned> selection; // partial, first, last
  bool written = true;
  {
    py::gil_scoped_release released;
    MemoryOut out;
    for (int i = 0; i < set.count && written; ++i) {
      written = set.Partial(i)->Flatten(i, out.File());
      // Each range is stored as three unsigned values: partial index, first and last. For example,
      // partial 2 with range 5..9 adds {2, 5, 9}.
      for (const auto& range : set.Partial(i)->selection)
        selection.insert(selection.end(), {static_cast<unsigned>(i), range.first, range.second});
    }
    records = out.Take();
  }
  if (!written) throw std::runtime_error("the partial set could not be pickled");
  // Tuple positions are 0 version, 1 rate, 2 info, 3 source, 4 count, 5 spacing, 6 records and 7
  // selection; SetFromState reads the same positions.
  return py::make_tuple(
      kStateVersion, py.sampleRate, InfoToDict(py.info), py.source, set.count, set.minTimeSpan,
      py::bytes(records),
      py::bytes(reinterpret_cast<const char*>(selection.data()), selection.size() * sizeof(unsigned)));
}

std::unique_ptr<ZTPySet> SetFromState(const py::tuple& state) {
  if (state.size() != 8 || state[0].cast<int>() != kStateVersion) Damaged("unknown layout");
  auto py = std::make_unique<ZTPySet>();
  py->sampleRate = state[1].cast<double>();
  py->info = InfoFromDict(state[2].cast<py::dict>());
  py->source = state[3].cast<std::string>();
  const int count = state[4].cast<int>();
  const float spacing = state[5].cast<float>();
  std::string records = state[6].cast<std::string>();
  const std::string selection = state[7].cast<std::string>();
  // The selection must be whole triples: with a 4-byte unsigned, 24 bytes is two ranges and 20
  // bytes is refused.
  if (count < 0 || selection.size() % (3 * sizeof(unsigned)) != 0) Damaged("bad counts");

  ZT_ParSet& set = *py->rows->set;
  bool read = true;
  {
    py::gil_scoped_release released;
    // No records with a count of 0 gives an empty set. No records with a count above 0 fails on
    // the first partial.
    FILE* in = records.empty() ? nullptr : fmemopen(records.data(), records.size(), "rb");
    for (int i = 0; i < count && read; ++i) {
      auto par = std::make_unique<ZT_Par>(1, 0);
      // UnFlatten must return the position being read, so records that are out of order or cut
      // short count as damage.
      read = in && par->UnFlatten(in) == i;
      if (read) {
        set.AppendElem(par.get());
        // Ownership passes to the set only after a successful read, so a partial that failed to
        // read is freed by its unique_ptr.
        par.release();
      }
    }
    if (in) std::fclose(in);
    if (read) {
      std::vector<unsigned> ranges(selection.size() / sizeof(unsigned));
      if (!ranges.empty()) std::memcpy(ranges.data(), selection.data(), selection.size());
      // Triples that name a partial past the set's count are skipped.
      for (std::size_t k = 0; k + 2 < ranges.size(); k += 3)
        if (ranges[k] < static_cast<unsigned>(set.count)) {
          ZT_Par* par = set.Partial(static_cast<int>(ranges[k]));
          // Never past the rows, whatever the state claims.
          par->selection.insert(ranges[k + 1], std::min(ranges[k + 2], static_cast<unsigned>(par->count)));
        }
      PrepareImportedSet(set);
      set.minTimeSpan = spacing;
      set.UpdateSelectionStats();
    }
  }
  if (!read) Damaged("the partials are damaged");
  return py;
}

bool SameSets(const ZTPySet& a, const ZTPySet& b) {
  const ZT_ParSet& x = a.Set();
  const ZT_ParSet& y = b.Set();
  if (a.sampleRate != b.sampleRate || x.count != y.count) return false;
  for (int i = 0; i < x.count; ++i) {
    const ZT_Par* p = x.Partial(i);
    const ZT_Par* q = y.Partial(i);
    if (p->count != q->count || p->GetDataTypeCount() != q->GetDataTypeCount() || p->harmonic != q->harmonic)
      return false;
    const std::size_t values = static_cast<std::size_t>(p->count) * p->GetDataTypeCount();
    // Partials with no values skip the byte comparison. Comparing bits makes 0.0 and -0.0 differ.
    if (values && std::memcmp(p->data, q->data, values * sizeof(float)) != 0) return false;
  }
  return true;
}
