// zolta-cli convert IN -o OUT [--format F]: reads like info, then writes
// the document SDIF layout as Save does (sdif) or one of the export
// formats. Output goes through a temporary file: a failure leaves nothing
// new under OUT.

#include "cli/Commands.h"
#include "cli/PartialOutput.h"
#include "formats/ImportData.h"
#include "host/Progress.h"

#include <string>

namespace {

struct ConvertOptions {
  std::string in, out, format = "sdif";
};

int RunConvert(const ConvertOptions& o) {
  ZTImportedData data;
  if (!ImportAnalysisInput(o.in, data)) return kExitFailure;
  return WritePartialOutput(o.out, o.format, data) ? 0 : kExitFailure;
}

} // namespace

void RegisterConvertCommand(CLI::App& app) {
  auto* sub = app.add_subcommand("convert", "Convert a partial file to SDIF or an export format");
  auto options = std::make_shared<ConvertOptions>();
  AddInputFile(sub, "IN", options->in, ZTInputKind::kAnalysis, "Analysis file to read");
  sub->add_option("-o,--output", options->out, "File to write")->required();
  AddPartialFormatOption(sub, options->format);
  AddCommand(sub, [options] { return RunConvert(*options); }, ZTCommandOutput::kQuietOnSuccess);
}
