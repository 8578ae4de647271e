#pragma once
// The per-frame handlers of the SDIF partial reader, shared by the frame
// loop (SdifRead.cpp) and the tests. One read owns one ZTSdifReadState.

#include "formats/sdif/SdifMemFrame.h"
#include "model/PartialSet.h"
#include "model/PropertyMap.h"

#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// The five reader settings, loaded from the preferences at each read.
struct ZTSdifReaderSettings {
  bool excludeZeroAmplitudes = true;
  bool breakExtendedZeroSpans = true;
  bool checkForDuplicateIndices = false;
  bool normalizeZeroPointFrequency = true;
  bool ignoreFrameTimeOffsets = false;
  // Not a preference: the values per breakpoint a file of this program
  // declared (0: as its columns decide).
  int declaredValuesPerPoint = 0;
  void Load();
  // A file this program wrote in its document layout is read as written:
  // no zero-amplitude rule splits or changes its rows, and its offsets count.
  void ReadAsWritten();
};

// Where matrix column `column` goes (targets as in gColumnNames).
struct colMap {
  int column;
  int target;
};

// Rows of one partial index during a read.
struct par_stat {
  ZT_Par* partial = nullptr;
  float last[5] = {0, 0, 0, 0, 0}; // time, frequency, amplitude, phase, fifth value
  bool zeroSpan = false;
  long lastFrame = -1; // handled frame of the last row (1HRM files of this program only)
};

using ZTSdifTypeDictionary = std::map<std::string, std::list<std::string>>;
using ZTSdifStates = std::unordered_map<int, par_stat>;

// Widest breakpoint row a read creates; extra declared columns beyond it
// are ignored.
constexpr int kSdifMaxValuesPerPoint = 16;

void SDIFHandle1TRCFrame(const ZTSdifReaderSettings& settings, SDIFmemFrame frame, SDIFmemMatrix matrix,
                         const char* matrixType, int& valuesPerPoint, const ZTSdifTypeDictionary& types,
                         std::vector<colMap>& columns, ZTSdifStates& states, ZT_ParSet& set,
                         long frameNumber = -1);
void SDIFHandle1STFFrame(SDIFmemFrame frame, SDIFmemMatrix matrix, const char* matrixType,
                         int& valuesPerPoint, ZT_ParSet& set);
void Parse1NVTFrame(SDIFmemFrame frame, ZTPropertyMap& info);
void Parse1TYPFrame(SDIFmemFrame frame, ZTSdifTypeDictionary& types);
