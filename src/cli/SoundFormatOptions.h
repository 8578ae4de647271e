#pragma once
// --file-format and --data-format of the commands that write sound files
// (synth, subtract): the options themselves, and their resolution into
// format-table names.

#include <CLI/CLI.hpp>
#include <wx/string.h>

#include <string>

struct SoundFormatOptions {
  std::string fileFormat, dataFormat; // table names as typed; empty: not given
};

void AddSoundFormatOptions(CLI::App* sub, SoundFormatOptions& options);

// The names to use for output: the file format from the option, else the
// one output's extension names (ChooseOutputFileFormat: an extension that
// names no format libsndfile can write is refused), else empty for an
// output without extension (the preference decides); the data format from
// the option, else empty. An unknown name is reported (one alert listing
// the known names) and the result is false.
bool ResolveSoundFormats(const SoundFormatOptions& options, const wxString& output, wxString& fileFormat,
                         wxString& dataFormat);
