// "par-text-frame-format": a header, then per frame a line "time count"
// followed by count rows of index, frequency and amplitude.

#include "formats/TextFileIO.h"
#include "formats/TextFormats.h"
#include "host/Preferences.h"
#include "host/Progress.h"

#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char kHeader[] = "par-text-frame-format";

// Time is not a column: each row takes its frame line's time, and a "time" column, like any
// unknown name, is skipped as one word.
int FrameColumnCode(const std::string& name) {
  if (name == "index") return -1;
  if (name == "frequency") return 1;
  if (name == "amplitude") return 2;
  if (name == "phase") return 3;
  if (name == "noise") return 4;
  return -2;
}


// One output row: the partial's index and up to six interpolated values, of which values[1]
// (frequency) and values[2] (amplitude) are written.
struct framePoint {
  int index;
  float values[6];
};

// Sorts rows by ascending frequency.
bool pfreqcomp(const framePoint& a, const framePoint& b) { return a.values[1] < b.values[1]; }

bool WriteFrames(FILE* file, void* context) {
  return WriteTextFrameStream(file, *static_cast<ZT_ParSet*>(context));
}

// Index, frequency and amplitude must all be named.
const ZTTextHeaderRules kHeaderRules = {
    kHeader,
    "frame-data",
    "frame-count",
    FrameColumnCode,
    {-1, 1, 2},
    "ReadTextFrameFormat: point spec must have at least index, freqency and amplitude",
    "ReadTextFrameFormat: frame count parse error",
    [](FILE*) { wxLogError("ReadTextFrameFormat: fgets error: %s", std::strerror(errno)); },
};

} // namespace

bool ReadTextFrameStream(FILE* file, ZT_ParSet& set) {
  return ReadTextFrameStreamNotingDamage(file, set, nullptr);
}

bool ReadTextFrameStreamNotingDamage(FILE* file, ZT_ParSet& set, ZTReadDamage* damage) {
  ZTTextHeader header;
  if (!ReadTextHeader(file, kHeaderRules, header)) return false;
  const std::vector<int>& codes = header.codes;
  const long total = header.total;

  // Keyed by the index column, so rows with the same index in later frames extend one partial.
  std::map<int, ZT_Par*> partials;
  long frames = 0;
  float previous = 0;
  for (;;) {
    float time = 0;
    int count = 0;
    // Where the frame's line starts, for a damage report.
    int c;
    // Skips leading whitespace so frameStart is the offset of the frame line's first character.
    while ((c = std::fgetc(file)) != EOF && std::isspace(c)) {
    }
    if (c != EOF) std::ungetc(c, file);
    const long frameStart = std::ftell(file);
    const int got = std::fscanf(file, "%f %d", &time, &count);
    // Reaching the end of input here ends the read with success.
    if (got == EOF) break;
    if (got != 2) {
      wxLogError("ReadTextFrameFormat: frame time/count fscanf error");
      return false;
    }
    // Equal times pass; only a strictly earlier time stops, keeping all earlier frames and
    // returning true.
    if (frames > 0 && time < previous) {
      wxLogError("ReadTextFrameFormat: frame time is less than previous time, out of order frames!");
      if (damage) {
        damage->Note(frameStart);
        damage->stopped = true;
        damage->framesKept = static_cast<int>(std::min<long>(frames, INT_MAX));
      }
      break;
    }
    previous = time;
    // total is the header's frame count, 100 when none is given, so frames may outnumber it.
    if (!SetReadProgress(static_cast<double>(frames), static_cast<double>(total))) return false;
    ++frames;
    // A count of zero or less reads no rows.
    for (int i = 0; i < count; ++i) {
      // point[0] keeps the frame time, since no frame column has code 0.
      float point[3] = {time, 0, 0};
      int index = 0;
      for (int code : codes) {
        if (!ReadPointColumn(file, code, point, index)) {
          wxLogError("ReadTextFrameFormat: point index/freq/amp fscanf error");
          return false;
        }
      }
      ZT_Par*& partial = partials[index];
      if (!partial) {
        partial = new ZT_Par(3, 0);
        set.AppendElem(partial);
      }
      partial->AppendElem(point, 3);
    }
  }
  SetReadProgress(static_cast<double>(total), static_cast<double>(total));
  return true;
}

bool WriteTextFrameStream(FILE* file, ZT_ParSet& set) {
  // Default interval; the preference may replace it, and a negative one is made positive.
  double interval = 0.01;
  ReadPref("export_frame_resampling_interval", &interval);
  interval = std::fabs(interval);
  if (interval == 0.0) interval = 0.01;
  const double start = set.startTime, end = set.endTime;
  // Example: start 0, end 1, interval 0.25 give quotient 4 and five frames at 0, 0.25, 0.5, 0.75
  // and 1.
  double quotient = (end - start) / interval;
  if (!(quotient >= 0.0)) quotient = 0.0; // also NaN
  quotient = std::min(quotient, 4294967295.0);
  const unsigned frames = static_cast<unsigned>(quotient) + 1u;

  std::fprintf(file, "par-text-frame-format\npoint-type index frequency amplitude\npartials-count %d\n",
               set.count);
  std::fprintf(file, "frame-count %d\nframe-data\n", static_cast<int>(frames));
  int widest = 0;
  // The buffer must hold every value of the widest partial for InterpAllValues, and at least six
  // for the copy into framePoint.
  for (int p = 0; p < set.count; ++p) widest = std::max(widest, set.Partial(p)->dataTypeCount);
  std::vector<float> values(static_cast<std::size_t>(std::max(widest, 6)));
  std::vector<framePoint> rows;
  for (unsigned k = 0; k < frames; ++k) {
    if (!SetReadProgress(k, frames)) return false;
    const double t = start + k * interval;
    // Each timeIndex bin lists the partials present in that time slot; a time whose bin lies
    // outside the index ends writing at that frame.
    const double bin = std::floor(t * set.slotsPerSecond);
    if (!(bin >= 0) || bin >= static_cast<double>(set.timeIndex.size())) break;
    rows.clear();
    for (int p : set.timeIndex[static_cast<std::size_t>(bin)]) {
      if (p < 0 || p >= set.count) continue;
      bool interpolated = false;
      // A partial that cannot be interpolated at t is left out of this frame.
      if (!set.Partial(p)->InterpAllValues(static_cast<float>(t), values.data(), interpolated)) continue;
      framePoint row{p, {0, 0, 0, 0, 0, 0}};
      std::copy(values.begin(), values.begin() + std::min(6, set.Partial(p)->dataTypeCount), row.values);
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), pfreqcomp);
    // Rows follow the time and count on the same line; the reader uses fscanf, so line breaks
    // there do not matter.
    std::fprintf(file, "%f %u", t, static_cast<unsigned>(rows.size()));
    for (const framePoint& row : rows)
      std::fprintf(file, " %d %f %f", row.index, row.values[1], row.values[2]);
    std::fputc('\n', file);
    // A write error stops at once with false, and WriteTextFile then does not commit the target.
    if (std::ferror(file)) return false;
  }
  SetReadProgress(frames, frames);
  return !std::ferror(file);
}

bool ReadTextFrameFormat(const char* path, ZT_ParSet& set, ZTReadDamage* damage) {
  return ReadTextFile("ReadTextFrameFormat", path,
                      [&](FILE* f) { return ReadTextFrameStreamNotingDamage(f, set, damage); });
}

bool WriteTextFrameFormat(const char* path, ZT_ParSet& set) {
  return WriteTextFile("WriteTextFrameFormat", path, WriteFrames, &set);
}
