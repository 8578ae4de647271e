#pragma once
// --json of info and analyze: the statistics report of a partial set as one
// JSON object on stdout, for scripts, instead of the text report.

#include "model/PartialSet.h"
#include "model/PropertyMap.h"

#include <string>

// The object: "file", "output" (only when output is not empty),
// "sample_rate" (Hz), "partials", "points", "elements_per_point",
// "storage_mb", "shortest_partial_points", "longest_partial_points",
// "partials_under_half_second", "partials_half_to_one_second",
// "partials_over_one_second", "max_noise" (null without a noise column),
// "start_time" and "end_time" (s), "harmonic_partials" (partials with a
// harmonic number), "harmonics" (an object from each harmonic number that
// occurs, as text, to its partial count; {} when none), and "info": the name-value entries
// (numbers and booleans as such, everything else as strings). One line,
// newline-terminated.
std::string StatisticsJson(const std::string& file, const std::string& output, double sampleRate,
                           const ZT_ParSet& set, const ZTPropertyMap& info);

// Quiets the terminal's report lines for a run that prints JSON instead.
void QuietReportForJson();

// The first line of a text report: "File: " and the input's path, so that
// the reports of many runs printed together can be told apart.
void PrintReportHeading(const std::string& path);
