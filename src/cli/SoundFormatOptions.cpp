#include "cli/SoundFormatOptions.h"

#include "host/HostServices.h"
#include "soundfile/SoundFileFormats.h"
#include "synthesis/OutputSoundFormat.h"

#include <wx/filename.h>

namespace {
wxString NameList(bool files) {
  wxString list;
  const int count = files ? kSoundFileFormatCount : kSoundDataFormatCount;
  for (int i = 0; i < count; ++i) {
    if (files && !SoundFileFormatWritable(i)) continue;
    if (!list.empty()) list << ", ";
    list << "\"" << (files ? g_sound_file_formats[i].name : g_sound_data_formats[i].name) << "\"";
  }
  return list;
}
} // namespace

void AddSoundFormatOptions(CLI::App* sub, SoundFormatOptions& options) {
  sub->add_option("--file-format", options.fileFormat,
                  "File format by name, e.g. \"WAV (Microsoft)\" (default: the format the output's extension "
                  "names; the preference for an output without extension)");
  sub->add_option("--data-format", options.dataFormat,
                  "Data format by name, e.g. \"24 bit PCM\" (default: the preference)");
}

bool ResolveSoundFormats(const SoundFormatOptions& options, const wxString& output, wxString& fileFormat,
                         wxString& dataFormat) {
  fileFormat = wxString::FromUTF8(options.fileFormat);
  dataFormat = wxString::FromUTF8(options.dataFormat);
  if (!fileFormat.empty() && FindSoundFileFormat(fileFormat) < 0) {
    ShowErrorDialog("Unknown file format \"" + fileFormat + "\"", "use one of " + NameList(true));
    return false;
  }
  if (!dataFormat.empty() && FindSoundDataFormat(dataFormat) < 0) {
    ShowErrorDialog("Unknown data format \"" + dataFormat + "\"", "use one of " + NameList(false));
    return false;
  }
  return ChooseOutputFileFormat(output, fileFormat, &fileFormat);
}
