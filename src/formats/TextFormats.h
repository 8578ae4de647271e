#pragma once
// The plain-text partial formats: "par-text-partials-format" (one line per
// partial), "par-text-frame-format" (one line per resampled frame), the
// coll format (one line per breakpoint index) and the OM text format
// beginning with "omTr" (read only).
//
// Readers append partials of three values per breakpoint (time s,
// frequency Hz, linear amplitude) to the set they are given and never
// clear it. A reader whose header test fails returns false without logging,
// so the import can try the next format. Writers never change the set and
// write through a temporary file that replaces the target only when the
// whole file was written. Main thread only (progress and cancel).

#include "formats/ReadDamage.h"
#include "model/PartialSet.h"

#include <cstdio>

bool ReadTextPartialsFormat(const char* path, ZT_ParSet& set);
// A frame earlier than the one before ends the reading; the frames before
// it are kept and *damage (when given) says where it ends.
bool ReadTextFrameFormat(const char* path, ZT_ParSet& set, ZTReadDamage* damage = nullptr);
bool ReadOMTextFormat(const char* path, ZT_ParSet& set);
bool ReadCollTextFormat(const char* path, ZT_ParSet& set);

bool WriteTextPartialsFormat(const char* path, ZT_ParSet& set);
bool WriteTextFrameFormat(const char* path, ZT_ParSet& set);
bool WriteCollTextFormat(const char* path, ZT_ParSet& set);

// The same on open streams positioned at the start (readers) or on an
// empty stream (writers); these leave the stream open. Writers return
// false when the user cancels or a write fails.
bool ReadTextPartialsStream(FILE* file, ZT_ParSet& set);
bool ReadTextFrameStream(FILE* file, ZT_ParSet& set);
// The same, saying in *damage where an out-of-order frame ended the reading.
bool ReadTextFrameStreamNotingDamage(FILE* file, ZT_ParSet& set, ZTReadDamage* damage);
bool ReadOMTextStream(FILE* file, ZT_ParSet& set);
bool ReadCollTextStream(FILE* file, ZT_ParSet& set);
bool WriteTextPartialsStream(FILE* file, ZT_ParSet& set);
bool WriteTextFrameStream(FILE* file, ZT_ParSet& set);
bool WriteCollTextStream(FILE* file, ZT_ParSet& set);
