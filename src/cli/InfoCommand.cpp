// zolta-cli info FILE: reads an analysis file as Open does and prints the
// statistics report (with the file's 1NVT entries) on stdout.

#include "cli/Commands.h"
#include "formats/ImportData.h"
#include "host/Progress.h"

#include <string>

void RegisterInfoCommand(CLI::App& app) {
  auto* sub = app.add_subcommand("info", "Print the statistics of a partial file (SDIF, ATS, text, SNDAN)");
  auto path = std::make_shared<std::string>();
  sub->add_option("FILE", *path, "Analysis file to read")->required();
  AddCommand(sub, [path] {
    StProgressDialog progress("Open", "Opening file...");
    ZTImportedData data;
    return ImportAnalysisData(wxString::FromUTF8(path->c_str()), data) ? 0 : 1;
  });
}
