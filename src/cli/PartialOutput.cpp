#include "cli/PartialOutput.h"

#include "cli/Commands.h"

#include "formats/ImportData.h"
#include "formats/PartialFormatNames.h"
#include "formats/SaveData.h"
#include "host/HostServices.h"
#include "host/Progress.h"

void AddPartialFormatOption(CLI::App* sub, std::string& format) {
  sub->add_option("--format", format, "Output format (default sdif, the document layout)")
      ->check(CLI::IsMember(PartialFormatNames()));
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
    if (data.set->count == 0)
      detail = "the file holds no partials";
    else if (detail.empty())
      detail = "nothing was written";
    ShowErrorDialog("Could not write \"" + path + "\"", detail);
  }
  return written;
}
