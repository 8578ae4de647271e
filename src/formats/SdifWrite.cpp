// Writing partial sets as SDIF: the document layout, the RBEP export and
// the two 1TRC exports.

#include "formats/NTempFile.h"
#include "formats/SdifPartials.h"
#include "formats/sdif/SdifStream.h"
#include "host/Preferences.h"
#include "host/Progress.h"

#include <wx/log.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <queue>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

// Partial indices in the files begin at 1, as Csound's analysis numbers
// partials: its SDIF converter takes 0 for an illegal index and refuses the
// whole file. Readers (this program's own too) map indices through a table,
// so only the numbers change, not which rows belong together.
constexpr float kFirstPartialIndex = 1.0f;

struct file_point {
  float index; // the partial's position in the set (written plus kFirstPartialIndex)
  float time;
  float frequency;
  float amplitude;
  float phase;
  float noise;
  float harmonic; // the partial's harmonic number (0 none)
};

// An unsigned key in the order of the float times: -0 and +0 alike, the
// sign bit flipped for positive times and every bit for negative ones.
std::uint32_t TimeKey(float time) {
  if (time == 0.0f) time = 0.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &time, sizeof bits);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Puts points in the order of time, then partial. With one slot's points
// gathered partial by partial, in ascending order, that is the order of
// time, then position. A least-significant-digit radix sort of the time
// keys, which is stable; the digits that all keys share (the high bits,
// within a slot) are skipped.
class PointSorter {
public:
  void Sort(std::vector<file_point>& points) {
    const std::size_t n = points.size();
    if (n < 2) return;
    keys_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      keys_[i] = (std::uint64_t{TimeKey(points[i].time)} << 32) | static_cast<std::uint32_t>(i);
    if (n < 64) {
      // The keys are distinct: any sort gives the one order.
      std::sort(keys_.begin(), keys_.end());
    } else {
      constexpr int kBits = 11, kBuckets = 1 << kBits;
      constexpr int kShifts[3] = {32, 32 + kBits, 32 + 2 * kBits};
      count_.assign(3 * kBuckets, 0);
      for (const std::uint64_t key : keys_)
        for (int d = 0; d < 3; ++d) ++count_[d * kBuckets + ((key >> kShifts[d]) & (kBuckets - 1))];
      scratch_.resize(n);
      for (int d = 0; d < 3; ++d) {
        std::size_t* const count = &count_[static_cast<std::size_t>(d) * kBuckets];
        const std::uint64_t first = (keys_[0] >> kShifts[d]) & (kBuckets - 1);
        if (count[first] == n) continue;
        std::size_t total = 0;
        for (int b = 0; b < kBuckets; ++b) {
          const std::size_t c = count[b];
          count[b] = total;
          total += c;
        }
        for (const std::uint64_t key : keys_) scratch_[count[(key >> kShifts[d]) & (kBuckets - 1)]++] = key;
        keys_.swap(scratch_);
      }
    }
    // A partial with two breakpoints at one time (time reassignment and
    // edits make them) keeps them in its own order, the order they were
    // gathered in, so that the file gives them back as they were.
    sorted_.resize(n);
    for (std::size_t i = 0; i < n; ++i) sorted_[i] = points[keys_[i] & 0xffffffffu];
    points.swap(sorted_);
  }

private:
  std::vector<std::uint64_t> keys_, scratch_;
  std::vector<std::size_t> count_;
  std::vector<file_point> sorted_;
};

const double kMinusInfinity = -std::numeric_limits<double>::infinity();

bool WriteTextFrame(FILE* file, const char* type, std::int32_t streamID, const std::string& text) {
  SDIF_FrameHeader frame;
  SDIF_MatrixHeader matrix;
  SDIF_Copy4Bytes(frame.frameType, type);
  SDIF_Copy4Bytes(matrix.matrixType, type);
  matrix.matrixDataType = SDIF_UTF8;
  matrix.rowCount = static_cast<std::int32_t>(text.size());
  matrix.columnCount = 1;
  frame.time = kMinusInfinity;
  frame.streamID = streamID;
  frame.matrixCount = 1;
  frame.size = SDIF_GetMatrixDataSize(&matrix) + 32;
  SDIFresult r;
  if ((r = SDIF_WriteFrameHeader(&frame, file))) {
    wxLogError("Error %d SDIF_WriteFrameHeader: %s", r, SDIF_GetErrorString(r));
    return false;
  }
  if ((r = SDIF_WriteMatrixHeader(&matrix, file))) {
    wxLogError("Error %d SDIF_WriteMatrixHeader: %s", r, SDIF_GetErrorString(r));
    return false;
  }
  if ((r = SDIF_WriteMatrixData(file, &matrix, text.data()))) {
    wxLogError("Error %d SDIF_WriteMatrixData: %s", r, SDIF_GetErrorString(r));
    return false;
  }
  return true;
}

// Partials listed in one time-index slot, ascending, each with the
// position of its next unwritten breakpoint carried over from the slot
// before. A partial that leaves the index with breakpoints still unwritten
// (only one whose times run backwards can) stays on until they are. With a
// rate, such a partial waits aside until the slot its next breakpoint falls
// in (by the index's own rule), so that slots where it has nothing to give
// do not walk it: a file of many such partials stays linear. That is only
// for writers that take nothing from a partial but its breakpoints.
class SlotWalker {
public:
  explicit SlotWalker(ZT_ParSet& set, double parkRate = 0.0, int lastSlot = 0)
      : set_(set), parkRate_(parkRate), lastSlot_(lastSlot) {}
  std::vector<std::pair<int, int>>& Enter(int slot) {
    listed_ = set_.timeIndex[static_cast<std::size_t>(slot)];
    std::sort(listed_.begin(), listed_.end());
    listed_.erase(std::unique(listed_.begin(), listed_.end()), listed_.end());
    previous_.swap(current_);
    current_.clear();
    Wake(slot);
    auto carried = previous_.begin();
    auto woken = woken_.begin();
    auto carry = [&](const std::pair<int, int>& entry) {
      if (entry.second < set_.Partial(entry.first)->count && !Park(entry, slot)) current_.push_back(entry);
    };
    for (int p : listed_) {
      if (p < 0 || p >= set_.count) continue;
      for (; carried != previous_.end() && carried->first < p; ++carried) carry(*carried);
      for (; woken != woken_.end() && woken->first < p; ++woken) current_.push_back(*woken);
      const bool same = carried != previous_.end() && carried->first == p;
      current_.emplace_back(p, same ? carried->second : 0);
      if (same) ++carried;
    }
    // What is left of both lists, still in ascending order.
    while (carried != previous_.end() || woken != woken_.end()) {
      if (woken == woken_.end() || (carried != previous_.end() && carried->first < woken->first))
        carry(*carried++);
      else
        current_.push_back(*woken++);
    }
    return current_;
  }

private:
  // The slot of a time by the index's rule, the last slot for any later one.
  int SlotOfTime(double time) const {
    const double slot = std::floor(time * parkRate_);
    if (!(slot > 0.0)) return 0;
    return slot >= lastSlot_ ? lastSlot_ : static_cast<int>(slot);
  }
  // Sets a carried partial aside when its next breakpoint lies beyond the
  // next slot; true if it was.
  bool Park(const std::pair<int, int>& entry, int slot) {
    if (parkRate_ <= 0.0) return false;
    const int due = SlotOfTime(set_.Partial(entry.first)->Elem(entry.second)[0]);
    if (due <= slot + 1) return false;
    parked_.push({due, entry.first, entry.second});
    return true;
  }
  // The parked partials due by slot, ascending by partial.
  void Wake(int slot) {
    woken_.clear();
    while (!parked_.empty() && parked_.top().due <= slot) {
      woken_.emplace_back(parked_.top().partial, parked_.top().position);
      parked_.pop();
    }
    std::sort(woken_.begin(), woken_.end());
  }

  struct Parked {
    int due, partial, position;
    bool operator>(const Parked& o) const { return due > o.due; }
  };
  ZT_ParSet& set_;
  double parkRate_;
  int lastSlot_;
  std::vector<int> listed_;
  std::vector<std::pair<int, int>> current_, previous_, woken_;
  std::priority_queue<Parked, std::vector<Parked>, std::greater<Parked>> parked_;
};

// Whether a breakpoint at time belongs in slot j or before: the index's own
// rule (negative times in slot 0). The last slot takes every later time too.
class SlotRule {
public:
  SlotRule(const ZT_ParSet& set, int slots) : rate_(set.slotsPerSecond), last_(slots - 1) {}
  bool Within(double time, int j) const { return j >= last_ || !(std::floor(time * rate_) > j); }

private:
  double rate_;
  int last_;
};

// Writers need every breakpoint at a finite time: one that is not cannot
// be placed in time order.
bool TimesAreFinite(const ZT_ParSet& set, long& breakpoints) {
  breakpoints = 0;
  for (int p = 0; p < set.count; ++p) {
    const ZT_Par* partial = set.Partial(p);
    for (int i = 0; i < partial->count; ++i) {
      if (!std::isfinite(partial->Elem(i)[0])) {
        wxLogError("Cannot write partial %d: its breakpoint %d has no finite time.", p, i);
        return false;
      }
    }
    breakpoints += partial->count;
  }
  return true;
}

bool AllWritten(long written, long breakpoints) {
  if (written == breakpoints) return true;
  wxLogError("Only %ld of the set's %ld breakpoints could be written.", written, breakpoints);
  return false;
}

int SlotCount(const ZT_ParSet& set) { return static_cast<int>(set.timeIndex.size()); }

// The offset from frameTime that a reader adds back (in double precision,
// then rounded to float) to get exactly time: a saved document must reopen
// bit for bit. The nearest float to the difference nearly always does; where
// rounding the difference lands on a tie or the offset is coarser than the
// time, a neighbour of it may. False when no non-negative offset does.
bool ExactOffset(double frameTime, float time, float& offset) {
  const float nearest = static_cast<float>(static_cast<double>(time) - frameTime);
  if (nearest >= 0.0f && static_cast<float>(frameTime + static_cast<double>(nearest)) == time) {
    offset = nearest; // nearly always: the neighbours are not needed
    return true;
  }
  const float inf = std::numeric_limits<float>::infinity();
  for (const float candidate : {std::nextafter(nearest, -inf), std::nextafter(nearest, inf)}) {
    if (candidate >= 0.0f && static_cast<float>(frameTime + static_cast<double>(candidate)) == time) {
      offset = candidate;
      return true;
    }
  }
  return false;
}

// Whether any partial carries a harmonic number: the document layout then
// has a harmonic column.
bool HasHarmonicNumbers(const ZT_ParSet& set) {
  for (int p = 0; p < set.count; ++p)
    if (set.Partial(p)->harmonic != 0) return true;
  return false;
}

// Whether every partial has its breakpoints at the same times as the first
// one's, bit for bit, rising strictly and finite (the phase vocoder's grid).
// Then sorting the breakpoints by time and partial gives frame after frame
// of every partial in set order, each row at the frame's own time, and the
// frames can be written straight from the partials.
bool IsTimeGrid(const ZT_ParSet& set) {
  if (set.count < 1) return false;
  const ZT_Par* first = set.Partial(0);
  const int rows = first->count;
  if (rows < 1 || first->dataTypeCount < 3) return false;
  for (int j = 0; j < rows; ++j) {
    const float t = first->Elem(j)[0];
    if (!std::isfinite(t) || (j > 0 && !(t > first->Elem(j - 1)[0]))) return false;
  }
  for (int p = 1; p < set.count; ++p) {
    const ZT_Par* partial = set.Partial(p);
    if (partial->count != rows || partial->dataTypeCount < 3) return false;
    const int w = partial->dataTypeCount, w0 = first->dataTypeCount;
    for (int j = 0; j < rows; ++j) {
      if (std::memcmp(partial->data + static_cast<long>(j) * w, first->data + static_cast<long>(j) * w0,
                      sizeof(float)) != 0)
        return false;
    }
  }
  return true;
}

// The frames of a time grid (IsTimeGrid), in the general writer's layout:
// each row's time offset is 0. A block of frames is gathered partial by
// partial, so that each partial's rows are read in one run, the next
// partial's asked for while one is copied (each lies on pages of its own).
bool WriteGridFrames(FILE* file, ZT_ParSet& set, SDIF_MatrixHeader& matrixHeader,
                     SDIF_FrameHeader& frameHeader, bool rbep, int columns) {
  constexpr int kBlockFrames = 64;
  const int rows = set.Partial(0)->count;
  const std::size_t frameValues = static_cast<std::size_t>(set.count) * static_cast<std::size_t>(columns);
  std::vector<float> block(frameValues * kBlockFrames);
  for (int start = 0; start < rows; start += kBlockFrames) {
    if (!SetReadProgress(start, rows)) return false;
    const int frames = std::min(kBlockFrames, rows - start);
    for (int p = 0; p < set.count; ++p) {
      const ZT_Par* partial = set.Partial(p);
      const int w = partial->dataTypeCount;
      const float index = static_cast<float>(p) + kFirstPartialIndex;
      const float* bp = partial->Elem(start);
      if (p + 1 < set.count) {
        const ZT_Par* next = set.Partial(p + 1);
        const char* ahead = reinterpret_cast<const char*>(next->Elem(start));
        const long bytes = static_cast<long>(frames) * next->dataTypeCount * static_cast<long>(sizeof(float));
        for (long b = 0; b < bytes; b += 64) __builtin_prefetch(ahead + b);
      }
      float* row = block.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(columns);
      for (int f = 0; f < frames; ++f, bp += w, row += frameValues) {
        const float phase = w >= 4 ? bp[3] : 0.0f, noise = w >= 5 ? bp[4] : 0.0f;
        row[0] = index, row[1] = bp[1], row[2] = bp[2], row[3] = phase;
        if (rbep)
          row[4] = noise, row[5] = 0.0f;
        else if (columns == 6)
          row[4] = 0.0f, row[5] = noise;
        else
          row[4] = 0.0f;
      }
    }
    for (int f = 0; f < frames; ++f) {
      if (!WriteSDIFFrame(file, matrixHeader, frameHeader,
                          block.data() + static_cast<std::size_t>(f) * frameValues,
                          static_cast<int>(frameValues), set.Partial(0)->Elem(start + f)[0]))
        return false;
    }
  }
  return true;
}

// The points of one time-index slot in the order they are written (time,
// then partial), and whether all their times are finite.
struct SlotPoints {
  std::vector<file_point> points;
  bool finite = true;
};

void GatherSlot(ZT_ParSet& set, const SlotRule& rule, SlotWalker& walker, PointSorter& sorter, int j,
                SlotPoints& slot) {
  std::vector<file_point>& points = slot.points;
  points.clear();
  bool finite = true;
  auto& listed = walker.Enter(j);
  for (std::size_t e = 0; e < listed.size(); ++e) {
    // The partials' rows are far apart in memory and each is read for a
    // short run: ask for the next partials' ones early.
    if (e + 2 < listed.size()) __builtin_prefetch(set.Partial(listed[e + 2].first));
    if (e + 1 < listed.size()) {
      const ZT_Par* next = set.Partial(listed[e + 1].first);
      if (listed[e + 1].second < next->count) {
        const char* row = reinterpret_cast<const char*>(next->Elem(listed[e + 1].second));
        __builtin_prefetch(row);
        __builtin_prefetch(row + 64);
      }
    }
    auto& entry = listed[e];
    const ZT_Par* partial = set.Partial(entry.first);
    const int w = partial->dataTypeCount;
    for (; entry.second < partial->count; ++entry.second) {
      const float* bp = partial->Elem(entry.second);
      if (!rule.Within(bp[0], j)) break;
      finite = finite && std::isfinite(bp[0]);
      points.push_back({static_cast<float>(entry.first), bp[0], bp[1], bp[2], w >= 4 ? bp[3] : 0.0f,
                        w >= 5 ? bp[4] : 0.0f, static_cast<float>(partial->harmonic)});
    }
  }
  slot.finite = finite;
  sorter.Sort(points);
}

// Whether this process may run on more than one processor.
bool SeveralProcessors() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return false;
  return CPU_COUNT(&cpus) > 1;
}

// Gathers and sorts the slots' points, slot after slot, on a thread of its
// own where a second processor may take it, a few slots ahead of the
// writer that turns them into frames: reading the partials' scattered rows
// and writing the frames then overlap. Without a thread each slot is
// gathered when it is asked for. The set must not change meanwhile.
class StSlotGatherer {
public:
  StSlotGatherer(ZT_ParSet& set, int slots)
      : set_(set), slots_(slots), rule_(set, slots), walker_(set, set.slotsPerSecond, slots - 1) {
    if (slots < 2 || !SeveralProcessors()) return;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had: the writer gathers each slot itself.
    }
  }
  ~StSlotGatherer() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  StSlotGatherer(const StSlotGatherer&) = delete;
  StSlotGatherer& operator=(const StSlotGatherer&) = delete;

  // Slot j's points; slots are taken in ascending order, each once, and
  // stay valid until the next Take.
  SlotPoints& Take(int j) {
    SlotPoints& points = buffers_[static_cast<std::size_t>(j) % kBuffers];
    if (!thread_.joinable()) {
      GatherSlot(set_, rule_, walker_, sorter_, j, points);
      return points;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The slot before is written: its buffer may take a later slot.
    taken_ = j;
    if (producerWaiting_) changed_.notify_all();
    consumerWaiting_ = true;
    changed_.wait(lock, [&] { return gathered_ > j || failure_; });
    consumerWaiting_ = false;
    // What the gathering threw (no memory) reaches the writer's caller as
    // it would without the thread.
    if (gathered_ <= j) std::rethrow_exception(failure_);
    return points;
  }

private:
  static constexpr int kBuffers = 4;

  void Run() {
    for (int j = 0; j < slots_; ++j) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        producerWaiting_ = true;
        changed_.wait(lock, [&] { return stop_ || j - taken_ < kBuffers; });
        producerWaiting_ = false;
        if (stop_) return;
      }
      std::exception_ptr failure;
      try {
        GatherSlot(set_, rule_, walker_, sorter_, j, buffers_[static_cast<std::size_t>(j) % kBuffers]);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(mutex_);
      if (failure) {
        failure_ = failure;
      } else {
        gathered_ = j + 1;
      }
      if (consumerWaiting_) changed_.notify_all();
      if (failure) return;
    }
  }

  ZT_ParSet& set_;
  const int slots_;
  const SlotRule rule_;
  SlotWalker walker_;
  PointSorter sorter_;
  SlotPoints buffers_[kBuffers];
  std::mutex mutex_;
  std::condition_variable changed_;
  int gathered_ = 0, taken_ = 0;
  std::exception_ptr failure_;
  bool producerWaiting_ = false, consumerWaiting_ = false, stop_ = false;
  std::thread thread_;
};

} // namespace

bool Write1NVTData(FILE* file, const ZTPropertyMap& info) {
  wxString text;
  for (const auto& entry : info) {
    wxString value = entry.second.MakeString();
    value.Replace(" ", "_");
    text << entry.first << "\t" << value << "\n";
  }
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return WriteTextFrame(file, "1NVT", -3, std::string(utf8.data(), utf8.length()));
}

bool Write1TYPData(FILE* file, ZT_ParSet& set) {
  return Write1TYPFrame(file, set.count > 0 && set.Partial(0)->dataTypeCount > 4, HasHarmonicNumbers(set));
}

bool Write1TYPFrame(FILE* file, bool bandwidth, bool harmonic) {
  std::string columns = bandwidth ? "time_offset, bandwidth" : "time_offset";
  if (harmonic) columns += ", harmonic";
  return WriteTextFrame(file, "1TYP", -1, "{ 1MTD 1TRC { " + columns + " } }");
}

bool WriteSDIFFrame(FILE* file, SDIF_MatrixHeader& matrixHeader, SDIF_FrameHeader& frameHeader,
                    const float* data, int count, double time) {
  matrixHeader.rowCount = matrixHeader.columnCount > 0 ? count / matrixHeader.columnCount : 0;
  frameHeader.time = time;
  frameHeader.matrixCount = 1;
  frameHeader.size = SDIF_GetMatrixDataSize(&matrixHeader) + 32;
  SDIFresult r;
  if ((r = SDIF_WriteFrameHeader(&frameHeader, file))) {
    wxLogError("Error %d SDIF_WriteFrameHeader: %s", r, SDIF_GetErrorString(r));
    return false;
  }
  if ((r = SDIF_WriteMatrixHeader(&matrixHeader, file))) {
    wxLogError("Error %d SDIF_WriteMatrixHeader: %s", r, SDIF_GetErrorString(r));
    return false;
  }
  if ((r = SDIF_WriteMatrixData(file, &matrixHeader, data))) {
    wxLogError("Error %d SDIF_WriteMatrixData: %s", r, SDIF_GetErrorString(r));
    return false;
  }
  return true;
}

bool WriteTimeOffsetFrameData(FILE* file, ZT_ParSet& set, const char* matrixType) {
  if (set.count < 1 || set.Partial(0)->dataTypeCount <= 2) return false;
  const int width = set.Partial(0)->dataTypeCount;
  const bool rbep = SDIF_Char4Eq(matrixType, "RBEP");
  // The document layout adds the harmonic column its 1TYP frame declares.
  const bool harmonicColumn = !rbep && HasHarmonicNumbers(set);
  const int columns = (rbep || width >= 5 ? 6 : 5) + (harmonicColumn ? 1 : 0);

  SDIF_FrameHeader frameHeader;
  SDIF_MatrixHeader matrixHeader;
  SDIF_Copy4Bytes(frameHeader.frameType, matrixType);
  SDIF_Copy4Bytes(matrixHeader.matrixType, matrixType);
  frameHeader.streamID = 0;
  matrixHeader.matrixDataType = SDIF_FLOAT32;
  matrixHeader.columnCount = columns;

  // A time grid has only finite times.
  if (!harmonicColumn && IsTimeGrid(set)) { // the grid path writes no harmonic column
    if (!WriteGridFrames(file, set, matrixHeader, frameHeader, rbep, columns)) return false;
    SetReadProgress(1, 1, true);
    return true;
  }
  std::vector<float> frame;
  std::vector<int> inFrame(static_cast<std::size_t>(set.count), 0); // frame number + 1 that holds the partial
  int frameNumber = 1;
  double frameTime = 0.0;
  float latest = 0.0f;
  bool started = false;
  const int slots = SlotCount(set);
  StSlotGatherer gatherer(set, slots);
  long breakpoints = 0, written = 0;
  for (int p = 0; p < set.count; ++p) breakpoints += set.Partial(p)->count;
  // Every time must be finite. The gathering reads every time that it
  // writes; when one is not finite, or not every breakpoint was written,
  // the whole set is checked for the breakpoint to name. (A failed write
  // leaves a file that the caller discards.)
  const auto timesProblem = [&] {
    long counted = 0;
    return !TimesAreFinite(set, counted);
  };

  for (int j = 0; j < slots; ++j) {
    if (!SetReadProgress(j, slots)) return false;
    SlotPoints& slot = gatherer.Take(j);
    if (!slot.finite) {
      timesProblem();
      return false;
    }
    std::vector<file_point>& points = slot.points;
    written += static_cast<long>(points.size());
    if (!started && !points.empty()) {
      started = true;
      frameTime = points[0].time;
      latest = static_cast<float>(frameTime - 1.0);
    }
    std::size_t markPoint = 0, markValues = 0;
    for (std::size_t i = 0; i < points.size();) {
      const file_point& p = points[i];
      if (p.time > latest) {
        latest = p.time;
        markPoint = i;
        markValues = frame.size();
      }
      int& holder = inFrame[static_cast<std::size_t>(p.index)];
      if (holder != frameNumber) {
        float offset = 0.0f;
        if (!ExactOffset(frameTime, p.time, offset)) {
          // No float offset gives this time back from the frame's: the row
          // opens the next frame, at its own time.
          if (frame.empty()) return false; // cannot happen: the frame's own time is exact
          if (!WriteSDIFFrame(file, matrixHeader, frameHeader, frame.data(), static_cast<int>(frame.size()),
                              frameTime))
            return false;
          frame.clear();
          ++frameNumber;
          frameTime = p.time;
          markPoint = i;
          markValues = 0;
          continue;
        }
        holder = frameNumber;
        // The row's columns one by one (each an inlined append).
        frame.push_back(p.index + kFirstPartialIndex);
        frame.push_back(p.frequency);
        frame.push_back(p.amplitude);
        frame.push_back(p.phase);
        if (rbep) {
          frame.push_back(p.noise);
          frame.push_back(offset);
        } else if (width >= 5) {
          frame.push_back(offset);
          frame.push_back(p.noise);
        } else {
          frame.push_back(offset);
        }
        if (harmonicColumn) frame.push_back(p.harmonic);
        ++i;
        continue;
      }
      // The partial would occur twice: close the frame before the rows of
      // the newest time, which start the next frame.
      const std::size_t keep = markValues != 0 ? markValues : frame.size();
      if (!WriteSDIFFrame(file, matrixHeader, frameHeader, frame.data(), static_cast<int>(keep), frameTime))
        return false;
      frame.clear();
      ++frameNumber;
      if (markValues != 0) i = markPoint;
      frameTime = points[i].time;
      markPoint = i;
      markValues = 0;
    }
  }
  if (!frame.empty() && !WriteSDIFFrame(file, matrixHeader, frameHeader, frame.data(),
                                        static_cast<int>(frame.size()), frameTime))
    return false;
  SetReadProgress(slots, slots, true);
  if (written != breakpoints && timesProblem()) return false;
  return AllWritten(written, breakpoints);
}

bool WriteExact1TRCData(FILE* file, ZT_ParSet& set, bool interpolate, bool resample) {
  if (set.count < 1 || set.Partial(0)->dataTypeCount <= 2) return false;
  const bool phase = set.Partial(0)->dataTypeCount >= 4;
  double interval = 0.01;
  ReadPref("export_frame_resampling_interval", &interval);
  interval = std::fabs(interval);
  if (interval == 0.0) interval = 0.01;

  long breakpoints = 0, written = 0;
  if (!TimesAreFinite(set, breakpoints)) return false;
  // Resampling runs from the set's start to its end (times that round to
  // the end included); so many frames cannot come from real sound.
  const double endStep = std::nextafter(set.endTime, std::numeric_limits<float>::infinity()) - set.endTime;
  const double frames = (static_cast<double>(set.endTime) - set.startTime + 2.0 * endStep) / interval + 2.0;
  if (resample && !(frames < 1e9)) {
    wxLogError("Cannot resample %g s every %g s: too many frames.",
               static_cast<double>(set.endTime) - set.startTime, interval);
    return false;
  }
  const long lastFrame = resample ? static_cast<long>(frames) : 0;

  int widest = 0;
  for (int p = 0; p < set.count; ++p) widest = std::max(widest, set.Partial(p)->dataTypeCount);
  std::vector<float> values(static_cast<std::size_t>(widest) + 1);
  std::vector<float> rows;

  SDIF_FrameHeader frameHeader;
  SDIF_MatrixHeader matrixHeader;
  SDIF_Copy4Bytes(frameHeader.frameType, "1TRC");
  SDIF_Copy4Bytes(matrixHeader.matrixType, "1TRC");
  frameHeader.streamID = 0;
  matrixHeader.matrixDataType = SDIF_FLOAT32;
  matrixHeader.columnCount = 4;

  SlotWalker walker(set);
  const int slots = SlotCount(set);
  const SlotRule rule(set, slots);
  long k = 0;
  for (int j = 0; j < slots; ++j) {
    if (!SetReadProgress(j, slots)) return false;
    auto& listed = walker.Enter(j);
    for (;;) {
      double t;
      if (resample) {
        t = set.startTime + k * interval;
        // Past the set's end no partial has a value.
        if (!rule.Within(t, j) || static_cast<float>(t) > set.endTime || k > lastFrame) break;
        ++k;
      } else {
        bool found = false;
        t = 0.0;
        for (const auto& entry : listed) {
          const ZT_Par* partial = set.Partial(entry.first);
          if (entry.second >= partial->count) continue;
          const float time = partial->Elem(entry.second)[0];
          if (rule.Within(time, j) && (!found || time < t)) {
            t = time;
            found = true;
          }
        }
        if (!found) break;
      }
      rows.clear();
      for (auto& entry : listed) {
        const ZT_Par* partial = set.Partial(entry.first);
        bool take = false, interpolated = false;
        if (!resample) {
          if (entry.second >= partial->count) continue;
          const float* bp = partial->Elem(entry.second);
          if (bp[0] == static_cast<float>(t)) {
            std::copy(bp, bp + partial->dataTypeCount, values.begin());
            ++entry.second;
            ++written;
            take = true;
          }
        }
        if (!take && (resample || interpolate))
          take = partial->InterpAllValues(static_cast<float>(t), values.data(), interpolated);
        if (!take) continue;
        rows.insert(rows.end(), {static_cast<float>(entry.first) + kFirstPartialIndex, values[1], values[2],
                                 phase && partial->dataTypeCount >= 4 ? values[3] : 0.0f});
      }
      if (rows.empty()) continue;
      matrixHeader.rowCount = static_cast<std::int32_t>(rows.size() / 4);
      frameHeader.time = t;
      frameHeader.matrixCount = 1;
      frameHeader.size = SDIF_GetMatrixDataSize(&matrixHeader) + 32;
      SDIFresult r = SDIF_WriteFrameHeader(&frameHeader, file);
      if (!r) r = SDIF_WriteMatrixHeader(&matrixHeader, file);
      if (!r) r = SDIF_WriteMatrixData(file, &matrixHeader, rows.data());
      if (r) {
        wxLogError("Error %d writing frame contents: %s", r, SDIF_GetErrorString(r));
        return false;
      }
    }
  }
  SetReadProgress(slots, slots, true);
  return resample || AllWritten(written, breakpoints);
}

bool Write1HRMData(FILE* file, ZT_ParSet& set) {
  // The harmonic partials, each with what it needs for the sweep.
  struct Track {
    const ZT_Par* partial;
    int harmonic;
  };
  std::vector<Track> tracks;
  long left = 0;
  for (int p = 0; p < set.count; ++p) {
    const ZT_Par* partial = set.Partial(p);
    if (partial->count == 0) continue;
    if (partial->harmonic <= 0) {
      ++left;
      continue;
    }
    tracks.push_back({partial, partial->harmonic});
  }
  if (tracks.empty()) {
    wxLogError("No partial has a harmonic number: there is nothing to write as 1HRM.");
    return false;
  }
  if (left > 0) wxLogMessage("%ld partials without a harmonic number were left out of the 1HRM file.", left);
  long breakpoints = 0;
  for (const Track& t : tracks)
    for (int i = 0; i < t.partial->count; ++i) {
      if (!std::isfinite(t.partial->Elem(i)[0])) {
        wxLogError("Cannot write a partial of harmonic %d: its breakpoint %d has no finite time.", t.harmonic, i);
        return false;
      }
      ++breakpoints;
    }

  // Frames at every breakpoint time.
  std::vector<float> times;
  times.reserve(static_cast<std::size_t>(breakpoints));
  for (const Track& t : tracks)
    for (int i = 0; i < t.partial->count; ++i) times.push_back(t.partial->Elem(i)[0]);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  // Where a harmonic falls silent between two of its partials, a frame
  // without it must lie between them, or a reader would join them.
  std::vector<std::size_t> order(tracks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (tracks[a].harmonic != tracks[b].harmonic) return tracks[a].harmonic < tracks[b].harmonic;
    return tracks[a].partial->Elem(0)[0] < tracks[b].partial->Elem(0)[0];
  });
  std::vector<float> gaps;
  for (std::size_t n = 1; n < order.size(); ++n) {
    const Track& a = tracks[order[n - 1]];
    const Track& b = tracks[order[n]];
    if (a.harmonic != b.harmonic) continue;
    const float end = a.partial->Elem(a.partial->count - 1)[0], start = b.partial->Elem(0)[0];
    if (!(start > end)) continue;
    const auto next = std::upper_bound(times.begin(), times.end(), end);
    if (next != times.end() && *next < start) continue;
    const float middle = end + 0.5f * (start - end);
    if (middle > end && middle < start) gaps.push_back(middle);
  }
  times.insert(times.end(), gaps.begin(), gaps.end());
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());

  // Sweep: the partials sounding at each frame time, by start.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return tracks[a].partial->Elem(0)[0] < tracks[b].partial->Elem(0)[0];
  });
  SDIF_FrameHeader frameHeader;
  SDIF_MatrixHeader matrixHeader;
  SDIF_Copy4Bytes(frameHeader.frameType, "1HRM");
  SDIF_Copy4Bytes(matrixHeader.matrixType, "1HRM");
  frameHeader.streamID = 0;
  matrixHeader.matrixDataType = SDIF_FLOAT32;
  matrixHeader.columnCount = 4;
  int widest = 4;
  for (const Track& t : tracks) widest = std::max(widest, t.partial->dataTypeCount);
  std::vector<float> values(static_cast<std::size_t>(widest) + 1);
  std::vector<std::size_t> active;
  std::vector<std::pair<int, std::array<float, 3>>> rows; // harmonic, frequency, amplitude, phase
  std::vector<float> data;
  std::size_t nextTrack = 0;
  const std::size_t frames = times.size();
  for (std::size_t f = 0; f < frames; ++f) {
    if (!SetReadProgress(static_cast<double>(f), static_cast<double>(frames))) return false;
    const float t = times[f];
    while (nextTrack < order.size() && tracks[order[nextTrack]].partial->Elem(0)[0] <= t)
      active.push_back(order[nextTrack++]);
    rows.clear();
    std::size_t kept = 0;
    for (std::size_t a : active) {
      const ZT_Par* partial = tracks[a].partial;
      if (partial->Elem(partial->count - 1)[0] < t) continue; // ended: leaves the list
      active[kept++] = a;
      // The rows decide, whatever the cached span says.
      int index = 0;
      partial->FindElemIndex(t, 0, index);
      const int last = partial->count - 1;
      int k = std::max(0, std::min(index, last));
      while (k > 0 && partial->Elem(k)[0] > t) --k;
      while (k < last && partial->Elem(k + 1)[0] <= t) ++k;
      const float* r0 = partial->Elem(k);
      float frequency = r0[1], amplitude = r0[2], phase = partial->dataTypeCount >= 4 ? r0[3] : 0.0f;
      if (r0[0] != t && k < last) {
        const float* r1 = partial->Elem(k + 1);
        const float span = r1[0] - r0[0];
        const float w = span > 0.0f ? (t - r0[0]) / span : 0.0f;
        frequency = r0[1] + w * (r1[1] - r0[1]);
        amplitude = r0[2] + w * (r1[2] - r0[2]);
        if (partial->dataTypeCount >= 4) {
          // The phase runs on at the mean frequency from the earlier row.
          const double turns = 0.5 * (r0[1] + frequency) * (t - r0[0]);
          phase = static_cast<float>(std::remainder(r0[3] + 2.0 * M_PI * (turns - std::floor(turns)), 2.0 * M_PI));
        }
      }
      rows.push_back({tracks[a].harmonic, {frequency, amplitude, phase}});
    }
    active.resize(kept);
    // One row per harmonic: where partials of one harmonic overlap, the
    // louder.
    std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
      return x.first != y.first ? x.first < y.first : x.second[1] > y.second[1];
    });
    data.clear();
    int previous = 0;
    for (const auto& row : rows) {
      if (row.first == previous) continue;
      previous = row.first;
      data.insert(data.end(), {static_cast<float>(row.first), row.second[0], row.second[1], row.second[2]});
    }
    if (!WriteSDIFFrame(file, matrixHeader, frameHeader, data.data(), static_cast<int>(data.size()), t))
      return false;
  }
  SetReadProgress(static_cast<double>(frames), static_cast<double>(frames), true);
  return true;
}

bool WriteDocumentHeaders(FILE* file, const ZTPropertyMap& info, int valuesPerBreakpoint, bool harmonicColumn) {
  if (SDIFresult r = SDIF_BeginWrite(file)) {
    wxLogError("SDIF_BeginWrite failed: %s", SDIF_GetErrorString(r));
    return false;
  }
  // Every 1TRC row has a phase column, so a document of this program
  // without phases says so in its table, or it would reopen with phases of 0.
  const bool phaseless = valuesPerBreakpoint == 3 && WrittenByThisProgram(info) &&
                         info.count(kSdifValuesPerBreakpointKey) == 0;
  if (phaseless) {
    ZTPropertyMap withWidth = info;
    withWidth[kSdifValuesPerBreakpointKey] = wxVariant(wxString("3"));
    if (!Write1NVTData(file, withWidth)) return false;
  } else if (!Write1NVTData(file, info)) {
    return false;
  }
  return Write1TYPFrame(file, valuesPerBreakpoint > 4, harmonicColumn);
}

bool WriteSDIFStream(FILE* file, ZT_ParSet& set, const ZTPropertyMap& info, int mode) {
  if (mode <= kSdifWriteDocument && mode != kSdifWriteRBEP) {
    const int width = set.count > 0 ? set.Partial(0)->dataTypeCount : 0;
    return WriteDocumentHeaders(file, info, width, HasHarmonicNumbers(set)) &&
           WriteTimeOffsetFrameData(file, set, "1TRC");
  }
  if (SDIFresult r = SDIF_BeginWrite(file)) {
    wxLogError("SDIF_BeginWrite failed: %s", SDIF_GetErrorString(r));
    return false;
  }
  if (!Write1NVTData(file, info)) return false;
  if (mode == kSdifWriteRBEP) return WriteTimeOffsetFrameData(file, set, "RBEP");
  if (mode == kSdifWrite1TRCResampled) return WriteExact1TRCData(file, set, true, true);
  if (mode == kSdifWrite1TRCExact) return WriteExact1TRCData(file, set, true, false);
  if (mode == kSdifWrite1HRM) return Write1HRMData(file, set);
  return false;
}

bool WriteSDIFFile(const char* path, ZT_ParSet& set, const ZTPropertyMap& info, int mode) {
  if (!InitializeSDIF()) return false;
  StTempFileStream out(wxString(path, wxConvFile));
  bool openFailed = false;
  if (!out.Open(&openFailed)) {
    wxLogError(openFailed ? "WriteSDIFFile: could not open tempfile \"%s\""
                          : "WriteSDIFFile: could not fdopen tempfile \"%s\"",
               path);
    return false;
  }
  if (!WriteSDIFStream(out.stream(), set, info, mode)) return false;
  if (!out.Close()) {
    wxLogError("WriteSDIFFile: error closing tempfile");
    return false;
  }
  if (!out.Commit()) {
    wxLogError("WriteSDIFFile: error commiting tempfile");
    return false;
  }
  return true;
}
