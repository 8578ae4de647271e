/*
 * Maps --format names to the core's export ids, offers those names as the choices of the --format
 * option, and writes a set of partials. "sdif" goes through the document save path; every other
 * name goes through the export path with its id. When a write fails, one alert is shown whose
 * detail is chosen by WritePartialOutput.
 */
#include "cli/PartialOutput.h"

#include "cli/Commands.h"

#include "formats/ImportData.h"
#include "formats/SaveData.h"
#include "host/HostServices.h"
#include "host/Progress.h"

#include <map>
#include <vector>

namespace {

// A function-local static, built on first use. Because std::map keeps its keys sorted, the
// --format choices after "sdif" come out in alphabetical order, not in the order written here.
const std::map<std::string, int>& ExportIds() {
  static const std::map<std::string, int> ids = {
      {"1trc-resampled", kExportSdif1TRCResampled},
      {"1trc-exact", kExportSdif1TRCExact},
      {"rbep", kExportSdifRBEP},
      {"1hrm", kExportSdif1HRM},
      {"text-frames", kExportTextFrames},
      {"text-partials", kExportTextPartials},
      {"coll", kExportColl},
  };
  return ids;
}

} // namespace

// "sdif" gives 0 and an unknown name gives -1. WritePartialOutput handles "sdif" itself, so 0 is
// never passed to the exporter from there.
int PartialFormatId(const std::string& format) {
  if (format == "sdif") return 0;
  const auto it = ExportIds().find(format);
  return it == ExportIds().end() ? -1 : it->second;
}

void AddPartialFormatOption(CLI::App* sub, std::string& format) {
  std::vector<std::string> formats = {"sdif"};
  for (const auto& entry : ExportIds()) formats.push_back(entry.first);
  sub->add_option("--format", format, "Output format (default sdif, the document layout)")
      ->check(CLI::IsMember(formats));
}

bool WritePartialOutput(const std::string& out, const std::string& format, ZTImportedData& data) {
  const wxString path = wxString::FromUTF8(out.c_str());
  bool written;
  if (format == "sdif") {
    StProgressDialog progress("Save", "Saving file...");
    written = SaveDocumentData(path, *data.set, data.info, data.sampleRate);
  } else {
    StProgressDialog progress("Export", "Exporting file...");
    written = ExportDocumentData(path, *data.set, PartialFormatId(format));
  }
  if (!written) {
    // The writer has logged its reason; an empty set is the one it leaves unsaid.
    wxString detail = wxString::FromUTF8(WriteFailureReason(out).c_str());
    // An empty set overrides whatever the writer logged. "nothing was written" is used only when
    // there is neither a diagnostic nor an empty set.
    if (data.set->count == 0)
      detail = "the file holds no partials";
    else if (detail.empty())
      detail = "nothing was written";
    ShowErrorDialog("Could not write \"" + path + "\"", detail);
  }
  return written;
}
