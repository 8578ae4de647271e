#pragma once
// The statistics report of a partial set, written to the log with
// wxLogMessage: the document information entries (when info is given and
// not empty), partial and breakpoint counts, the storage estimate, the
// shortest and longest partials in breakpoints, how many partials last
// under 0.5 s, 0.5-1 s and longer, and the largest noise value when the
// breakpoints carry one. Shown after an analysis (info null) and after an
// import, and printed by `zolta-cli info`. Main thread.

#include "model/PartialSet.h"
#include "model/PropertyMap.h"

#include <vector>

// The numbers of the report, for front ends that print them in another form
// (zolta-cli's --json).
struct ZTPartialStatistics {
  int partials = 0;
  long points = 0;           // breakpoints of all partials
  int elementsPerPoint = 0;  // values per breakpoint of the first partial
  double storageMB = 0.0;    // estimate of the set's size in memory, MiB
  int shortestPoints = 0, longestPoints = 0; // breakpoints of the shortest and longest partial
  int underHalfSecond = 0, halfToOneSecond = 0, overOneSecond = 0; // partials by duration
  bool hasNoise = false;     // breakpoints carry a noise value (more than 4 elements)
  float maxNoise = 0.0f;     // the largest, when hasNoise
  float startTime = 0.0f, endTime = 0.0f; // s, of the set
  // Partials by harmonic number (Partial.h): perHarmonic[k] partials follow
  // harmonic k, for k from 1 to the highest present (entry 0 unused);
  // empty when no partial has a number. harmonicPartials is their sum.
  std::vector<int> perHarmonic;
  int harmonicPartials = 0;
};

ZTPartialStatistics GatherStatistics(const ZT_ParSet& set);

void PrintStatistics(const ZT_ParSet& set, const ZTPropertyMap* info);
