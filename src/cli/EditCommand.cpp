// zolta-cli edit IN -o OUT OPERATION...: reads IN like convert, applies the
// operations in the order given through the document window's own edit
// functions, and writes OUT as convert does. Every operation is checked
// before IN is read; a bad one, or one the core refuses, ends the command
// with one error line and OUT is not written. Reports (average
// frequencies) go to stdout, warnings and progress to stderr.

#include "cli/Commands.h"
#include "editing/EditOperations.h"
#include "cli/PartialOutput.h"
#include "cli/TerminalHost.h"
#include "formats/ImportData.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "model/PartialSet.h"

#include <string>
#include <vector>

namespace {

struct EditOptions {
  std::string in, out, format = "sdif";
  std::vector<std::string> operations;
};

int RunEdit(const EditOptions& o) {
  std::vector<EditOperation> operations(o.operations.size());
  for (size_t i = 0; i < o.operations.size(); ++i) {
    std::string error;
    if (!ParseEditOperation(o.operations[i], operations[i], error)) {
      ShowErrorDialog(wxString::FromUTF8(error.c_str()), wxEmptyString);
      return kExitUsage;
    }
  }

  // stdout carries the reports asked for and nothing else: the readers'
  // and writers' information lines stay back.
  TerminalHost* terminal = dynamic_cast<TerminalHost*>(&HostServices());
  auto showReports = [terminal](bool show) {
    if (terminal) terminal->SetQuiet(!show);
  };
  showReports(false);

  ZTImportedData data;
  if (!ImportAnalysisInput(o.in, data)) return kExitFailure;
  EditSession session{data.set, nullptr, showReports};
  for (const EditOperation& op : operations)
    if (!ApplyEditOperation(op, session)) return kExitFailure;
  return WritePartialOutput(o.out, o.format, data) ? 0 : kExitFailure;
}

} // namespace

void RegisterEditCommand(CLI::App& app) {
  auto* sub = app.add_subcommand(
      "edit", "Edit a partial file: select, transform, cut, join ... and write the result");
  auto options = std::make_shared<EditOptions>();
  AddInputFile(sub, "IN", options->in, ZTInputKind::kAnalysis, "Analysis file to read");
  sub->add_option("-o,--output", options->out, "File to write")->required();
  AddPartialFormatOption(sub, options->format);
  sub->add_option("OPERATION", options->operations,
                  "Edit operations, applied in the order given (listed below)")
      ->required();
  sub->footer(EditOperationsHelp());
  AddCommand(sub, [options] { return RunEdit(*options); });
}
