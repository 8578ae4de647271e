/*
 * Reads SNDAN analysis files into a partial set. rdat parses the shared header, reading strings
 * with gstring and then big-endian numbers with BigFloat and BigEndian32, and range-checks it. The
 * MQ reader then walks per-frame peak lists and follows each peak's link to grow partials of four
 * values. The AN reader reads and discards a block of initial phases, then reads fixed-size frames
 * and appends one three-value breakpoint per harmonic per frame. Breakpoint times start at zero
 * and grow by the header's dt each frame, and rdat seeks to the start, so both stream readers take
 * the stream from its beginning and stop with false when SetReadProgress returns false.
 */
#include "formats/SndanReader.h"

#include "formats/sdif/SdifStream.h"
#include "host/Progress.h"

#include <wx/log.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// EE is 1 + 0.95² and EM is 2 × 0.95, so EE - EM cos w is the squared magnitude of that filter's
// response at angular frequency w.
constexpr double EE = 1.9025; // de-emphasis of the analysis's 1 - 0.95 z^-1 filter
constexpr double EM = 1.9;
// Longest header string gstring accepts, in characters before the NUL.
constexpr int kMaxString = 512;
// Upper bound on the header's harmonic count for AN files.
constexpr std::int32_t kMaxHarmonics = 65536;
// Files known to be shorter than this are refused by rdat before any string is read.
constexpr long kMinFileBytes = 50;

// Assembles four bytes most significant first, whatever the host byte order.
std::uint32_t BigEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
// Reinterprets the assembled bit pattern as a float through memcpy, leaving the bits unchanged.
float BigFloat(const unsigned char* p) {
  const std::uint32_t bits = BigEndian32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
// Two bytes most significant first, read as a signed value: bytes FF FE give -2.
std::int16_t BigInt16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
}

// Divides by the filter's magnitude at this frequency and by 32768. Example: at 0 Hz the root is
// sqrt(0.0025) = 0.05, so the amplitude is divided by 1638.4; at half the sampling rate the root
// is 1.95 and the divisor 63897.6.
float deemp(float amplitude, float frequency, float samplingRate) {
  return static_cast<float>(amplitude /
                            (std::sqrt(EE - EM * std::cos(2.0 * M_PI * frequency / samplingRate)) * 32768.0));
}

// Rewinds first so the bytes left equal the whole file; a negative result is passed through and
// rdat treats it as an unknown size.
long FileSize(FILE* file) {
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return SDIF_BytesLeft(file);
}

} // namespace

// Consumes up to and including the NUL, and a lone NUL gives an accepted empty string. A 513th
// non-NUL character ends it with false, leaving the stream mid-string.
bool gstring(FILE* file, std::string& out) {
  out.clear();
  for (;;) {
    const int c = std::fgetc(file);
    if (c == EOF) return false;
    if (c == 0) return true;
    if (out.size() >= static_cast<std::size_t>(kMaxString)) return false;
    out += static_cast<char>(c);
  }
}

bool rdat(FILE* file, HEADER* h, const char* expected) {
  const long size = FileSize(file);
  // A negative (unknown) size skips this check.
  if (size >= 0 && size < kMinFileBytes) return false;
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    wxLogError("SNDAN rdat: fseek error %s", std::strerror(errno));
    return false;
  }
  // Pointers in file order, so one loop fills each field; type is the eighth (index 7).
  std::string* strings[] = {&h->performer, &h->instrument, &h->date, &h->pitch,    &h->dyn,
                            &h->vibra,     &h->part,       &h->type, &h->comments, &h->andate};
  // The first eight strings end with type, which is checked before the last two are read, so a
  // wrong type stops early.
  for (int i = 0; i < 8; ++i)
    if (!gstring(file, *strings[i])) return false;
  // Exact string compare; a null expected accepts any type and leaves the check to the caller.
  if (expected && h->type != expected) {
    wxLogError("SNDAN rdat: Invalid file type");
    return false;
  }
  for (int i = 8; i < 10; ++i)
    if (!gstring(file, *strings[i])) return false;
  // Six floats followed by four 32-bit integers, all big-endian, at 4-byte offsets 0 to 36.
  unsigned char numbers[40];
  if (std::fread(numbers, 1, sizeof(numbers), file) != sizeof(numbers)) return false;
  h->interpval = BigFloat(numbers + 0);
  h->smr = BigFloat(numbers + 4);
  h->tl = BigFloat(numbers + 8);
  h->smax = BigFloat(numbers + 12);
  h->fa = BigFloat(numbers + 16);
  h->dt = BigFloat(numbers + 20);
  h->fftlen = static_cast<std::int32_t>(BigEndian32(numbers + 24));
  h->nhar = static_cast<std::int32_t>(BigEndian32(numbers + 28));
  h->nchans = static_cast<std::int32_t>(BigEndian32(numbers + 32));
  h->npts = static_cast<std::int32_t>(BigEndian32(numbers + 36));
  // Written as negated ranges so a NaN fails too. Only smr, fftlen and dt are checked here; nhar
  // and npts are left to the readers.
  if (!(h->smr > 0 && h->smr < 32000000)) {
    wxLogError("SNDAN rdat: sampling rate appears to be out of range");
    return false;
  }
  if (h->fftlen < 1 || h->fftlen > 16777215) {
    wxLogError("SNDAN rdat: fftlen appears to be out of range");
    return false;
  }
  if (!(h->dt > 0 && h->dt < 32)) {
    wxLogError("SNDAN rdat: dt appears to be out of range");
    return false;
  }
  return true;
}

// andate, smr, fa, nhar, nchans and npts are not logged.
void printheader(const HEADER& h) {
  wxLogMessage("SNDAN: Performer is %s", h.performer);
  wxLogMessage("SNDAN: Instrument is a %s", h.instrument);
  wxLogMessage("SNDAN: Type is a %s", h.type);
  wxLogMessage("SNDAN: Recorded on %s", h.date);
  wxLogMessage("SNDAN: Pitch played is %s", h.pitch);
  wxLogMessage("SNDAN: Dynamic level is %s", h.dyn);
  wxLogMessage("SNDAN: Vibrato used: %s", h.vibra);
  wxLogMessage("SNDAN: File contains %s of tone", h.part);
  wxLogMessage("SNDAN: Comments: %s", h.comments);
  wxLogMessage("Analysis reinterp factor %.6f", h.interpval);
  wxLogMessage("Tone length is %.6f", h.tl);
  wxLogMessage("maxamp is %.6f", h.smax);
  wxLogMessage("Original time between frames is %.6f", h.dt);
  wxLogMessage("analysis fftlen %d", h.fftlen);
}

bool ReadSNDAN_MQStream(FILE* file, ZT_ParSet& set) {
  HEADER header;
  if (!rdat(file, &header, "MQ")) return false;
  printheader(header);
  // An npts of zero or less gives success with nothing added.
  const std::int32_t frames = header.npts;
  if (frames <= 0) {
    SetReadProgress(1, 1, true);
    return true;
  }
  // current maps a peak position in this frame to the partial it continues, filled from the
  // previous frame's links; next gathers links for the following frame.
  std::map<int, ZT_Par*> current, next;
  std::vector<unsigned char> peaks;
  float t = 0.0f;
  // t grows by dt each frame as a float sum, so frame i sits at about i × dt.
  for (std::int32_t i = 0; i < frames; ++i, t += header.dt) {
    if (!SetReadProgress(i, frames)) return false;
    unsigned char countBytes[2];
    // A stream ending before a frame's count keeps what was read and returns true; an end inside a
    // frame's peaks returns false.
    if (std::fread(countBytes, 1, 2, file) != 2) {
      wxLogError("ReadSNDAN_MQFormat: warning file ended early on frame %d, expected %d", i + 1, frames);
      return true;
    }
    const int n = BigInt16(countBytes);
    if (n < 0) {
      wxLogError("ReadSNDAN_MQFormat: invalid peak count detected");
      return false;
    }
    // Each peak is 14 bytes: float amplitude at 0, float frequency at 4, a float at 8 stored
    // negated, and a signed 16-bit link at 12.
    const std::size_t bytes = static_cast<std::size_t>(n) * 14;
    peaks.resize(bytes);
    const std::size_t got = std::fread(peaks.data(), 1, bytes, file);
    if (got != bytes) {
      wxLogError("ReadSNDAN_MQFormat: failed reading peak buffer rcount %d != bytes %d",
                 static_cast<int>(got), static_cast<int>(bytes));
      return false;
    }
    for (int j = 0; j < n; ++j) {
      const unsigned char* p = &peaks[static_cast<std::size_t>(j) * 14];
      const float frequency = BigFloat(p + 4);
      // Breakpoint: time, frequency, de-emphasised amplitude, and the negated float from offset 8.
      const float point[4] = {t, frequency, deemp(BigFloat(p), frequency, header.smr), -BigFloat(p + 8)};
      const int link = BigInt16(p + 12);
      auto it = current.find(j);
      ZT_Par* partial = it != current.end() ? it->second : nullptr;
      // A peak not linked from the previous frame starts a new partial, appended to set before its
      // first point.
      if (!partial) {
        partial = new ZT_Par(4, 0);
        set.AppendElem(partial);
      }
      partial->AppendElem(point, 4);
      // Links are one-based: link 5 hands the partial to peak 4 of the next frame. Zero or
      // negative ends it; two peaks with the same link leave the later one holding that slot.
      if (link > 0) next[link - 1] = partial;
    }
    // The links just gathered become the next frame's lookup; clearing next keeps links from
    // carrying over two frames.
    current.swap(next);
    next.clear();
  }
  SetReadProgress(frames, frames, true);
  return true;
}

bool ReadSNDAN_ANStream(FILE* file, ZT_ParSet& set) {
  HEADER header;
  if (!rdat(file, &header, nullptr)) return false;
  const std::string& type = header.type;
  const bool full = type == "full", compact = type == "compact";
  // compressed and simple share the layout of two floats per harmonic; full uses fftlen values per
  // frame, compact 16-bit values.
  if (!full && !compact && type != "compressed" && type != "simple") {
    wxLogError("ReadSNDAN_ANFormat: unknown AN type");
    return false;
  }
  printheader(header);
  const std::int32_t harmonics = header.nhar;
  // A "full" frame holds harmonic k at 4k and 4k + 1 of fftlen values.
  if (harmonics < 0 || harmonics > kMaxHarmonics || (full && 4L * harmonics + 1 >= header.fftlen)) {
    wxLogError("ReadSNDAN_ANFormat: invalid partial count detected");
    return false;
  }
  // fileSize is the position plus the bytes left, or -1 when either is unknown; it lets the frame
  // loop read past npts.
  const long position = std::ftell(file);
  const long left = SDIF_BytesLeft(file);
  const long fileSize = left >= 0 && position >= 0 ? position + left : -1;

  // Initial phases: fftlen/2 values in full files, one per harmonic otherwise, 4 bytes each in
  // every type.
  const std::size_t phaseCount =
      full ? static_cast<std::size_t>(header.fftlen) / 2 : static_cast<std::size_t>(harmonics);
  // Frame sizes: simple with 10 harmonics is 20 floats, 80 bytes; compact holds the same 20 values
  // at 2 bytes, 40 bytes; full with fftlen 1024 is 4096 bytes.
  const std::size_t frameValues =
      full ? static_cast<std::size_t>(header.fftlen) : 2 * static_cast<std::size_t>(harmonics);
  const std::size_t itemBytes = compact ? 2 : 4;
  const std::size_t phaseBytes = phaseCount * 4, frameBytes = frameValues * itemBytes;
  // With a known size, too few bytes for the phases fails before the buffer is allocated.
  if ((left >= 0 && phaseBytes > static_cast<std::size_t>(left))) {
    wxLogError("ReadSNDAN_ANFormat: error reading initial phases");
    return false;
  }
  std::vector<unsigned char> buffer(phaseBytes);
  if (std::fread(buffer.data(), 1, phaseBytes, file) != phaseBytes) {
    wxLogError("ReadSNDAN_ANFormat: error reading initial phases");
    return false;
  }

  // Amplitude scale: full and compressed divide by fftlen × 0.27 (fftlen 1024 gives 1/276.48),
  // compact multiplies by smax, simple leaves values as stored; each is then divided by 32768.
  const double v = full || type == "compressed" ? 1.0 / (header.fftlen * 0.5 * 0.54)
                   : compact                    ? header.smax
                                                : 1.0;
  // Scale of compact deviations: fa/32768 for a positive fa, 0.125 for zero, 1 for negative.
  const double c = header.fa > 0 ? header.fa / 32768.0 : header.fa == 0 ? 0.125 : 1.0;
  // Zero harmonics in a non-full file leave nothing to read, so success with no partials.
  if (frameBytes == 0) {
    SetReadProgress(1, 1, true);
    return true;
  }
  // Indexed by harmonic number from 1; slot 0 stays empty.
  std::vector<ZT_Par*> partials(static_cast<std::size_t>(harmonics) + 1, nullptr);
  float t = 0.0f;
  // No fixed end: once npts frames are read it goes on while a whole frame remains in a file of
  // known size, and stops at npts when the size is unknown.
  for (long i = 0;; ++i, t += header.dt) {
    const long remaining = fileSize >= 0 ? fileSize - std::ftell(file) : -1;
    if (i >= header.npts && (fileSize < 0 || remaining < static_cast<long>(frameBytes))) break;
    // Before npts, a partial frame at the end is an error; after npts such trailing bytes end the
    // loop through the break above.
    if (remaining >= 0 && static_cast<std::size_t>(remaining) < frameBytes) {
      wxLogError(
          "ReadSNDAN_ANFormat: error reading frame %d, read %d bytes, expected %d bytes, error %d, feof %d",
          static_cast<int>(i), static_cast<int>(remaining), static_cast<int>(frameBytes), 0, 1);
      return false;
    }
    buffer.resize(frameBytes);
    const std::size_t got = std::fread(buffer.data(), 1, frameBytes, file);
    if (got != frameBytes) {
      wxLogError(
          "ReadSNDAN_ANFormat: error reading frame %d, read %d bytes, expected %d bytes, error %d, feof %d",
          static_cast<int>(i), static_cast<int>(got), static_cast<int>(frameBytes), std::ferror(file),
          std::feof(file) ? 1 : 0);
      return false;
    }
    // Progress counts bytes when the size is known, otherwise frames against npts.
    const bool progressing = fileSize > 0 ? SetReadProgress(static_cast<double>(std::ftell(file)), fileSize)
                                          : SetReadProgress(static_cast<double>(i), header.npts);
    if (!progressing) return false;
    for (std::int32_t k = 1; k <= harmonics; ++k) {
      double amplitudeValue, deviation;
      if (compact) {
        // Compact stores for harmonic k two unsigned 16-bit values at byte 4(k-1): amplitude, then
        // deviation offset by 32768.
        const unsigned char* p = &buffer[static_cast<std::size_t>(2 * (k - 1)) * 2];
        const unsigned a = static_cast<unsigned>(p[0] << 8 | p[1]);
        const unsigned d = static_cast<unsigned>(p[2] << 8 | p[3]);
        amplitudeValue = a;
        // Example: fa 440, k 2, d 32868: c = 440/32768, deviation = 0.01343 × 2 × 100 ≈ 2.69 Hz,
        // so the frequency is about 882.69 Hz.
        deviation = c * k * (static_cast<double>(d) - 32768.0);
      } else {
        // Float index of harmonic k: 4k in full frames (the nhar check keeps 4k + 1 below fftlen),
        // 2(k-1) otherwise, with the deviation in the float after it.
        const std::size_t index =
            full ? static_cast<std::size_t>(4 * k) : static_cast<std::size_t>(2 * (k - 1));
        amplitudeValue = BigFloat(&buffer[index * 4]);
        deviation = BigFloat(&buffer[(index + 1) * 4]);
      }
      // Frequency is the deviation plus k times the fundamental; amplitude is scaled by v and by
      // 32768.
      const float point[3] = {t, static_cast<float>(deviation + k * static_cast<double>(header.fa)),
                              static_cast<float>(v * amplitudeValue / 32768.0)};
      ZT_Par*& partial = partials[static_cast<std::size_t>(k)];
      // Each harmonic's partial is created on the first frame, so partials land in set in harmonic
      // order.
      if (!partial) {
        partial = new ZT_Par(3, 0);
        set.AppendElem(partial);
      }
      partial->AppendElem(point, 3);
    }
  }
  SetReadProgress(1, 1, true);
  return true;
}

bool ReadSNDAN_MQFormat(const char* path, ZT_ParSet& set) {
  // Binary mode keeps the big-endian bytes unaltered.
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    wxLogError("ReadSNDAN_MQFormat: error opening file \"%s\": %s", path, std::strerror(errno));
    return false;
  }
  const bool result = ReadSNDAN_MQStream(file, set);
  // Closed whatever the result.
  std::fclose(file);
  return result;
}

bool ReadSNDAN_ANFormat(const char* path, ZT_ParSet& set) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    wxLogError("ReadSNDAN_ANFormat: error opening file \"%s\": %s", path, std::strerror(errno));
    return false;
  }
  const bool result = ReadSNDAN_ANStream(file, set);
  std::fclose(file);
  return result;
}
