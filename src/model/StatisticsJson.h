#pragma once
// The statistics report of a partial set as one JSON object, for scripts:
// zolta-cli's --json of info and analyze, and the Python module's statistics.

#include "model/PartialSet.h"
#include "model/PropertyMap.h"

#include <string>

// The object: "file", "output" (only when output is not empty),
// "sample_rate" (Hz), "partials", "points", "elements_per_point",
// "storage_mb", "shortest_partial_points", "longest_partial_points",
// "partials_under_half_second", "partials_half_to_one_second",
// "partials_over_one_second", "max_noise" (null without a noise column),
// "start_time" and "end_time" (s), and "info": the name-value entries
// (numbers and booleans as such, everything else as strings). One line,
// newline-terminated.
std::string StatisticsJson(const std::string& file, const std::string& output, double sampleRate,
                           const ZT_ParSet& set, const ZTPropertyMap& info);
