// zolta-cli subtract: the residual of one sound file minus another.

#include "analysis/SoundSubtraction.h"
#include "cli/Commands.h"
#include "cli/TerminalHost.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "synthesis/SoundFileFormats.h"

#include <wx/filename.h>

#include <memory>
#include <string>

namespace {

struct SubtractOptions {
  std::string source, subtrahend, output;
  std::string fileFormat, dataFormat; // table names; empty: preference or extension
};

wxString NameList(bool files) {
  wxString list;
  const int count = files ? kSoundFileFormatCount : kSoundDataFormatCount;
  for (int i = 0; i < count; ++i) {
    if (i) list << ", ";
    list << "\"" << (files ? g_sound_file_formats[i].name : g_sound_data_formats[i].name) << "\"";
  }
  return list;
}

int RunSubtract(const SubtractOptions& options) {
  wxString fileFormat = wxString::FromUTF8(options.fileFormat);
  const wxString dataFormat = wxString::FromUTF8(options.dataFormat);
  if (!fileFormat.empty() && FindSoundFileFormat(fileFormat) < 0) {
    ShowErrorDialog("Unknown file format \"" + fileFormat + "\"", "use one of " + NameList(true));
    return 1;
  }
  if (!dataFormat.empty() && FindSoundDataFormat(dataFormat) < 0) {
    ShowErrorDialog("Unknown data format \"" + dataFormat + "\"", "use one of " + NameList(false));
    return 1;
  }
  const wxString output = wxString::FromUTF8(options.output);
  if (fileFormat.empty()) {
    // Without --file-format a known extension of the output chooses.
    const int row = FindSoundFileFormatByExtension(wxFileName(output).GetExt());
    if (row >= 0) fileFormat = g_sound_file_formats[row].name;
  }

  StSoundFormatOverride formats(fileFormat, dataFormat);
  wxString reason;
  bool done = false;
  {
    StProgressDialog progress("Subtract", "Subtracting files...");
    done = SubtractSoundFiles(options.source.c_str(), options.subtrahend.c_str(), options.output.c_str(),
                              &reason);
  }
  if (!done) {
    // A refused format has been reported already.
    const auto* terminal = dynamic_cast<const TerminalHost*>(&HostServices());
    if (!reason.empty() && !(terminal && terminal->ErrorShown()))
      ShowErrorDialog("Error writing file \"" + wxFileName(output).GetFullName() + "\"", reason);
    return 1;
  }
  return 0;
}

} // namespace

void RegisterSubtractCommand(CLI::App& app) {
  auto options = std::make_shared<SubtractOptions>();
  CLI::App* sub = app.add_subcommand("subtract", "Write the residual of sound A minus sound B (one channel)");
  sub->add_option("A", options->source, "Source sound file")->required();
  sub->add_option("B", options->subtrahend, "Sound file to subtract")->required();
  sub->add_option("-o,--output", options->output, "Sound file to write")->required();
  sub->add_option(
      "--file-format", options->fileFormat,
      "File format by name, e.g. \"WAV (Microsoft)\" (default: the extension of the output, else the "
      "preference)");
  sub->add_option("--data-format", options->dataFormat,
                  "Data format by name, e.g. \"24 bit PCM\" (default: the preference)");
  AddCommand(sub, [options]() { return RunSubtract(*options); });
}
