#pragma once
// --json of info and analyze: the statistics as one JSON object on stdout
// (model/StatisticsJson.h) instead of the text report.

#include "model/StatisticsJson.h"

#include <string>

// Quiets the terminal's report lines for a run that prints JSON instead.
void QuietReportForJson();

// The first line of a text report: "File: " and the input's path, so that
// the reports of many runs printed together can be told apart.
void PrintReportHeading(const std::string& path);
