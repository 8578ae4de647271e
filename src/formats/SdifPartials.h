#pragma once
// Partials in SDIF files.
//
// Reading understands three families of frames: sinusoidal tracks (1TRC,
// 1HRM, RBEP: one row per breakpoint, column 0 the partial index), short-
// time spectra (1STF, 1GB0: one row per bin) and two text frames, 1NVT
// (the document information, name-value pairs) and 1TYP (extra columns of
// a matrix type). Writing produces the document layout (1TRC with time
// offsets, as Save writes), an RBEP export and two 1TRC exports on common
// frame times.
//
// Units: times in seconds, frequencies in Hz, linear amplitudes, phases in
// radians. Main thread only: progress and cancel go through
// SetReadProgress, and the reader settings are reloaded at every read.

#include "formats/ReadDamage.h"
#include "model/PartialSet.h"
#include "model/PropertyMap.h"

#include <cstdio>
#include <map>
#include <string>

// Column names that a 1TYP declaration may give extra 1TRC columns, and
// where their values go: 0..5 a breakpoint value, -1 ignored, -2 time
// offset (added to the frame time), -3 skip flag (non-zero drops the row).
extern std::map<std::string, int> gColumnNames;
// The target of a column holding the partial's harmonic number ("harmonic").
constexpr int kSdifHarmonicTarget = -4;

enum ZTSdifWriteMode : int {
  kSdifWriteRBEP = -1,
  kSdifWriteDocument = 0,
  kSdifWrite1TRCResampled = 1,
  kSdifWrite1TRCExact = 2,
  kSdifWrite1HRM = 3,
};

// Harmonic numbers (ZT_Par::harmonic) in SDIF.
// - The document layout: when any partial has a harmonic number, the 1TRC
//   matrices get one more column, declared "harmonic" in the 1TYP frame
//   ("{ 1MTD 1TRC { time_offset, bandwidth, harmonic } }"), holding the
//   partial's number (0 for none) on every row. Readers that do not know
//   the name ignore the column (an unknown declared name maps to -1), so
//   such files open everywhere; this reader gives the partial the number
//   of its rows. Without harmonic numbers the layout is unchanged.
// - The 1HRM export (kSdifWrite1HRM): the harmonic partials only (a
//   partial without a number is left out, and a log line says how many),
//   frames at every breakpoint time of any of them, each row index =
//   harmonic number, frequency, amplitude, phase (4 columns, the standard
//   1HRM matrix), interpolated where a partial has no breakpoint. Where a
//   harmonic falls silent between two of its partials, a frame without it
//   lies between them (an empty frame when no other harmonic sounds).
// - Reading 1HRM: a row's index is its harmonic number (numbers above
//   kMaxHarmonicNumber or below 1 give none). In a 1HRM file of this
//   program (its export says so in 1NVT "WrittenBy"), a harmonic missing
//   from a handled frame ends its partial: its next row starts a new one.
//   Other programs' 1HRM files are read like 1TRC, one partial per index.

// The document layout's 1NVT entry for a set of three values per
// breakpoint (time, frequency, amplitude): its rows carry the phase column
// every 1TRC row has, and this entry tells this program's reader to leave
// it out again. It is not part of the document information: writing adds
// it, reading removes it.
constexpr const char* kSdifValuesPerBreakpointKey = "ValuesPerBreakpoint";

// A file this program wrote in its document layout (the 1NVT "WrittenBy"
// entry begins with "ZOLTA_Version") is read as it was written: one partial
// per index, in index order, every row kept, times as frame time plus
// offset. The reader settings (zero-amplitude spans, zero-point
// frequencies, ignored offsets) apply to files from other programs.

// Whether info names this program as the writer ("WrittenBy" begins with
// "ZOLTA_Version", as Save stores it).
bool WrittenByThisProgram(const ZTPropertyMap& info);

// Once per process: the byte layer, its memory functions, gColumnNames.
bool InitializeSDIF();

// Appends the partials of the SDIF file at path to set and its name-value
// pairs to info. False (silently) when the file cannot be opened or is not
// SDIF, and false after a logged read error or a cancel. When the file is
// SDIF but has no frame this reader handles, the "No valid frames" alert is
// shown, *noValidFrames is set, and the result is true with no partials:
// the caller must then try no other format and show nothing more.
// A frame whose matrices do not fit its own size, or that cannot be read,
// is passed over by that size when a frame header follows there; when
// frames were handled before damage that cannot be passed, reading stops
// and keeps them. Either way *damage (when given) says where and how much.
bool ReadSDIFFile(const char* path, ZT_ParSet& set, ZTPropertyMap& info, bool* noValidFrames = nullptr,
                  ZTReadDamage* damage = nullptr);
// The same on an open stream positioned at the global header; size is the
// stream's length in bytes for progress (0 when unknown).
bool ReadSDIFStream(FILE* file, long size, ZT_ParSet& set, ZTPropertyMap& info, bool* noValidFrames = nullptr,
                    ZTReadDamage* damage = nullptr);
// The frame loop, on a stream positioned at the first frame.
bool Read1TRCData(FILE* file, ZT_ParSet& set, long size, ZTPropertyMap& info, bool* noValidFrames = nullptr,
                  ZTReadDamage* damage = nullptr);

// Writes set to path through a temporary file in path's folder that
// replaces path only when every frame was written. mode: ZTSdifWriteMode
// (any other negative value writes the document layout). info goes to the
// 1NVT frame (values with blanks replaced by "_").
bool WriteSDIFFile(const char* path, ZT_ParSet& set, const ZTPropertyMap& info, int mode);
// The same on an open stream, for callers that manage the file themselves.
bool WriteSDIFStream(FILE* file, ZT_ParSet& set, const ZTPropertyMap& info, int mode);

// The pieces of writing, each on an open stream.
bool Write1NVTData(FILE* file, const ZTPropertyMap& info);
bool Write1TYPData(FILE* file, ZT_ParSet& set);
// The 1TYP frame of the document layout: the time offset column, then the
// bandwidth and harmonic columns when asked for.
bool Write1TYPFrame(FILE* file, bool bandwidth, bool harmonic);
// Everything of the document layout before its 1TRC frames, for partials
// of valuesPerBreakpoint values (that of the set's first partial, 0 for an
// empty set): the global header, the 1NVT frame of info (with the entry
// for three values per breakpoint when this program wrote it) and the 1TYP
// frame.
bool WriteDocumentHeaders(FILE* file, const ZTPropertyMap& info, int valuesPerBreakpoint, bool harmonicColumn);
// One frame of one float32 matrix of count floats. The headers' type codes
// and column count must be set; sizes, rows and time are filled in here.
struct SDIF_FrameHeader;
struct SDIF_MatrixHeader;
bool WriteSDIFFrame(FILE* file, SDIF_MatrixHeader& matrixHeader, SDIF_FrameHeader& frameHeader,
                    const float* data, int count, double time);
// The document layout (type "1TRC") and the RBEP export (type "RBEP"):
// every breakpoint once, at frame time + offset, at most one row per
// partial in a frame.
bool WriteTimeOffsetFrameData(FILE* file, ZT_ParSet& set, const char* matrixType);
// The 1TRC exports: frames at the preference's resampling interval
// (resample) or at every breakpoint time (exact), each holding the partials
// present at that time (interpolated where they have no breakpoint).
bool WriteExact1TRCData(FILE* file, ZT_ParSet& set, bool interpolate, bool resample);
// The 1HRM export (see above): false, logged, when no partial has a
// harmonic number.
bool Write1HRMData(FILE* file, ZT_ParSet& set);
