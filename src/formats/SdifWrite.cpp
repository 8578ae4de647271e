// Writing partial sets as SDIF: the document layout, the RBEP export and
// the two 1TRC exports.

#include "formats/NTempFile.h"
#include "formats/SdifPartials.h"
#include "formats/sdif/SdifStream.h"
#include "host/Preferences.h"
#include "host/Progress.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

struct file_point {
  float index; // the partial's position in the set
  float time;
  float frequency;
  float amplitude;
  float phase;
  float noise;
};

bool ptimecomp(const file_point& a, const file_point& b) {
  if (a.time != b.time) return a.time < b.time;
  return a.index < b.index;
}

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
// before.
class SlotWalker {
public:
  explicit SlotWalker(ZT_ParSet& set) : set_(set) {}
  std::vector<std::pair<int, int>>& Enter(int slot) {
    std::vector<int> listed = set_.timeIndex[static_cast<std::size_t>(slot)];
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    std::unordered_map<int, int> carried;
    for (const auto& entry : current_) carried[entry.first] = entry.second;
    current_.clear();
    for (int p : listed) {
      if (p < 0 || p >= set_.count) continue;
      auto it = carried.find(p);
      current_.emplace_back(p, it == carried.end() ? 0 : it->second);
    }
    return current_;
  }

private:
  ZT_ParSet& set_;
  std::vector<std::pair<int, int>> current_;
};

int SlotCount(const ZT_ParSet& set) { return static_cast<int>(set.timeIndex.size()); }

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
  const bool bandwidth = set.count > 0 && set.Partial(0)->dataTypeCount > 4;
  return WriteTextFrame(file, "1TYP", -1,
                        bandwidth ? "{ 1MTD 1TRC { time_offset, bandwidth } }"
                                  : "{ 1MTD 1TRC { time_offset } }");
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
  const int columns = rbep || width >= 5 ? 6 : 5;

  SDIF_FrameHeader frameHeader;
  SDIF_MatrixHeader matrixHeader;
  SDIF_Copy4Bytes(frameHeader.frameType, matrixType);
  SDIF_Copy4Bytes(matrixHeader.matrixType, matrixType);
  frameHeader.streamID = 0;
  matrixHeader.matrixDataType = SDIF_FLOAT32;
  matrixHeader.columnCount = columns;

  std::vector<file_point> points;
  points.reserve(8192);
  std::vector<float> frame;
  std::vector<int> inFrame(static_cast<std::size_t>(set.count), 0); // frame number + 1 that holds the partial
  int frameNumber = 1;
  double frameTime = 0.0;
  float latest = 0.0f;
  bool started = false;
  SlotWalker walker(set);
  const int slots = SlotCount(set);
  const double slotSpan = 1.0 / set.slotsPerSecond;

  for (int j = 0; j < slots; ++j) {
    if (!SetReadProgress(j, slots)) return false;
    const float slotEnd = static_cast<float>(j * slotSpan + slotSpan);
    points.clear();
    for (auto& entry : walker.Enter(j)) {
      const ZT_Par* partial = set.Partial(entry.first);
      const int w = partial->dataTypeCount;
      for (; entry.second < partial->count; ++entry.second) {
        const float* bp = partial->Elem(entry.second);
        if (!(bp[0] < slotEnd)) break;
        points.push_back({static_cast<float>(entry.first), bp[0], bp[1], bp[2], w >= 4 ? bp[3] : 0.0f,
                          w >= 5 ? bp[4] : 0.0f});
      }
    }
    std::sort(points.begin(), points.end(), ptimecomp);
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
        holder = frameNumber;
        const float offset = static_cast<float>(p.time - frameTime);
        frame.insert(frame.end(), {p.index, p.frequency, p.amplitude, p.phase});
        if (rbep)
          frame.insert(frame.end(), {p.noise, offset});
        else if (columns == 6)
          frame.insert(frame.end(), {offset, p.noise});
        else
          frame.push_back(offset);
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
  return true;
}

bool WriteExact1TRCData(FILE* file, ZT_ParSet& set, bool interpolate, bool resample) {
  if (set.count < 1 || set.Partial(0)->dataTypeCount <= 2) return false;
  const bool phase = set.Partial(0)->dataTypeCount >= 4;
  double interval = 0.01;
  ReadPref("export_frame_resampling_interval", &interval);
  interval = std::fabs(interval);
  if (interval == 0.0) interval = 0.01;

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
  const double slotSpan = 1.0 / set.slotsPerSecond;
  long k = 0;
  for (int j = 0; j < slots; ++j) {
    if (!SetReadProgress(j, slots)) return false;
    const double slotEnd = j * slotSpan + slotSpan;
    auto& listed = walker.Enter(j);
    for (;;) {
      double t;
      if (resample) {
        t = set.startTime + k * interval;
        if (!(t < slotEnd)) break;
        ++k;
      } else {
        bool found = false;
        t = 0.0;
        for (const auto& entry : listed) {
          const ZT_Par* partial = set.Partial(entry.first);
          if (entry.second >= partial->count) continue;
          const float time = partial->Elem(entry.second)[0];
          if (time < slotEnd && (!found || time < t)) {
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
            take = true;
          }
        }
        if (!take && (resample || interpolate))
          take = partial->InterpAllValues(static_cast<float>(t), values.data(), interpolated);
        if (!take) continue;
        rows.insert(rows.end(), {static_cast<float>(entry.first), values[1], values[2],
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
  return true;
}

bool WriteSDIFStream(FILE* file, ZT_ParSet& set, const ZTPropertyMap& info, int mode) {
  if (SDIFresult r = SDIF_BeginWrite(file)) {
    wxLogError("SDIF_BeginWrite failed: %s", SDIF_GetErrorString(r));
    return false;
  }
  if (!Write1NVTData(file, info)) return false;
  if (mode == kSdifWriteRBEP) return WriteTimeOffsetFrameData(file, set, "RBEP");
  if (mode <= kSdifWriteDocument)
    return Write1TYPData(file, set) && WriteTimeOffsetFrameData(file, set, "1TRC");
  if (mode == kSdifWrite1TRCResampled) return WriteExact1TRCData(file, set, true, true);
  if (mode == kSdifWrite1TRCExact) return WriteExact1TRCData(file, set, true, false);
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
