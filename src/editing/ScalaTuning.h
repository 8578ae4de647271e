#pragma once
// Scala scale files (.scl), the text form in which musicians exchange
// tunings, read strictly into a ZTTuning.
//
// The format: lines beginning with "!" are comments anywhere. The first
// other line is the description (may be empty); the next is the number of
// pitches N; the next N are the pitches, one per line, each a number
// followed, after white space, by anything: a number with a "." is in cents
// ("701.955", "-5.", ".5"), otherwise it is a ratio "a/b" or a whole number
// "a" (a/1) of positive integers. The last pitch is the period (the formal
// octave); the tuning's degrees are 1/1 and the others, reduced into one
// period. Anything else is refused with the line and the reason, and no
// tuning is returned: a count that is not a whole number, fewer or more
// pitch lines than counted, a ratio with 0 or a sign, a period not above
// 1/1, a file over 1 MiB or with a zero byte.

#include "editing/FrequencyWarp.h"

#include <string>

// Limits that keep a hostile file from costing memory or time.
constexpr long kScalaMaxFileBytes = 1L << 20;
constexpr int kScalaMaxPitches = 10000;

// Parses text (the file's contents; name only for messages). The tuning's
// reference is left at its default; the caller sets it.
bool ParseScalaTuning(const std::string& text, const std::string& name, ZTTuning& tuning, std::string& error);
// Reads and parses the file at path (UTF-8); error names the file.
bool ReadScalaTuning(const std::string& path, ZTTuning& tuning, std::string& error);
