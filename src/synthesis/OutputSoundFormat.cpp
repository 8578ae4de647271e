#include "synthesis/OutputSoundFormat.h"

#include "host/HostServices.h"
#include "soundfile/SoundFileFormats.h"

#include <wx/filename.h>

wxString WritableSoundExtensions() {
  wxString list;
  for (int row = 0; row < kSoundFileFormatCount; ++row) {
    if (!SoundFileFormatWritable(row)) continue;
    const wxString extension = g_sound_file_formats[row].extension;
    if (!list.empty()) list << ", ";
    list << "." << extension;
    if (extension == "aiff") list << ", .aif";
  }
  return list;
}

bool ChooseOutputFileFormat(const wxString& path, const wxString& explicitName, wxString* fileFormatName) {
  if (!explicitName.empty()) {
    *fileFormatName = explicitName; // may be the same string
    return true;
  }
  fileFormatName->clear();
  const wxFileName name(path);
  if (!name.HasExt()) return true;
  const int row = FindSoundFileFormatByExtension(name.GetExt());
  if (row >= 0 && SoundFileFormatWritable(row)) {
    *fileFormatName = g_sound_file_formats[row].name;
    return true;
  }
  ShowErrorDialog("Cannot write \"" + name.GetFullName() + "\"",
                  "sound files can be written with the extensions " + WritableSoundExtensions());
  return false;
}
