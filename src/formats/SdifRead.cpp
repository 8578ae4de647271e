// The SDIF reader's frame loop: chooses the frames to handle, reads the
// text frames, and passes track and spectrum matrices to their handlers.

#include "formats/SdifPartials.h"
#include "formats/SdifReadFrames.h"
#include "formats/sdif/SdifMemFrame.h"
#include "host/HostServices.h"
#include "host/Preferences.h"
#include "host/Progress.h"

#include <wx/log.h>

#include <algorithm>
#include <cctype>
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
    const long left = SDIF_BytesLeft(file);
    if (left >= 0 && size > left) return ESDIF_READ_FAILED; // the data would end past the file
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

// Salvage of damaged files. A frame's size field says where the next frame
// starts; some writers get it wrong although every matrix is intact, so
// the matrices are followed and the size is used only where they lead to
// something that is not a frame header.
struct FrameWalk {
  FILE* file;
  long end; // file length in bytes; -1 when the stream cannot seek

  explicit FrameWalk(FILE* f) : file(f), end(-1) {
    const long here = std::ftell(f);
    const long left = here >= 0 ? SDIF_BytesLeft(f) : -1;
    if (left >= 0) end = here + left;
  }
  bool CanSeek() const { return end >= 0; }
  long Tell() const { return CanSeek() ? std::ftell(file) : -1; }

  // A frame header can start at position (or the file ends there): four
  // letters or digits, a size that holds the rest of the header, is a
  // multiple of 8 and stays inside the file.
  bool FrameAt(long position) const {
    if (!CanSeek() || position < 0 || position > end) return false;
    if (position == end) return true;
    if (end - position < 24) return false;
    const long here = std::ftell(file);
    SDIF_FrameHeader h;
    const bool read =
        std::fseek(file, position, SEEK_SET) == 0 && SDIF_ReadFrameHeader(&h, file) == ESDIF_SUCCESS;
    std::fseek(file, here, SEEK_SET);
    if (!read) return false;
    for (char c : h.frameType)
      if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return h.size >= 16 && h.size % 8 == 0 && h.matrixCount >= 0 && h.size <= end - position - 8;
  }
  bool SeekTo(long position) const { return std::fseek(file, position, SEEK_SET) == 0; }
};

// Where the frame that starts at start ends by its own size field.
long DeclaredEnd(long start, const SDIF_FrameHeader& header) {
  return start >= 0 && header.size >= 16 ? start + 8 + static_cast<long>(header.size) : -1;
}

// Takes this file's 1NVT pairs into info (a name already there keeps its
// value) and, when they say this program wrote the file, switches settings
// to reading it as written; true then.
bool TakeFileInformation(ZTPropertyMap& fileInfo, ZTPropertyMap& info, ZTSdifReaderSettings& settings) {
  const bool ours = WrittenByThisProgram(fileInfo);
  auto width = fileInfo.find(kSdifValuesPerBreakpointKey);
  if (ours && width != fileInfo.end()) {
    long declared = 0;
    if (width->second.MakeString().ToLong(&declared) && declared >= 3 && declared <= kSdifMaxValuesPerPoint)
      settings.declaredValuesPerPoint = static_cast<int>(declared);
    fileInfo.erase(width);
  }
  if (ours) settings.ReadAsWritten();
  for (auto& entry : fileInfo) info.insert(entry);
  return ours;
}

// Puts the partials from first on in the order of their indices in the
// file, which a file of this program numbers by position in the saved set.
// Left as read unless every one of them is the only partial of its index.
void OrderByIndex(const ZTSdifStates& states, ZT_ParSet& set, int first) {
  std::vector<std::pair<int, ZT_Par*>> byIndex;
  for (const auto& entry : states)
    if (entry.second.partial) byIndex.emplace_back(entry.first, entry.second.partial);
  if (static_cast<int>(byIndex.size()) != set.count - first) return;
  std::sort(byIndex.begin(), byIndex.end());
  for (std::size_t k = 0; k < byIndex.size(); ++k) *set.Elem(first + static_cast<int>(k)) = byIndex[k].second;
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

bool WrittenByThisProgram(const ZTPropertyMap& info) {
  wxString writer;
  return GetPropertyValue(info, "WrittenBy", writer) && writer.StartsWith("ZOLTA_Version");
}

void ZTSdifReaderSettings::ReadAsWritten() {
  excludeZeroAmplitudes = false;
  breakExtendedZeroSpans = false;
  normalizeZeroPointFrequency = false;
  ignoreFrameTimeOffsets = false;
}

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
  gColumnNames["harmonic"] = kSdifHarmonicTarget;
  gColumnNames["bandwidth"] = 4;
  gColumnNames["noise"] = 4;
  sOk = true;
  return true;
}

bool ReadSDIFFile(const char* path, ZT_ParSet& set, ZTPropertyMap& info, bool* noValidFrames,
                  ZTReadDamage* damage) {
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

  const bool result = Read1TRCData(file, set, size, info, noValidFrames, damage);
  if (result) SetReadProgress(file, size, true);
  if (SDIFresult r = SDIF_CloseRead(file))
    wxLogError("ReadSDIFFile: error closing file \"%s\": %s", path, SDIF_GetErrorString(r));
  return result;
}

bool ReadSDIFStream(FILE* file, long size, ZT_ParSet& set, ZTPropertyMap& info, bool* noValidFrames,
                    ZTReadDamage* damage) {
  if (noValidFrames) *noValidFrames = false;
  if (!InitializeSDIF()) return false;
  if (SDIF_BeginRead(file) != ESDIF_SUCCESS) return false;
  const bool result = Read1TRCData(file, set, size, info, noValidFrames, damage);
  if (result) SetReadProgress(file, size, true);
  return result;
}

bool Read1TRCData(FILE* file, ZT_ParSet& set, long size, ZTPropertyMap& info, bool* noValidFrames,
                  ZTReadDamage* damage) {
  if (noValidFrames) *noValidFrames = false;
  ZTReadDamage scratch;
  ZTReadDamage& harm = damage ? *damage : scratch;
  harm = ZTReadDamage();
  const FrameWalk walk(file);
  long frameStart = walk.Tell(), previousEnd = -1;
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
  bool chosen = false, seen1TYP = false, seen1NVT = false, purgeSet = false, ours = false;
  const int firstPartial = set.count;
  std::int32_t chosenStream = 0;
  char chosenType[4] = {0, 0, 0, 0};
  double purgeTime = 0.0;
  int n = 0, handled = 0;
  StSDIFMemFrame mem;

  SDIF_FrameHeader header;
  SDIFresult r;
  // After a frame was read or skipped: true when the next frame follows.
  // A frame whose matrices end where no frame header is, while its size
  // leads to one, is damaged: passed over by its size.
  auto frameIntact = [&]() {
    const long declared = DeclaredEnd(frameStart, header);
    const long at = walk.Tell();
    if (at == declared || declared < 0 || walk.FrameAt(at) || !walk.FrameAt(declared)) return true;
    wxLogError("frame %d (at byte %ld) does not fit its size; passed over", n, frameStart);
    harm.Note(frameStart);
    ++harm.framesDropped;
    walk.SeekTo(declared);
    return false;
  };
  // After a read error in the frame at frameStart: true when reading can go
  // on at the end of this frame or of the one before by their sizes.
  auto passOver = [&]() {
    harm.Note(frameStart);
    for (long next : {DeclaredEnd(frameStart, header), previousEnd}) {
      if (next > frameStart && walk.FrameAt(next) && walk.SeekTo(next)) {
        ++harm.framesDropped;
        return true;
      }
    }
    return false;
  };
  // The frame just finished: remember where it said it ends, and where the
  // next one starts.
  auto NextFrame = [&]() {
    previousEnd = DeclaredEnd(frameStart, header);
    frameStart = walk.Tell();
  };
  while ((r = SDIF_ReadFrameHeader(&header, file)) == ESDIF_SUCCESS ||
         (r == ESDIF_READ_FAILED && handled > 0 && passOver())) {
    if (r != ESDIF_SUCCESS) {
      frameStart = walk.Tell();
      continue;
    }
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
          if (passOver()) {
            NextFrame();
            continue;
          }
          break;
        }
        if (frameIntact()) {
          if (is1TYP)
            Parse1TYPFrame(mem.frame, types);
          else {
            ZTPropertyMap fileInfo;
            Parse1NVTFrame(mem.frame, fileInfo);
            // Settings change only before the first track frame decides
            // anything; a table after it is only information.
            ZTSdifReaderSettings unused;
            ours = TakeFileInformation(fileInfo, info, handled == 0 ? settings : unused) && handled == 0;
          }
        }
        NextFrame();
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
        // Damage after good frames: keep what was read, and go on where
        // the frame sizes say the next frame is.
        if (handled == 0) return false;
        if (passOver()) {
          NextFrame();
          continue;
        }
        break;
      }
      frameIntact();
      NextFrame();
      continue;
    }

    r = SDIFmem_ReadFrameIntoExistingMemFrame(&header, file, &mem.frame, &mem.info);
    if (r != ESDIF_SUCCESS) {
      wxLogError("error %d reading frame contents: %s", r, SDIF_GetErrorString(r));
      if (handled == 0) return false;
      if (passOver()) {
        NextFrame();
        continue;
      }
      break;
    }
    if (!frameIntact()) {
      NextFrame();
      continue;
    }
    NextFrame();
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
                          set, ours ? handled : -1);
      // A file of this program keeps one state per partial: a partial with
      // a long gap between breakpoints is still one partial.
      if (!ours && !purgeSet) {
        purgeSet = true;
        purgeTime = header.time;
      } else if (!ours && header.time > purgeTime + kPurgeAge) {
        PurgeStates(states, header.time);
        purgeTime = header.time;
      }
    }
    ++handled;
  }
  if (r != ESDIF_SUCCESS && r != ESDIF_END_OF_DATA) {
    wxLogError("error did not reach end of SDIF  data: %s", SDIF_GetErrorString(r));
    harm.Note(frameStart);
    harm.stopped = true;
  }
  harm.framesKept = handled;
  if (ours) OrderByIndex(states, set, firstPartial);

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
