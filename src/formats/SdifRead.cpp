// The SDIF reader's frame loop: chooses the frames to handle, reads the
// text frames, and passes track and spectrum matrices to their handlers.

#include "formats/SdifPartials.h"
#include "formats/SdifReadFrames.h"
#include "formats/sdif/SdifMemFrame.h"
#include "host/HostServices.h"
#include "host/Preferences.h"
#include "host/Progress.h"

#include <wx/log.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

std::map<std::string, int> gColumnNames;

namespace {

constexpr double kPurgeAge = 10.0; // seconds without a row before an index's state is dropped

const char* const kCandidateTypes[] = {"1TRC", "1HRM", "RBEP", "1STF", "1GB0"};

// The matrix type a "sdif_requested_matrixtype" index names; null for
// automatic. The preference list spells the last type with a letter O;
// files spell it with a zero.
const char* RequestedType(long index) {
  if (index < 1 || index >= static_cast<long>(gPrefSDIFMatrixTypes.size()) || index > 5) return nullptr;
  return kCandidateTypes[index - 1];
}

bool IsSpectrumType(const char* type) { return SDIF_Char4Eq(type, "1STF") || SDIF_Char4Eq(type, "1GB0"); }

std::string TypeText(const char* type) {
  std::string s(type, 4);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  return s;
}

// Passes over the matrices of a frame whose header was just read.
SDIFresult SkipFrame(const SDIF_FrameHeader& header, FILE* file) {
  for (std::int32_t m = 0; m < header.matrixCount; ++m) {
    SDIF_MatrixHeader matrix;
    if (SDIFresult r = SDIF_ReadMatrixHeader(&matrix, file)) return r;
    const int size = SDIF_GetMatrixDataSize(&matrix);
    if (size < 0) return ESDIF_BAD_MATRIX_HEADER;
    if (SDIFresult r = SkipBytes(file, size)) return r;
  }
  return ESDIF_SUCCESS;
}

SDIFmemMatrix FindMatrix(SDIFmemFrame frame, const char* type) {
  SDIFmemMatrix matrix = frame->matrices;
  for (std::int32_t m = 0; m < frame->header.matrixCount && matrix; ++m, matrix = matrix->next)
    if (SDIF_Char4Eq(matrix->header.matrixType, type)) return matrix;
  return nullptr;
}

void PurgeStates(ZTSdifStates& states, double frameTime) {
  for (auto it = states.begin(); it != states.end();) {
    if (it->second.last[0] < frameTime - kPurgeAge)
      it = states.erase(it);
    else
      ++it;
  }
}

} // namespace

void ZTSdifReaderSettings::Load() {
  ReadPref("sdif_exclude_zero_amplitudes", &excludeZeroAmplitudes);
  ReadPref("sdif_break_zero_spans", &breakExtendedZeroSpans);
  ReadPref("sdif_check_duplicate_index", &checkForDuplicateIndices);
  ReadPref("sdif_normalize_zero_frequencies", &normalizeZeroPointFrequency);
  ReadPref("sdif_ignore_frame_offsets", &ignoreFrameTimeOffsets);
}

bool InitializeSDIF() {
  static bool sDone = false;
  static bool sOk = false;
  if (sDone) return sOk;
  sDone = true;
  SDIFresult r = SDIF_Init();
  if (r != ESDIF_SUCCESS) {
    wxLogError("Error initializing SDIF: %s", SDIF_GetErrorString(r));
    return false;
  }
  r = SDIFmem_Init(My_Malloc, My_Free);
  if (r != ESDIF_SUCCESS) {
    wxLogError("Error initializing SDIFmem: %s", SDIF_GetErrorString(r));
    return false;
  }
  gColumnNames["offset"] = -2;
  gColumnNames["time_offset"] = -2;
  gColumnNames["bandwidth"] = 4;
  gColumnNames["noise"] = 4;
  sOk = true;
  return true;
}

bool ReadSDIFFile(const char* path, ZT_ParSet& set, ZTPropertyMap& info, bool* noValidFrames) {
  if (noValidFrames) *noValidFrames = false;
  if (!InitializeSDIF()) return false;
  FILE* file = nullptr;
  if (SDIF_OpenRead(path, &file) != ESDIF_SUCCESS) return false;
  long size = 0;
  struct stat st;
  if (fstat(fileno(file), &st) == 0)
    size = static_cast<long>(st.st_size);
  else
    wxLogError("ReadSDIFFile: error getting file size, stat failed: %s", std::strerror(errno));

  const bool result = Read1TRCData(file, set, size, info, noValidFrames);
  if (result) SetReadProgress(file, size, true);
  if (SDIFresult r = SDIF_CloseRead(file))
    wxLogError("ReadSDIFFile: error closing file \"%s\": %s", path, SDIF_GetErrorString(r));
  return result;
}

bool ReadSDIFStream(FILE* file, long size, ZT_ParSet& set, ZTPropertyMap& info, bool* noValidFrames) {
  if (noValidFrames) *noValidFrames = false;
  if (!InitializeSDIF()) return false;
  if (SDIF_BeginRead(file) != ESDIF_SUCCESS) return false;
  const bool result = Read1TRCData(file, set, size, info, noValidFrames);
  if (result) SetReadProgress(file, size, true);
  return result;
}

bool Read1TRCData(FILE* file, ZT_ParSet& set, long size, ZTPropertyMap& info, bool* noValidFrames) {
  if (noValidFrames) *noValidFrames = false;
  ZTSdifReaderSettings settings;
  settings.Load();
  bool requestStream = false;
  long requestedStream = 0, requestedType = 0;
  ReadPref("sdif_open_requested_streamid", &requestStream);
  ReadPref("sdif_requested_streamid", &requestedStream);
  ReadPref("sdif_requested_matrixtype", &requestedType);
  const char* onlyType = RequestedType(requestedType);

  ZTSdifStates states;
  ZTSdifTypeDictionary types;
  std::vector<colMap> columns;
  int valuesPerPoint = 0;
  bool chosen = false, seen1TYP = false, seen1NVT = false, purgeSet = false;
  std::int32_t chosenStream = 0;
  char chosenType[4] = {0, 0, 0, 0};
  double purgeTime = 0.0;
  int n = 0, handled = 0;
  StSDIFMemFrame mem;

  SDIF_FrameHeader header;
  SDIFresult r;
  while ((r = SDIF_ReadFrameHeader(&header, file)) == ESDIF_SUCCESS) {
    ++n;
    if (!SetReadProgress(file, size)) return false;
    const std::string type = TypeText(header.frameType);
    if (n <= 8) wxLogMessage("frame %d, type %s, streamId %ld", n, type, static_cast<long>(header.streamID));

    bool candidate = false;
    if (onlyType)
      candidate = SDIF_Char4Eq(header.frameType, onlyType);
    else
      for (const char* t : kCandidateTypes) candidate = candidate || SDIF_Char4Eq(header.frameType, t);

    bool handle = false;
    if (!candidate) {
      const bool is1TYP = SDIF_Char4Eq(header.frameType, "1TYP") && !seen1TYP;
      const bool is1NVT = SDIF_Char4Eq(header.frameType, "1NVT") && !seen1NVT;
      if (is1TYP || is1NVT) {
        (is1TYP ? seen1TYP : seen1NVT) = true;
        r = SDIFmem_ReadFrameIntoExistingMemFrame(&header, file, &mem.frame, &mem.info);
        if (r != ESDIF_SUCCESS) {
          wxLogError(is1TYP ? "error %d reading 1TYP frame (frame number %d): %s"
                            : "error %d reading 1NVT frame (frame number %d): %s",
                     r, n, SDIF_GetErrorString(r));
          if (handled == 0) return false;
          break;
        }
        if (is1TYP)
          Parse1TYPFrame(mem.frame, types);
        else
          Parse1NVTFrame(mem.frame, info);
        continue;
      }
    } else if (requestStream) {
      handle = header.streamID == requestedStream;
    } else {
      if (!chosen) {
        chosen = true;
        chosenStream = header.streamID;
        SDIF_Copy4Bytes(chosenType, header.frameType);
      }
      handle = header.streamID == chosenStream && SDIF_Char4Eq(header.frameType, chosenType);
    }

    if (!handle) {
      r = SkipFrame(header, file);
      if (r != ESDIF_SUCCESS) {
        wxLogError("error %d skipping frame %d: %s", r, n, SDIF_GetErrorString(r));
        // Damage after good frames: keep what was read.
        if (handled == 0) return false;
        break;
      }
      continue;
    }

    r = SDIFmem_ReadFrameIntoExistingMemFrame(&header, file, &mem.frame, &mem.info);
    if (r != ESDIF_SUCCESS) {
      wxLogError("error %d reading frame contents: %s", r, SDIF_GetErrorString(r));
      if (handled == 0) return false;
      break;
    }
    SDIFmemMatrix matrix = FindMatrix(mem.frame, header.frameType);
    if (!matrix) {
      wxLogError("%s frame (time %f, streamID %ld) has no %s matrix!", type, header.time,
                 static_cast<long>(header.streamID), type);
      continue;
    }
    if (IsSpectrumType(header.frameType)) {
      SDIFHandle1STFFrame(mem.frame, matrix, type.c_str(), valuesPerPoint, set);
    } else {
      SDIFHandle1TRCFrame(settings, mem.frame, matrix, type.c_str(), valuesPerPoint, types, columns, states,
                          set);
      if (!purgeSet) {
        purgeSet = true;
        purgeTime = header.time;
      } else if (header.time > purgeTime + kPurgeAge) {
        PurgeStates(states, header.time);
        purgeTime = header.time;
      }
    }
    ++handled;
  }
  if (r != ESDIF_SUCCESS && r != ESDIF_END_OF_DATA)
    wxLogError("error did not reach end of SDIF  data: %s", SDIF_GetErrorString(r));

  if (handled == 0) {
    if (requestStream)
      ShowErrorDialog(wxString::Format("No valid frames found in SDIF file for requested stream ID %ld.",
                                       requestedStream),
                      " ");
    else
      ShowErrorDialog("No valid frames found in SDIF file.", " ");
    if (noValidFrames) *noValidFrames = true;
  }
  return true;
}
