// zolta-cli convert IN -o OUT [--format F]: reads like info, then writes
// the document SDIF layout as Save does (sdif) or one of the export
// formats. Output goes through a temporary file: a failure leaves nothing
// new under OUT.

#include "cli/Commands.h"
#include "formats/ImportData.h"
#include "formats/SaveData.h"
#include "host/HostServices.h"
#include "host/Progress.h"

#include <map>
#include <string>

namespace {

struct ConvertOptions {
  std::string in, out, format = "sdif";
};

const std::map<std::string, int>& ExportIds() {
  static const std::map<std::string, int> ids = {
      {"1trc-resampled", kExportSdif1TRCResampled},
      {"1trc-exact", kExportSdif1TRCExact},
      {"rbep", kExportSdifRBEP},
      {"text-frames", kExportTextFrames},
      {"text-partials", kExportTextPartials},
      {"coll", kExportColl},
  };
  return ids;
}

int RunConvert(const ConvertOptions& o) {
  ZTImportedData data;
  if (!ImportAnalysisInput(o.in, data)) return kExitFailure;
  const wxString out = wxString::FromUTF8(o.out.c_str());
  bool written;
  if (o.format == "sdif") {
    StProgressDialog progress("Save", "Saving file...");
    written = SaveDocumentData(out, *data.set, data.info, data.sampleRate);
  } else {
    StProgressDialog progress("Export", "Exporting file...");
    written = ExportDocumentData(out, *data.set, ExportIds().at(o.format));
  }
  if (!written) {
    // The writer has logged its reason; an empty set is the one it leaves unsaid.
    const std::string reason = WriteFailureReason(o.out);
    wxString detail = wxString::FromUTF8(reason.c_str());
    if (data.set->count == 0)
      detail = "the file holds no partials";
    else if (detail.empty())
      detail = "nothing was written";
    ShowErrorDialog("Could not write \"" + out + "\"", detail);
    return kExitFailure;
  }
  return 0;
}

} // namespace

void RegisterConvertCommand(CLI::App& app) {
  auto* sub = app.add_subcommand("convert", "Convert a partial file to SDIF or an export format");
  auto options = std::make_shared<ConvertOptions>();
  AddInputFile(sub, "IN", options->in, ZTInputKind::kAnalysis, "Analysis file to read");
  sub->add_option("-o,--output", options->out, "File to write")->required();
  std::vector<std::string> formats = {"sdif"};
  for (const auto& entry : ExportIds()) formats.push_back(entry.first);
  sub->add_option("--format", options->format, "Output format (default sdif, the document layout)")
      ->check(CLI::IsMember(formats));
  auto run = [options] { return RunConvert(*options); };
  AddCommand(sub, run, ZTCommandOutput::kQuietOnSuccess);
}
