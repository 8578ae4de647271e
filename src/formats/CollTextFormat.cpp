// The coll format: per line "index, freq amp freq amp ... ;", pair k of a
// line going to partial k; line times step by 0.02 s.

#include "formats/TextFileIO.h"
#include "formats/TextFormats.h"
#include "formats/TokenReader.h"
#include "host/Progress.h"

#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// On reading, line index n stands at n * 0.02 s; the writer prints each breakpoint number as the
// line index.
constexpr double kLineStep = 0.02; // seconds per coll index
// Each written line holds at most this many pairs; any rows beyond them after the frequency sort
// are left out.
constexpr int kMaxPairs = 80;

// A token that begins with a number, read as one.
bool Number(const std::string& token, float& value) {
  const char* start = token.c_str();
  // Only a leading digit, sign or point qualifies. strtod then reads as much as it can, so "12abc"
  // gives 12, while "+x" fails because nothing was consumed.
  if (!std::strchr("0123456789+-.", start[0]) || start[0] == 0) return false;
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  if (end == start) return false;
  value = static_cast<float>(v);
  return true;
}

// One partial's breakpoint in a written line: index is the partial number, and values holds its
// first six floats, padded with zeros. values[1] is the frequency and values[2] the amplitude.
struct framePoint {
  int index;
  float values[6];
};

bool pfreqcomp(const framePoint& a, const framePoint& b) { return a.values[1] < b.values[1]; }

bool WriteColl(FILE* file, void* context) {
  return WriteCollTextStream(file, *static_cast<ZT_ParSet*>(context));
}

} // namespace

// Accepts only a stream whose first byte is '0' or a space, then rewinds it. Non-numeric tokens
// after a line's index are skipped without changing the frequency/amplitude alternation.
bool ReadCollTextStream(FILE* file, ZT_ParSet& set) {
  const int first = std::fgetc(file);
  if (first != '0' && first != ' ') return false;
  if (std::fseek(file, 0, SEEK_SET) != 0)
    wxLogError("ReadCollTextFormat: fseek error %s", std::strerror(errno));

  ZTTokenReader reader(file, ",;");
  std::string token;
  bool unusedLineEnd = false;
  int endChar = 0;
  bool inLine = false; // the index of the current line has been read
  bool expectFrequency = true;
  int pair = 0;
  double time = 0.0, previous = 0.0;
  float frequency = 0;
  while (reader.Next(token, "", unusedLineEnd, endChar)) {
    if (!inLine) {
      const long n = std::strtol(token.c_str(), nullptr, 10);
      time = n * kLineStep;
      // Times must rise once an earlier line had a nonzero time. For indices 5 then 5, the first
      // line gets 0.1 and the second 0.12, one step past the first.
      if (previous != 0.0 && !(time > previous)) time = previous + kLineStep;
      previous = time;
      if (!SetReadProgress(time, 60)) return false;
      pair = 0;
      expectFrequency = true;
      inLine = true;
    } else {
      float value;
      if (Number(token, value)) {
        if (expectFrequency) {
          frequency = value;
        } else {
          while (set.count <= pair) set.AppendElem(new ZT_Par(3, 0));
          const float point[3] = {static_cast<float>(time), frequency, value};
          set.Partial(pair)->AppendElem(point, 3);
          ++pair;
        }
        expectFrequency = !expectFrequency;
      }
    }
    // The separator right after a token; a semicolon after separators is
    // found by the scan below.
    int c = endChar;
    // Whitespace and commas are consumed, so a ';' set apart from the last value by spaces still
    // closes the line. Any other character is pushed back for the next token.
    while (c != EOF && c != ';' && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','))
      c = std::fgetc(file);
    if (c == ';')
      inLine = false;
    else if (c != EOF)
      std::ungetc(c, file);
  }
  return true;
}

bool WriteCollTextStream(FILE* file, ZT_ParSet& set) {
  // Partial 0's breakpoint count sets the number of lines. Line i gathers breakpoint i of every
  // partial that has one and sorts them by rising frequency.
  if (set.count < 1 || set.Partial(0)->count < 1) return true;
  const int points = set.Partial(0)->count;
  std::vector<framePoint> rows;
  for (int i = 0; i < points; ++i) {
    if (!SetReadProgress(i, points)) return false;
    rows.clear();
    for (int p = 0; p < set.count; ++p) {
      const ZT_Par* partial = set.Partial(p);
      if (partial->count <= i) continue;
      framePoint row{p, {0, 0, 0, 0, 0, 0}};
      const float* bp = partial->Elem(i);
      std::copy(bp, bp + std::min(6, partial->dataTypeCount), row.values);
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), pfreqcomp);
    std::fprintf(file, "%d,", i);
    const std::size_t n = std::min<std::size_t>(rows.size(), kMaxPairs);
    for (std::size_t r = 0; r < n; ++r) std::fprintf(file, " %.2f %f", rows[r].values[1], rows[r].values[2]);
    std::fputs(" ;\n", file);
    if (std::ferror(file)) return false;
  }
  return !std::ferror(file);
}

bool ReadCollTextFormat(const char* path, ZT_ParSet& set) {
  return ReadTextFile("ReadCollTextFormat", path, [&](FILE* f) { return ReadCollTextStream(f, set); });
}

bool WriteCollTextFormat(const char* path, ZT_ParSet& set) {
  return WriteTextFile("WriteCollTextFormat", path, WriteColl, &set);
}
