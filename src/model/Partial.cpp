#include "model/Partial.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kPartialMagic = 0x68716276;
// The same record with the harmonic number after the header.
constexpr int32_t kHarmonicPartialMagic = 0x68716277;
constexpr size_t kHeaderBytes = 32;
// Widest row a record may claim. Real rows hold a handful of columns (SDIF
// matrices rarely exceed a dozen); anything wider is a corrupt header.
constexpr int32_t kMaxRecordWidth = 4096;
// Values read per step when the stream cannot tell how much data it holds,
// so that a corrupt count costs at most one step of memory before the short
// read stops it.
constexpr long kReadChunkValues = 1 << 16;

struct RecordHeader {
  int32_t magic;
  int32_t id;
  float startTime;
  float endTime;
  float minFreq;
  float maxFreq;
  int32_t count;
  int32_t width;
};
static_assert(sizeof(RecordHeader) == kHeaderBytes, "the record header is eight 32-bit words");

// Bytes between the stream position and its end, or -1 when the stream
// cannot seek (a pipe).
long RemainingBytes(FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

// Calls fn(row) for every selected row, ranges clamped to the rows present
// (a selection can outlive rows removed after it was made).
template <typename Fn> void ForEachSelected(ZT_Par& par, Fn fn) {
  const unsigned n = static_cast<unsigned>(par.count);
  for (const auto& range : par.selection) {
    const unsigned last = std::min(range.second, n);
    for (unsigned i = range.first; i < last; ++i) fn(par.Elem(static_cast<int>(i)));
  }
}

// Lowest selected row and one past the highest, clamped to the rows
// present; false when no selected row exists.
bool SelectedSpan(const ZT_Par& par, int& first, int& last) {
  if (par.selection.empty()) return false;
  first = static_cast<int>(std::min<unsigned>(par.selection.front(), static_cast<unsigned>(par.count)));
  last = static_cast<int>(std::min<unsigned>(par.selection.back_end(), static_cast<unsigned>(par.count)));
  return first < last;
}

inline float Interpolate(float a, float b, float f) {
  return static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * f);
}

} // namespace

ZT_Par::ZT_Par(int valuesPerPoint, int initialStorage) : MDataArray<float>(valuesPerPoint, initialStorage) {}

void ZT_Par::UpdateStats() {
  UpdateTime();
  UpdateFrequency();
}

void ZT_Par::UpdateTime() {
  if (count == 0) {
    startTime = endTime = 0.0f;
    return;
  }
  startTime = Elem(0)[0];
  endTime = Elem(count - 1)[0];
}

void ZT_Par::UpdateFrequency() {
  if (count == 0 || dataTypeCount < 2) return;
  float lo = Elem(0)[1], hi = lo;
  for (int i = 1; i < count; ++i) {
    const float f = Elem(i)[1];
    lo = std::min(lo, f);
    hi = std::max(hi, f);
  }
  minFreq = lo;
  maxFreq = hi;
}

float ZT_Par::MaxAmp() const {
  if (count == 0 || dataTypeCount < 3) return 0.0f;
  float m = Elem(0)[2];
  for (int i = 1; i < count; ++i) m = std::max(m, Elem(i)[2]);
  return m;
}

float ZT_Par::UpdateMinTimeSpan(bool average) const {
  if (count < 2) return 0.0f;
  if (!average) return Elem(1)[0] - Elem(0)[0];
  return (Elem(count - 1)[0] - Elem(0)[0]) / static_cast<float>(count - 1);
}

void ZT_Par::GetSelectionMinMaxTime(float& first, float& last) const {
  int lo = 0, hi = 0;
  if (!SelectedSpan(*this, lo, hi)) return;
  first = Elem(lo)[0];
  last = Elem(hi - 1)[0];
}

bool ZT_Par::InterpAllValues(float time, float* out, bool& interpolated) const {
  if (time < startTime || time > endTime) return false;
  int k = 0;
  if (FindElemIndex(time, 0, k)) {
    GetElemData(k, out);
    interpolated = false;
    return true;
  }
  // Stale cached times can let a time through that the rows do not cover.
  if (k <= 0 || k >= count) return false;
  const float* p = Elem(k - 1);
  const float* q = Elem(k);
  const float f = (time - p[0]) / (q[0] - p[0]);
  out[0] = time;
  for (int c = 1; c < dataTypeCount; ++c) out[c] = Interpolate(p[c], q[c], f);
  interpolated = true;
  return true;
}

bool ZT_Par::FastInterpAllValues(float time, float* out, bool selectedOnly) const {
  if (dataTypeCount < 3) return false; // no amplitude to sound
  int k = 0;
  const bool exact = FindElemIndex(time, 0, k);
  // The caller promises a covered time; a broken promise must not read
  // outside the rows.
  if (!exact && (k <= 0 || k >= count)) return false;
  if (selectedOnly && !selection.contains(static_cast<unsigned>(k))) return false;
  if (exact) {
    GetElemData(k, out);
    return true;
  }
  const float* p = Elem(k - 1);
  const float* q = Elem(k);
  const float f = (time - p[0]) / (q[0] - p[0]);
  out[1] = Interpolate(p[1], q[1], f);
  out[2] = Interpolate(p[2], q[2], f);
  if (dataTypeCount > 4) out[4] = Interpolate(p[4], q[4], f);
  return true;
}

void ZT_Par::DataScale(float factor, int column) {
  if (!HasColumn(column)) return;
  for (int i = 0; i < count; ++i) Elem(i)[column] *= factor;
}

void ZT_Par::FrequencyScale(float factor) {
  if (!HasColumn(1)) return;
  DataScale(factor, 1);
  minFreq *= factor;
  maxFreq *= factor;
}

void ZT_Par::FrequencyShift(float offset) {
  if (!HasColumn(1)) return;
  for (int i = 0; i < count; ++i) Elem(i)[1] += offset;
  minFreq += offset;
  maxFreq += offset;
}

void ZT_Par::TimeShift(float offset) {
  for (int i = 0; i < count; ++i) Elem(i)[0] += offset;
  startTime += offset;
  endTime += offset;
}

void ZT_Par::DataScaleSelected(float factor, int column) {
  if (!HasColumn(column)) return;
  ForEachSelected(*this, [&](float* row) { row[column] *= factor; });
}

void ZT_Par::DataScaleSelected(float factor, int column, float origin, float newOrigin) {
  if (!HasColumn(column)) return;
  ForEachSelected(*this, [&](float* row) { row[column] = (row[column] - origin) * factor + newOrigin; });
}

void ZT_Par::DataShiftSelected(float offset, int column) {
  if (!HasColumn(column)) return;
  ForEachSelected(*this, [&](float* row) { row[column] += offset; });
}

void ZT_Par::FrequencyShiftSelected(float offset) {
  DataShiftSelected(offset, 1);
  UpdateFrequency();
}

void ZT_Par::FrequencyScaleSelected(float factor, float rampTime) {
  if (rampTime <= 0.0f) DataScaleSelected(factor, 1);
  else DataScaleSelectedSmooth(factor, 1, rampTime);
  UpdateFrequency();
}

void ZT_Par::ApplyFunctionSelected(par_point_op& op) {
  ForEachSelected(*this, [&](float* row) { op(row); });
}

void ZT_Par::DataScaleSelectedSmooth(float factor, int column, float rampTime) {
  if (!HasColumn(column)) return;
  const unsigned n = static_cast<unsigned>(count);
  for (const auto& range : selection) {
    const unsigned first = range.first, last = std::min(range.second, n);
    if (first >= last) continue;
    const float t0 = Elem(first)[0], t1 = Elem(last - 1)[0];
    if (t1 - t0 < 2.0f * rampTime) {
      for (unsigned i = first; i < last; ++i) Elem(i)[column] *= factor;
      continue;
    }
    const float tA = t0 + rampTime, tB = t1 - rampTime;
    for (unsigned i = first; i < last; ++i) {
      float* row = Elem(i);
      const float t = row[0];
      float m = factor;
      if (t < tA) {
        const float u = (t - t0) / rampTime;
        m = 1.0f + (factor - 1.0f) * (3.0f * u * u - 2.0f * u * u * u);
      } else if (t > tB) {
        const float u = (t - tB) / rampTime;
        m = factor + (1.0f - factor) * (3.0f * u * u - 2.0f * u * u * u);
      }
      row[column] *= m;
    }
  }
}

void ZT_Par::DataScaleSelectedRamp(float from, float to, float duration, bool atEnd, int column) {
  if (!HasColumn(column)) return;
  int lo = 0, hi = 0;
  if (!SelectedSpan(*this, lo, hi)) return;
  const int top = hi - 1;
  // With a zero duration only the end breakpoint itself qualifies, where the
  // distance is 0 too: it takes the ramp's starting gain instead of 0/0.
  auto fraction = [duration](float distance) { return duration > 0.0f ? distance / duration : 0.0f; };
  if (!atEnd) {
    const float tFirst = Elem(lo)[0];
    for (int i = lo; i <= top; ++i) {
      float* row = Elem(i);
      const float d = row[0] - tFirst;
      if (d > duration) break;
      const float g = from + (to - from) * fraction(d);
      row[column] *= g * g * g;
    }
  } else {
    const float tLast = Elem(top)[0];
    for (int i = top; i >= lo; --i) {
      float* row = Elem(i);
      const float d = tLast - row[0];
      if (d > duration) break;
      const float g = to + (from - to) * fraction(d);
      row[column] *= g * g * g;
    }
  }
}

void ZT_Par::TimeScaleSelected(float factor, bool anchored, float anchorTime) {
  int lo = 0, hi = 0;
  if (count == 0 || !SelectedSpan(*this, lo, hi)) return;
  float shift = 0.0f;
  if (anchored) {
    const float ts = Elem(lo)[0];
    float moved = (ts - anchorTime) * factor + anchorTime;
    if (lo > 0 && moved <= Elem(lo - 1)[0]) moved = Elem(lo - 1)[0] + 0.001f;
    shift = moved - ts;
  }
  const unsigned n = static_cast<unsigned>(count);
  for (auto it = selection.begin(); it != selection.end(); ++it) {
    const unsigned first = it->first, last = std::min(it->second, n);
    if (first >= last) break;
    const float b = Elem(first)[0];
    const float oldLast = Elem(last - 1)[0];
    for (unsigned i = first; i < last; ++i) Elem(i)[0] = (Elem(i)[0] - b) * factor + (b + shift);
    shift = Elem(last - 1)[0] - oldLast;
    auto next = std::next(it);
    const unsigned gapEnd = next == selection.end() ? n : std::min(next->first, n);
    for (unsigned i = last; i < gapEnd; ++i) Elem(i)[0] += shift;
  }
  UpdateTime();
}

void ZT_Par::SelectAll() {
  selection.clear();
  selection.insert(0u, static_cast<unsigned>(count));
}

bool ZT_Par::Flatten(int id, FILE* file) const {
  const RecordHeader header{harmonic != 0 ? kHarmonicPartialMagic : kPartialMagic,
                            id, startTime, endTime, minFreq, maxFreq, count, dataTypeCount};
  const int32_t number = harmonic;
  if (std::fwrite(&header, kHeaderBytes, 1, file) != 1 ||
      (harmonic != 0 && std::fwrite(&number, sizeof number, 1, file) != 1)) {
    wxLogError("fwrite error writing partial header %s", std::strerror(errno));
    return false;
  }
  const size_t values = static_cast<size_t>(count) * static_cast<size_t>(dataTypeCount);
  if (values > 0 && std::fwrite(data, sizeof(float), values, file) != values) {
    wxLogError("fwrite error writing partial data %s", std::strerror(errno));
    return false;
  }
  return true;
}

int ZT_Par::UnFlatten(FILE* file) {
  RecordHeader header;
  errno = 0;
  if (std::fread(&header, kHeaderBytes, 1, file) != 1) {
    wxLogError("fread error reading partial header %s", std::strerror(errno));
    return -1;
  }
  int32_t number = 0;
  if (header.magic == kHarmonicPartialMagic && std::fread(&number, sizeof number, 1, file) != 1) {
    wxLogError("fread error reading partial header %s", std::strerror(errno));
    return -1;
  }
  // Beyond the magic, a header is only trusted as far as the rest of the
  // stream can back it: the count and width decide an allocation.
  const long remaining = RemainingBytes(file);
  const long values = static_cast<long>(header.count) * header.width;
  if ((header.magic != kPartialMagic && header.magic != kHarmonicPartialMagic) || header.id < 0 || header.count < 0 || header.width < 1 ||
      header.width > kMaxRecordWidth || (remaining >= 0 && values > remaining / static_cast<long>(sizeof(float)))) {
    wxLogError("ZT_Par::UnFlatten - partial data is corrupt");
    return -1;
  }

  // Storage reserved for rows of the old width must go before the width
  // changes, or capacity would count rows of the new width in it.
  RemoveElems(0, count);
  SetStorage(0);
  dataTypeCount = header.width;
  if (remaining >= 0) {
    SetStorage(header.count);
    errno = 0;
    if (values > 0 && std::fread(data, sizeof(float), static_cast<size_t>(values), file) != static_cast<size_t>(values)) {
      wxLogError("fread error reading partial data %s", std::strerror(errno));
      return -1;
    }
  } else {
    // An unseekable stream: buffer what actually arrives, a chunk at a time.
    std::vector<float> buffer;
    while (static_cast<long>(buffer.size()) < values) {
      const size_t done = buffer.size();
      const size_t step = static_cast<size_t>(std::min(kReadChunkValues, values - static_cast<long>(done)));
      buffer.resize(done + step);
      errno = 0;
      if (std::fread(buffer.data() + done, sizeof(float), step, file) != step) {
        wxLogError("fread error reading partial data %s", std::strerror(errno));
        return -1;
      }
    }
    SetStorage(header.count);
    if (values > 0) std::memcpy(data, buffer.data(), sizeof(float) * buffer.size());
  }

  count = header.count;
  startTime = header.startTime;
  endTime = header.endTime;
  if (count > 0 && Elem(count - 1)[0] != header.endTime)
    wxLogWarning("uflatten invalid data end_time %f data %f", header.endTime, Elem(count - 1)[0]);
  minFreq = header.minFreq;
  maxFreq = header.maxFreq;
  harmonic = number > 0 && number <= kMaxHarmonicNumber ? number : 0;
  return header.id;
}
