// Track matrices (1TRC, 1HRM, RBEP) and spectrum matrices (1STF, 1GB0)
// into breakpoints.

#include "formats/SdifPartials.h"
#include "formats/SdifReadFrames.h"

#include <wx/log.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

// A zero-amplitude row whose frequency is 0, or lies more than this far from its neighbour's,
// takes the neighbour's frequency: a neighbour at 440 Hz and a row at 1500 Hz differ by 1060, so
// the row gets 440.
constexpr float kNormalizeFrequencyLimit = 1000.0f; // Hz

// Column values of one row as floats, whatever the matrix item width.
class MatrixRows {
public:
  // The conversion row exists only for float64 data that has rows, whose
  // columns were all read from the file (a matrix of no rows may claim any
  // column count).
  explicit MatrixRows(SDIFmemMatrix matrix)
      : header_(matrix->header), floats_(static_cast<const float*>(matrix->data)),
        doubles_(static_cast<const double*>(matrix->data)),
        row_(header_.matrixDataType == SDIF_FLOAT64 && header_.rowCount > 0
                 ? static_cast<std::size_t>(header_.columnCount)
                 : 0) {}
  // Float32 data is returned in place; float64 rows are converted into row_, so that pointer holds
  // only until the next call. Row r starts at r * columnCount, e.g. row 2 of five columns at value
  // 10.
  const float* Row(int r) {
    const std::size_t cols = static_cast<std::size_t>(header_.columnCount);
    if (header_.matrixDataType == SDIF_FLOAT32) return floats_ + static_cast<std::size_t>(r) * cols;
    const double* src = doubles_ + static_cast<std::size_t>(r) * cols;
    for (std::size_t c = 0; c < cols; ++c) row_[c] = static_cast<float>(src[c]);
    return row_.data();
  }

private:
  SDIF_MatrixHeader header_;
  const float* floats_;
  const double* doubles_;
  std::vector<float> row_;
};

// Rows are read as floats and the handlers read columns 0 and 1 unconditionally, so only the two
// float types and at least two columns pass.
bool CheckTrackMatrix(const SDIF_MatrixHeader& header, const char* matrixType) {
  if (header.matrixDataType != SDIF_FLOAT32 && header.matrixDataType != SDIF_FLOAT64) {
    wxLogError("matrix data type 0x%lx not allowed in a %s matrix", static_cast<long>(header.matrixDataType),
               matrixType);
    return false;
  }
  if (header.columnCount < 2) {
    wxLogError("Required column(s) missing");
    return false;
  }
  return true;
}

// Decides the breakpoint width and the extra column mappings from the
// first track matrix; false when this matrix cannot decide (the next
// frame tries again).
bool DecideColumns(int columnCount, const char* matrixType, const ZTSdifTypeDictionary& types,
                   int& valuesPerPoint, std::vector<colMap>& columns) {
  // Cleared first, so an earlier decision's mappings never carry over.
  columns.clear();
  // Two or three columns give time, frequency and amplitude only; the handler fills a missing
  // amplitude with 1 and phase with 0.
  if (columnCount < 4) {
    valuesPerPoint = 3;
    return true;
  }
  if (columnCount == 4) {
    valuesPerPoint = 4;
    return true;
  }
  // RBEP's extra columns: the fifth value, then -2 (time offset) and -3 (skip flag) as the handler
  // reads them.
  if (SDIF_Char4Eq(matrixType, "RBEP")) {
    columns.push_back({4, 4});
    if (columnCount > 5) columns.push_back({5, -2});
    if (columnCount > 6) columns.push_back({6, -3});
    valuesPerPoint = 5;
    return true;
  }
  auto declared = types.find(std::string(matrixType, 4));
  // A declaration counts only when it names exactly the columns beyond the first four. The width
  // grows by one for each name with a positive target, capped at kSdifMaxValuesPerPoint.
  if (declared != types.end() && declared->second.size() == static_cast<std::size_t>(columnCount - 4)) {
    int width = 4, column = 4;
    for (const std::string& name : declared->second) {
      auto known = gColumnNames.find(name);
      const int target = known == gColumnNames.end() ? -1 : known->second;
      columns.push_back({column++, target});
      if (target > 0) ++width;
    }
    valuesPerPoint = std::min(width, kSdifMaxValuesPerPoint);
    return true;
  }
  if (SDIF_Char4Eq(matrixType, "1TRC")) {
    columns.push_back({4, 4});
    if (columnCount > 5) columns.push_back({5, -1});
    if (columnCount > 6) columns.push_back({6, -2});
    if (columnCount > 7) columns.push_back({7, -3});
    valuesPerPoint = 5;
    return true;
  }
  // Other types with more than four columns and no matching declaration leave valuesPerPoint at 0.
  return false;
}

class TrackRowSink {
public:
  TrackRowSink(const ZTSdifReaderSettings& settings, int valuesPerPoint, ZTSdifStates& states, ZT_ParSet& set)
      : s_(settings), width_(valuesPerPoint), states_(states), set_(set) {}

  // harmonic: the row's harmonic number (0 none). frameNumber: the handled
  // frame of a 1HRM matrix, where a harmonic missing from a frame ends its
  // partial; -1 for other types.
  void Add(int index, const float* row, int harmonic, long frameNumber) {
    // The harmonic is set only on a partial that took the row, and only within
    // 1..kMaxHarmonicNumber.
    ZT_Par* partial = AddRow(index, row, frameNumber);
    if (partial && harmonic > 0 && harmonic <= kMaxHarmonicNumber) partial->harmonic = harmonic;
  }

private:
  // The partial the row went to, or null when it was held back.
  ZT_Par* AddRow(int index, const float* row, long frameNumber) {
    // 1HRM only: a known index with a row earlier than the previous handled frame resumes in a new
    // partial. With lastFrame 7, frame 8 continues, while frame 9 starts anew, bypassing the
    // zero-amplitude rules.
    auto it = states_.find(index);
    if (it != states_.end() && frameNumber >= 0) {
      par_stat& state = it->second;
      const bool resumed = state.lastFrame >= 0 && state.lastFrame != frameNumber - 1;
      state.lastFrame = frameNumber;
      if (resumed && state.partial) {
        state.partial = NewPartial();
        state.zeroSpan = false;
        Append(state, row);
        return state.partial;
      }
    }
    // Add always leaves a state for the index; its partial is null while zero-amplitude rows are
    // held back.
    Add(index, row);
    auto added = states_.find(index);
    if (added == states_.end()) return nullptr;
    if (frameNumber >= 0) added->second.lastFrame = frameNumber;
    return added->second.partial;
  }

  // A first row of zero amplitude is only remembered in last, with no partial, when zeros are
  // excluded.
  void Add(int index, const float* row) {
    auto it = states_.find(index);
    if (it == states_.end()) {
      par_stat& state = states_[index];
      if (s_.excludeZeroAmplitudes && row[2] == 0.0f) {
        state.zeroSpan = true;
        std::memcpy(state.last, row, sizeof(state.last));
        return;
      }
      state.partial = NewPartial();
      Append(state, row);
      return;
    }
    par_stat& state = it->second;
    // With neither zero rule on, every row extends the partial.
    if (!s_.excludeZeroAmplitudes && !s_.breakExtendedZeroSpans) return Append(state, row);
    // After a sounding row any row is appended, so a partial keeps the zero row that ends it.
    if (state.last[2] != 0.0f) return Append(state, row);
    // Further zero rows replace the held one rather than being appended.
    if (row[2] == 0.0f && s_.excludeZeroAmplitudes) {
      state.zeroSpan = true;
      std::memcpy(state.last, row, sizeof(state.last));
      return;
    }
    // The first sounding row after held zeros opens a new partial that begins with the last held
    // row.
    if (state.zeroSpan) return StartNew(state, row);
    // After an appended zero row, a jump breaks the partial. With rows at 1.00 and 1.01 s (dt
    // 0.01), a row at 1.10 s is 0.09 past, more than 8 * dt, and starts anew; equal last
    // frequencies make df 0, so any frequency change breaks.
    if (s_.breakExtendedZeroSpans && state.partial && state.partial->count > 1) {
      const float* a = state.partial->Elem(state.partial->count - 2);
      const float* b = state.partial->Elem(state.partial->count - 1);
      const float dt = b[0] - a[0];
      const float df = std::fabs(b[1] - a[1]);
      if (dt > 0 && (row[0] - b[0] > 8 * dt || std::fabs(row[1] - b[1]) > 16 * df))
        return StartNew(state, row);
    }
    Append(state, row);
  }

  ZT_Par* NewPartial() {
    auto* partial = new ZT_Par(width_, 0);
    set_.AppendElem(partial);
    return partial;
  }

  // last is updated even with no partial. Callers pass arrays of kSdifMaxValuesPerPoint floats;
  // AppendElem takes the partial's dataTypeCount of them.
  void Append(par_stat& state, const float* row) {
    std::memcpy(state.last, row, sizeof(state.last));
    if (!state.partial) return;
    float values[kSdifMaxValuesPerPoint];
    std::memcpy(values, row, sizeof(values));
    ZT_Par* partial = state.partial;
    if (s_.excludeZeroAmplitudes && s_.normalizeZeroPointFrequency && values[2] == 0.0f &&
        partial->count > 0) {
      const float previous = partial->Elem(partial->count - 1)[1];
      if (values[1] == 0.0f || std::fabs(values[1] - previous) > kNormalizeFrequencyLimit)
        values[1] = previous;
    }
    partial->AppendElem(values, partial->dataTypeCount);
  }

  // The held zero row is prepended so the new partial fades in from silence. If its frequency is 0
  // or over 1000 Hz from the row's, it takes the row's frequency. Values past the fifth are 0.
  void StartNew(par_stat& state, const float* row) {
    state.partial = NewPartial();
    state.zeroSpan = false;
    if (s_.normalizeZeroPointFrequency &&
        (state.last[1] == 0.0f || std::fabs(state.last[1] - row[1]) > kNormalizeFrequencyLimit))
      state.last[1] = row[1];
    float held[kSdifMaxValuesPerPoint] = {0};
    std::memcpy(held, state.last, sizeof(state.last));
    Append(state, held);
    Append(state, row);
  }

  const ZTSdifReaderSettings& s_;
  int width_;
  ZTSdifStates& states_;
  ZT_ParSet& set_;
};

// Column 0 as a partial index; false for values no int holds.
bool RowIndex(float value, int& index) {
  // The negated test also rejects NaN; the cast truncates toward zero, so 3.7 gives index 3.
  if (!(value > static_cast<float>(INT_MIN) && value < static_cast<float>(INT_MAX))) return false;
  index = static_cast<int>(value);
  return true;
}

} // namespace

void SDIFHandle1TRCFrame(const ZTSdifReaderSettings& settings, SDIFmemFrame frame, SDIFmemMatrix matrix,
                         const char* matrixType, int& valuesPerPoint, const ZTSdifTypeDictionary& types,
                         std::vector<colMap>& columns, ZTSdifStates& states, ZT_ParSet& set,
                         long frameNumber) {
  const SDIF_MatrixHeader& header = matrix->header;
  const bool harmonicTrack = SDIF_Char4Eq(matrixType, "1HRM");
  if (!CheckTrackMatrix(header, matrixType)) return;
  const int columnCount = header.columnCount;
  // 0 means undecided. The first matrix that decides fixes the width and mappings for the whole
  // read.
  if (valuesPerPoint == 0) {
    if (!DecideColumns(columnCount, matrixType, types, valuesPerPoint, columns)) return;
    // A declared width can only narrow the decided one, never below 3.
    if (settings.declaredValuesPerPoint >= 3 && settings.declaredValuesPerPoint < valuesPerPoint)
      valuesPerPoint = settings.declaredValuesPerPoint;
  }

  const double frameTime = frame->header.time;
  MatrixRows rows(matrix);
  TrackRowSink sink(settings, valuesPerPoint, states, set);
  std::unordered_set<int> seen;
  for (int r = 0; r < header.rowCount; ++r) {
    const float* in = rows.Row(r);
    int index;
    if (!RowIndex(in[0], index)) continue;
    float row[kSdifMaxValuesPerPoint] = {0};
    row[1] = in[1];
    // A two-column matrix gives amplitude 1 and phase 0.
    row[2] = columnCount > 2 ? in[2] : 1.0f;
    row[3] = columnCount > 3 ? in[3] : 0.0f;
    double offset = 0.0;
    bool skip = false;
    // A harmonic track's index is the harmonic number.
    int harmonic = harmonicTrack ? index : 0;
    for (const colMap& m : columns) {
      if (m.column >= columnCount) continue; // a later frame with fewer columns
      const float v = in[m.column];
      if (m.target >= 0 && m.target < kSdifMaxValuesPerPoint)
        row[m.target] = v;
      else if (m.target == -2)
        offset = v;
      else if (m.target == -3)
        skip = v != 0.0f;
      else if (m.target == kSdifHarmonicTarget)
        harmonic = v >= 1.0f && v <= static_cast<float>(kMaxHarmonicNumber) ? static_cast<int>(v) : 0;
    }
    // The offset is added in double precision and only then rounded to float.
    const double time = settings.ignoreFrameTimeOffsets ? frameTime : frameTime + offset;
    row[0] = static_cast<float>(time);
    // Rows flagged by a -3 column, and rows with no finite time, are dropped without a state
    // change.
    if (skip || !std::isfinite(row[0])) continue;
    // A duplicate is only logged; the row is still added.
    if (settings.checkForDuplicateIndices && !seen.insert(index).second)
      wxLogError("Duplicate index in frame time %f, index %d", frameTime, index);
    sink.Add(index, row, harmonic, harmonicTrack ? frameNumber : -1);
  }
}

// Each row after row 0 is a bin, and bin i feeds partial i-1 of width 4, created as needed.
void SDIFHandle1STFFrame(SDIFmemFrame frame, SDIFmemMatrix matrix, const char* matrixType,
                         int& valuesPerPoint, ZT_ParSet& set) {
  const SDIF_MatrixHeader& header = matrix->header;
  if (!CheckTrackMatrix(header, matrixType)) return;
  if (valuesPerPoint == 0) valuesPerPoint = 4;
  if (header.rowCount < 2) return;
  const float frameTime = static_cast<float>(frame->header.time);
  if (!std::isfinite(frameTime)) return;
  // Spacing assumes 44100 Hz: 513 rows give 44100 / 1024, about 43.07 Hz per bin.
  const double spacing = 44100.0 / ((header.rowCount - 1) * 2.0);
  MatrixRows rows(matrix);
  for (int i = 1; i < header.rowCount; ++i) {
    const float* in = rows.Row(i);
    const float re = in[0], im = in[1];
    float row[kSdifMaxValuesPerPoint] = {0};
    row[0] = frameTime;
    row[1] = static_cast<float>(i * spacing);
    row[2] = std::sqrt(re * re + im * im);
    row[3] = std::atan2(im, re);
    while (set.count < i) set.AppendElem(new ZT_Par(4, 0));
    ZT_Par* partial = set.Partial(i - 1);
    if (partial->count > 1) {
      const float last = partial->Elem(partial->count - 1)[0];
      const float d = last - partial->Elem(partial->count - 2)[0];
      // A time more than 8 steps past the last, or earlier than it, is replaced by last + step:
      // after 0.00 and 0.01, a frame at 0.5 becomes 0.02.
      if (d > 0 && (row[0] > last + 8 * d || row[0] < last)) row[0] = last + d;
    }
    // The previous row's frequency is corrected by the unwrapped phase advance per second in
    // turns. A quarter turn (pi/2) over dt 0.01 adds 25 Hz.
    if (partial->count > 0) {
      float* previous = partial->Elem(partial->count - 1);
      float advance = row[3] - previous[3];
      if (advance > static_cast<float>(M_PI))
        advance -= static_cast<float>(2 * M_PI);
      else if (advance < static_cast<float>(-M_PI))
        advance += static_cast<float>(2 * M_PI);
      const float dt = row[0] - previous[0];
      // Frames at one time give no rate; the earlier estimate stays.
      if (dt > 0) previous[1] += advance / dt / static_cast<float>(2 * M_PI);
    }
    partial->AppendElem(row, partial->dataTypeCount);
  }
}
