// "par-text-partials-format": a header, then per partial a line
// "index count start end" and a line of its breakpoints.

#include "formats/TextFileIO.h"
#include "formats/TextFormats.h"
#include "host/Progress.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kHeader[] = "par-text-partials-format";

// Column codes: 0 time, 1 frequency, 2 amplitude, 3 phase, 4 noise (read
// and dropped), -1 index, -2 one token skipped.
int PartialsColumnCode(const std::string& name) {
  if (name == "time") return 0;
  if (name == "frequency") return 1;
  if (name == "amplitude") return 2;
  if (name == "phase") return 3;
  if (name == "noise") return 4;
  return -2;
}


bool WritePartials(FILE* file, void* context) {
  return WriteTextPartialsStream(file, *static_cast<ZT_ParSet*>(context));
}

// Time, frequency and amplitude must all be named; index columns are read and dropped.
const ZTTextHeaderRules kHeaderRules = {
    kHeader,
    "partials-data",
    "partials-count",
    PartialsColumnCode,
    {0, 1, 2},
    "ReadTextPartialsFormat: point spec must have at least index, freqency and amplitude",
    "ReadTextPartialsFormat: partials count parse error",
    [](FILE* file) { wxLogError("fgets error %d, %s", std::ferror(file), std::strerror(errno)); },
};

} // namespace

bool ReadTextPartialsStream(FILE* file, ZT_ParSet& set) {
  ZTTextHeader header;
  if (!ReadTextHeader(file, kHeaderRules, header)) return false;
  const std::vector<int>& codes = header.codes;
  const long total = header.total;

  // Every breakpoint takes at least two characters per value in the file.
  const long minBytesPerPoint = 2 * static_cast<long>(codes.size());
  // Counts partial records for progress.
  long partials = 0;
  for (;;) {
    int index = 0, count = 0;
    float start = 0, end = 0;
    // Per partial: index, breakpoint count, start and end time; the index does not place the
    // partial, which is appended in file order.
    const int got = std::fscanf(file, "%d %d %f %f", &index, &count, &start, &end);
    if (got == EOF) break;
    if (got != 4) {
      wxLogError("ReadTextPartialsFormat: partial index/count fscanf error");
      return false;
    }
    if (!SetReadProgress(static_cast<double>(partials), static_cast<double>(total))) return false;
    ++partials;
    // Caps the preallocation by the bytes left, so a huge count in a short file reserves little:
    // three columns give 6 bytes per point, so 600 bytes left allow 100. The required columns keep
    // the divisor at least 6, and a negative count gives 0.
    const long room = std::max(0L, std::min<long>(count, TextBytesLeft(file) / minBytesPerPoint));
    // Each record line makes a new partial, even one with no breakpoints.
    auto* partial = new ZT_Par(3, static_cast<int>(room));
    set.AppendElem(partial);
    for (int i = 0; i < count; ++i) {
      float point[3] = {0, 0, 0};
      int unusedIndex = 0;
      for (int code : codes) {
        if (!ReadPointColumn(file, code, point, unusedIndex)) {
          wxLogError("ReadTextPartialsFormat: point time/freq/amp fscanf error");
          return false;
        }
      }
      partial->AppendElem(point, 3);
    }
  }
  SetReadProgress(static_cast<double>(total), static_cast<double>(total));
  return true;
}

bool WriteTextPartialsStream(FILE* file, ZT_ParSet& set) {
  std::fprintf(
      file,
      "par-text-partials-format\npoint-type time frequency amplitude\npartials-count %d\npartials-data\n",
      set.count);
  for (int i = 0; i < set.count; ++i) {
    if (!SetReadProgress(i, set.count)) return false;
    const ZT_Par* partial = set.Partial(i);
    // Partials with no breakpoints or fewer than three values are not written, but their position
    // still counts, so the written indices can have gaps.
    if (partial->count < 1 || partial->dataTypeCount < 3) continue;
    // Start and end are the first and last breakpoint times.
    std::fprintf(file, "%d %d %f %f\n", i, partial->count, partial->Elem(0)[0],
                 partial->Elem(partial->count - 1)[0]);
    for (int j = 0; j < partial->count; ++j) {
      const float* bp = partial->Elem(j);
      // Breakpoints go space-separated on one line as time, frequency and amplitude.
      std::fprintf(file, j == 0 ? "%f %f %f" : " %f %f %f", bp[0], bp[1], bp[2]);
    }
    std::fputc('\n', file);
    if (std::ferror(file)) return false;
  }
  SetReadProgress(set.count, set.count);
  return !std::ferror(file);
}

bool ReadTextPartialsFormat(const char* path, ZT_ParSet& set) {
  return ReadTextFile("ReadTextPartialsFormat", path,
                      [&](FILE* f) { return ReadTextPartialsStream(f, set); });
}

bool WriteTextPartialsFormat(const char* path, ZT_ParSet& set) {
  return WriteTextFile("WriteTextPartialsFormat", path, WritePartials, &set);
}
