/*
 * Reads an ATS analysis file into a partial set. The fixed header is read first; a file stored in
 * the other byte order is detected through its magic value, and the whole header is swapped. The
 * header's type number chooses a point layout through TypeOf, and the claimed counts are checked
 * against the bytes left before anything is allocated. Each frame then adds, for each partial, one
 * breakpoint row holding time, frequency, amplitude, phase and noise. Preferences decide whether
 * zero-amplitude stretches split a track into separate partials, tracked per track in AtsState,
 * and whether a zero or jumping frequency is replaced by a neighbouring one.
 */
#include "formats/AtsReader.h"

#include "formats/sdif/SdifStream.h"
#include "host/Preferences.h"
#include "host/Progress.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A frequency that differs from its neighbour by more than this is replaced during normalisation.
constexpr float kNormalizeFrequencyLimit = 1000.0f; // Hz
constexpr int kNoiseBands = 25;

// doublesPerPartial is how many doubles each partial occupies in a frame on disk; valuesPerPoint
// is the width of a stored breakpoint row; frameTime and noise say whether a frame time comes
// before the values and noise doubles come after them.
struct AtsType {
  int doublesPerPartial;
  int valuesPerPoint;
  bool frameTime;
  bool noise;
  bool phase;
  const char* message;
};

const AtsType* TypeOf(int type) {
  static const AtsType kTypes[] = {
      {2, 3, true, false, false, "ATS point format: amp,  freq"},
      {3, 4, true, false, true, "ATS point format: amp, freq, phase"},
      {2, 4, true, true, false, "ATS point format: amp, freq + noise"},
      {3, 5, true, true, true, "ATS point format: amp, freq, phase + noise"},
      {3, 3, false, false, false, "ATS point format: time, amp, freq"},
      {3, 4, false, true, false, "ATS point format: time, amp, freq + noise"},
  };
  // Types 1 to 6 map to rows 0 to 5; any other type gives null.
  return type >= 1 && type <= 6 ? &kTypes[type - 1] : nullptr;
}

unsigned CountOf(double value) {
  // The negated test also sends NaN to 0. Above the unsigned maximum the value is clamped, so 1e12
  // gives 4294967295 and 3.7 gives 3.
  if (!(value > 0)) return 0;
  if (value > 4294967295.0) return 4294967295u;
  return static_cast<unsigned>(value);
}

struct AtsState {
  // last holds the track's previous row. An amplitude of 0 in last[2] means the track is currently
  // silent, and zeroSpan stays true until a nonzero amplitude opens a partial.
  float last[5] = {0, 0, 0, 0, 0}; // time, frequency, amplitude, phase, noise
  int partial = 0;                 // index in the set
  bool zeroSpan = true;
};

} // namespace

// memcpy moves the bytes in and out of an integer, so the double is never read through a pointer
// of another type.
void SwapDouble64Address(double* value) {
  std::uint64_t bits;
  std::memcpy(&bits, value, 8);
  bits = __builtin_bswap64(bits);
  std::memcpy(value, &bits, 8);
}

void SwapATSHeader(ATSHeader& header) {
  for (double* v : {&header.mag, &header.sr, &header.fs, &header.ws, &header.par, &header.fra, &header.ma,
                    &header.mf, &header.dur, &header.typ})
    SwapDouble64Address(v);
}

bool ReadATSFile(const char* path, ZT_ParSet& set) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    wxLogError("ReadATSFile: could not open file: %s", std::strerror(errno));
    return false;
  }
  // The file is closed whatever the stream read returns.
  const bool result = ReadATSStream(file, set);
  std::fclose(file);
  return result;
}

bool ReadATSStream(FILE* file, ZT_ParSet& set) {
  // These defaults stay in force when ReadPref leaves the variables unchanged.
  bool exclude = true, normalize = true;
  ReadPref("sdif_exclude_zero_amplitudes", &exclude);
  ReadPref("sdif_normalize_zero_frequencies", &normalize);

  ATSHeader header;
  if (std::fread(&header, sizeof(header), 1, file) != 1) {
    wxLogError(std::ferror(file) ? "ReadATSFile: error reading header" : "ReadATSFile: EOF reading header");
    return false;
  }
  bool swapped = false;
  // The native order is tried first. A file that matches only after swapping sets swapped, and
  // every later double is then swapped too; if neither order matches, the function returns false
  // without a message.
  if (header.mag != 123.0) {
    double magic = header.mag;
    SwapDouble64Address(&magic);
    if (magic != 123.0) return false;
    swapped = true;
    SwapATSHeader(header);
  }
  const unsigned partials = CountOf(header.par);
  const unsigned frames = CountOf(header.fra);
  // A NaN or huge type number becomes 0, which TypeOf rejects.
  const int typeNumber =
      std::isfinite(header.typ) && std::fabs(header.typ) < 1e9 ? static_cast<int>(header.typ) : 0;
  const AtsType* type = TypeOf(typeNumber);
  if (!type) {
    wxLogError("ReadATSFile: unkown frame point type %d", typeNumber);
    return false;
  }
  wxLogMessage("%s", type->message);
  // Zero frames count as success, with nothing added to the set.
  if (frames == 0) return true;

  // One frame must fit in what is left of the file before anything is
  // allocated for the counts the header claims.
  const std::size_t perFrame =
      static_cast<std::size_t>(partials) * static_cast<std::size_t>(type->doublesPerPartial);
  const long left = SDIF_BytesLeft(file);
  // Example: 100 partials of type 4 take 300 doubles, which is 2400 bytes per frame, so a file
  // with 1000 bytes left is refused. A negative result means the length is unknown.
  if (left >= 0 && perFrame * sizeof(double) > static_cast<std::size_t>(left)) {
    wxLogError("ReadATSFile: error reading data for frame %d", 0);
    return false;
  }
  // For the same example, adding the frame time and 25 noise bands gives 326 doubles, which is
  // 2608 bytes.
  const std::size_t frameBytes =
      (perFrame + (type->frameTime ? 1 : 0) + (type->noise ? kNoiseBands : 0)) * sizeof(double);
  // Frames of no bytes (no partials, no frame time, no noise bands) can be
  // claimed in any number and read forever: such a header is not a file.
  if (frameBytes == 0) {
    wxLogError("ReadATSFile: %u frames claimed without any data in them", frames);
    return false;
  }
  // Without a known length, only as much is allocated as a frame of a sane
  // file could need; reading then stops at the first missing frame.
  constexpr std::size_t kMaxUncheckedValues = std::size_t(1) << 24;
  if (left < 0 && perFrame > kMaxUncheckedValues) {
    wxLogError("ReadATSFile: error reading data for frame %d", 0);
    return false;
  }
  const unsigned framesInFile =
      left >= 0 ? static_cast<unsigned>(std::min<std::size_t>(frames, left / frameBytes)) : 0;
  // This keeps set.count plus the new partials from overflowing an int.
  if (!exclude && static_cast<std::size_t>(partials) > static_cast<std::size_t>(INT_MAX - set.count)) {
    wxLogError("ReadATSFile: error reading data for frame %d", 0);
    return false;
  }

  const int base = set.count;
  if (!exclude) {
    // A failure of SetStorage is fatal only when there are partials to add.
    if (!set.SetStorage(set.count + static_cast<int>(partials)) && partials > 0) return false;
    for (unsigned i = 0; i < partials; ++i)
      set.AppendElem(
          new ZT_Par(type->valuesPerPoint, static_cast<int>(std::min<unsigned>(framesInFile, INT_MAX))));
  }

  std::vector<double> values(perFrame);
  std::vector<AtsState> states(exclude ? partials : 0);
  double noise[kNoiseBands];
  const int width = type->valuesPerPoint;
  // The loop runs over the claimed frame count; a short read at any frame ends the whole read with
  // false.
  for (unsigned j = 0; j < frames; ++j) {
    double frameTime = 0.0;
    if (type->frameTime) {
      if (std::fread(&frameTime, sizeof(double), 1, file) != 1) {
        wxLogError("ReadATSFile: error reading start time for frame %d", static_cast<int>(j));
        return false;
      }
      if (swapped) SwapDouble64Address(&frameTime);
    }
    if (std::fread(values.data(), sizeof(double), perFrame, file) != perFrame) {
      wxLogError("ReadATSFile: error reading data for frame %d", static_cast<int>(j));
      return false;
    }
    if (swapped)
      for (double& v : values) SwapDouble64Address(&v);
    // A false return from SetReadProgress aborts the read; note that the noise block is read after
    // this call.
    if (!SetReadProgress(j, frames)) return false;
    if (type->noise && std::fread(noise, sizeof(double), kNoiseBands, file) != kNoiseBands) {
      wxLogError("ReadATSFile: error reading noise data for frame %d", static_cast<int>(j));
      return false;
    }

    for (unsigned i = 0; i < partials; ++i) {
      const double* v = &values[static_cast<std::size_t>(i) * type->doublesPerPartial];
      float row[5] = {0, 0, 0, 0, 0};
      // Frame-time types read amp, freq and then phase per partial; the others read time, amp and
      // freq per point. Both are stored with the frequency in column 1 and the amplitude in column
      // 2.
      if (type->frameTime) {
        row[0] = static_cast<float>(frameTime);
        row[2] = static_cast<float>(v[0]);
        row[1] = static_cast<float>(v[1]);
        if (type->phase) row[3] = static_cast<float>(v[2]);
      } else {
        row[0] = static_cast<float>(v[0]);
        row[2] = static_cast<float>(v[1]);
        row[1] = static_cast<float>(v[2]);
      }
      ZT_Par* target = nullptr;
      if (!exclude) {
        target = set.Partial(base + static_cast<int>(i));
      } else {
        AtsState& state = states[i];
        // Example with amplitudes 0, 0, .5, .6, 0, 0, .4 over frames 0 to 6: frames 0 and 1 are
        // skipped, and frame 2 opens a partial that gets frame 1 held, then frames 2, 3 and 4.
        // Frame 5 is skipped, and frame 6 opens a second partial with frame 5 held.
        if (state.last[2] == 0.0f) {
          if (row[2] == 0.0f) {
            state.zeroSpan = true;
            std::memcpy(state.last, row, sizeof(row));
            continue;
          }
          // The held silent row gives the new partial a zero-amplitude start; in frame 0 there is
          // nothing held, so none is added. Example: a held frequency of 0 followed by a row at
          // 440 Hz gets 440 Hz when normalising.
          if (state.zeroSpan) {
            set.AppendElem(new ZT_Par(width, 0));
            state.partial = set.count - 1;
            state.zeroSpan = false;
            if (j > 0) {
              float held[5];
              std::memcpy(held, state.last, sizeof(held));
              if (normalize && (held[1] == 0.0f || std::fabs(held[1] - row[1]) > kNormalizeFrequencyLimit))
                held[1] = row[1];
              set.Partial(state.partial)->AppendElem(held, width);
            }
          }
        }
        target = set.Partial(state.partial);
        std::memcpy(state.last, row, sizeof(row));
      }
      // A zero-amplitude row takes the previous breakpoint's frequency when its own is 0, or when
      // it jumps more than 1000 Hz from it.
      if (normalize && row[2] == 0.0f && target->count > 0) {
        const float previous = target->Elem(target->count - 1)[1];
        if (row[1] == 0.0f || std::fabs(row[1] - previous) > kNormalizeFrequencyLimit) row[1] = previous;
      }
      target->AppendElem(row, width);
    }
  }
  return true;
}
