#pragma once
// SNDAN analysis files: "MQ" peak-tracking files (peaks linked from frame
// to frame) and the harmonic "AN" files ("full", "compressed", "simple",
// "compact": one track per harmonic of a fixed fundamental). Both begin
// with the same header of ten NUL-terminated strings and ten big-endian
// 4-byte numbers. Main thread only.

#include "model/PartialSet.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct HEADER {
  std::string performer, instrument, date, pitch, dyn, vibra, part, type, comments, andate;
  // In file order: reinterpolation factor, sampling rate (Hz), tone length
  // (s), maximum amplitude, fundamental (Hz), time between frames (s).
  float interpval = 0, smr = 0, tl = 0, smax = 0, fa = 0, dt = 0;
  std::int32_t fftlen = 0, nhar = 0, nchans = 0, npts = 0; // npts: number of frames
};

// Append the file's partials (MQ: 4 values per breakpoint, AN: 3) to set.
bool ReadSNDAN_MQFormat(const char* path, ZT_ParSet& set);
bool ReadSNDAN_ANFormat(const char* path, ZT_ParSet& set);
bool ReadSNDAN_MQStream(FILE* file, ZT_ParSet& set);
bool ReadSNDAN_ANStream(FILE* file, ZT_ParSet& set);

// Reads and checks the header from the start of the stream; expected, when
// not null, is the file type the caller needs.
bool rdat(FILE* file, HEADER* header, const char* expected);
// A NUL-terminated string of at most 512 characters; false at the end of
// the stream or without a NUL in time.
bool gstring(FILE* file, std::string& out);
void printheader(const HEADER& header);
