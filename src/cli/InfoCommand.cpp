// zolta-cli info FILE: reads an analysis file as Open does and prints the
// statistics report (with the file's 1NVT entries) on stdout, or with
// --json the same numbers as one JSON object.

#include "cli/Commands.h"
#include "cli/StatisticsJson.h"
#include "formats/ImportData.h"

#include <cstdio>
#include <memory>
#include <string>

void RegisterInfoCommand(CLI::App& app) {
  auto* sub = app.add_subcommand("info", "Print the statistics of a partial file (SDIF, ATS, text, SNDAN)");
  auto path = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  AddInputFile(sub, "FILE", *path, ZTInputKind::kAnalysis, "Analysis file to read");
  sub->add_flag("--json", *json, "Print the statistics as one JSON object instead of the report");
  AddCommand(sub, [path, json] {
    if (*json)
      QuietReportForJson();
    else
      PrintReportHeading(*path);
    ZTImportedData data;
    if (!ImportAnalysisInput(*path, data)) return kExitFailure;
    if (*json) std::fputs(StatisticsJson(*path, std::string(), data.sampleRate, *data.set, data.info).c_str(), stdout);
    return 0;
  });
}
