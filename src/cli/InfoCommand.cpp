// zolta-cli info FILE: reads an analysis file as Open does and prints the
// statistics report (with the file's 1NVT entries) on stdout.

#include "cli/Commands.h"
#include "formats/ImportData.h"

#include <string>

void RegisterInfoCommand(CLI::App& app) {
  auto* sub = app.add_subcommand("info", "Print the statistics of a partial file (SDIF, ATS, text, SNDAN)");
  auto path = std::make_shared<std::string>();
  AddInputFile(sub, "FILE", *path, ZTInputKind::kAnalysis, "Analysis file to read");
  AddCommand(sub, [path] {
    ZTImportedData data;
    return ImportAnalysisInput(*path, data) ? 0 : kExitFailure;
  });
}
