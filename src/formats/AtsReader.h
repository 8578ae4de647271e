#pragma once
// ATS analysis files: a header of ten float64 values (magic 123.0, sample
// rate, frame size, window size, partials, frames, maximum amplitude,
// maximum frequency, duration, point type), then frames of float64 values.
// Either byte order is accepted: the magic number decides.
//
// The partials get 3 to 5 values per breakpoint by point type (time s,
// frequency Hz, linear amplitude, phase rad, noise). With the preference
// "sdif_exclude_zero_amplitudes" runs of zero-amplitude frames split a file
// partial into several partials, as the SDIF reader does. Main thread only.

#include "model/PartialSet.h"

#include <cstdio>

struct ATSHeader {
  double mag, sr, fs, ws, par, fra, ma, mf, dur, typ;
};

// Appends the file's partials to set. False (silently) when the file is
// not ATS; false with a logged reason when it cannot be opened or is
// damaged, or on cancel.
bool ReadATSFile(const char* path, ZT_ParSet& set);
bool ReadATSStream(FILE* file, ZT_ParSet& set);

void SwapATSHeader(ATSHeader& header);
void SwapDouble64Address(double* value);
