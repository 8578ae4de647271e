// The OM text format: "omTr", then one line per frame: the frame time and
// groups of frequency, amplitude, an unused value and the partial index.

#include "formats/TextFileIO.h"
#include "formats/TextFormats.h"
#include "formats/TokenReader.h"
#include "host/Progress.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

bool ReadOMTextStream(FILE* file, ZT_ParSet& set) {
  char magic[4];
  if (std::fread(magic, 1, 4, file) != 4 || std::memcmp(magic, "omTr", 4) != 0) return false;

  std::map<int, ZT_Par*> partials;
  ZTTokenReader reader(file, "");
  std::string token;
  bool lineEnd = false;
  int endChar = 0;
  bool lineOpen = false; // a token came since the last line end
  float time = 0, frequency = 0, amplitude = 0;
  int field = 0; // 0 time, then 1..4 within a group
  while (reader.Next(token, "\r\n", lineEnd, endChar)) {
    if (lineEnd && lineOpen) {
      lineOpen = false;
      field = 0;
    }
    if (field == 0) {
      time = static_cast<float>(std::strtod(token.c_str(), nullptr));
      if (!SetReadProgress(time, 30)) return false;
      field = 1;
    } else {
      switch (field) {
      case 1:
        frequency = static_cast<float>(std::strtod(token.c_str(), nullptr));
        break;
      case 2:
        amplitude = static_cast<float>(std::strtod(token.c_str(), nullptr));
        break;
      case 3:
        break;
      case 4: {
        const int index = static_cast<int>(std::strtol(token.c_str(), nullptr, 10));
        ZT_Par*& partial = partials[index];
        if (!partial) {
          partial = new ZT_Par(3, 0);
          set.AppendElem(partial);
        }
        const float point[3] = {time, frequency, amplitude};
        partial->AppendElem(point, 3);
        break;
      }
      }
      field = field == 4 ? 1 : field + 1;
    }
    lineOpen = true;
    if (endChar == '\r' || endChar == '\n') {
      lineOpen = false;
      field = 0;
    }
  }
  return true;
}

bool ReadOMTextFormat(const char* path, ZT_ParSet& set) {
  return ReadTextFile("ReadOMTextFormat", path, [&](FILE* f) { return ReadOMTextStream(f, set); });
}
