// zolta-cli subtract: the residual of one sound file minus another.

#include "cli/Commands.h"
#include "cli/SoundFormatOptions.h"
#include "cli/TerminalHost.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundSubtraction.h"
#include "synthesis/SubtractionInputs.h"

#include <wx/filename.h>

#include <memory>
#include <string>

namespace {

// Shared with the command lambda through a shared_ptr, so CLI11 can still write into it after
// registration returns.
struct SubtractOptions {
  std::string source, subtrahend, output;
  SoundFormatOptions formats;
};

// Checks run in order before anything is written: the format names, then each input, then that the
// two rates agree. The first failure returns 1.
int RunSubtract(const SubtractOptions& options) {
  const wxString output = wxString::FromUTF8(options.output);
  wxString fileFormat, dataFormat;
  if (!ResolveSoundFormats(options.formats, output, fileFormat, dataFormat)) return 1;
  ZTSubtractionInput source, subtrahend;
  if (!CheckSubtractionInput(wxString::FromUTF8(options.source), &source) ||
      !CheckSubtractionInput(wxString::FromUTF8(options.subtrahend), &subtrahend) ||
      !CheckSubtractionRates(source, subtrahend))
    return 1;

  // Kept alive across SubtractSoundFiles below, so the resolved names apply to that write.
  StSoundFormatOverride formats(fileFormat, dataFormat);
  wxString reason;
  bool done = false;
  {
    // The inner scope ends the progress display before any error is printed.
    StProgressDialog progress("Subtract", "Subtracting files...");
    done = SubtractSoundFiles(options.source.c_str(), options.subtrahend.c_str(), options.output.c_str(),
                              &reason);
  }
  if (!done) {
    // A refused format has been reported already.
    const auto* terminal = dynamic_cast<const TerminalHost*>(&HostServices());
    // Printed only when a reason came back and a terminal host has not already shown an error.
    // Under any other host, a non-empty reason always shows the dialog.
    if (!reason.empty() && !(terminal && terminal->ErrorShown()))
      ShowErrorDialog("Error writing file \"" + wxFileName(output).GetFullName() + "\"", reason);
    return 1;
  }
  return 0;
}

} // namespace

void RegisterSubtractCommand(CLI::App& app) {
  // Shared with the lambda registered below, which keeps the options alive while CLI11 parses into
  // them.
  auto options = std::make_shared<SubtractOptions>();
  CLI::App* sub = app.add_subcommand("subtract", "Write the residual of sound A minus sound B (one channel)");
  AddInputFile(sub, "A", options->source, ZTInputKind::kSound, "Source sound file");
  AddInputFile(sub, "B", options->subtrahend, ZTInputKind::kSound, "Sound file to subtract");
  sub->add_option("-o,--output", options->output, "Sound file to write")->required();
  AddSoundFormatOptions(sub, options->formats);
  AddCommand(sub, [options]() { return RunSubtract(*options); });
}
