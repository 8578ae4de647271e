/*
 * Registers the two sound-format options on a subcommand, then converts their typed text into
 * wxString names and hands the resolution against the output path to ResolveOutputSoundFormats.
 */
#include "cli/SoundFormatOptions.h"

#include "synthesis/OutputSoundFormat.h"

void AddSoundFormatOptions(CLI::App* sub, SoundFormatOptions& options) {
  sub->add_option("--file-format", options.fileFormat,
                  "File format by name, e.g. \"WAV (Microsoft)\" (default: the format the output's extension "
                  "names; the preference for an output without extension)");
  sub->add_option("--data-format", options.dataFormat,
                  "Data format by name, e.g. \"24 bit PCM\" (default: the preference)");
}

bool ResolveSoundFormats(const SoundFormatOptions& options, const wxString& output, wxString& fileFormat,
                         wxString& dataFormat) {
  // CLI11 stores the options as std::string, so they are decoded as UTF-8 here, and non-ASCII
  // format names reach the format table intact.
  return ResolveOutputSoundFormats(wxString::FromUTF8(options.fileFormat), wxString::FromUTF8(options.dataFormat),
                                   output, fileFormat, dataFormat);
}
