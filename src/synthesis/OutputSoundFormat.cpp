/*
 * Turns the format names a user gave and an output path's extension into the file-format name to
 * write with. Refusals go to an error dialog that lists the accepted names or extensions.
 * ResolveOutputSoundFormats checks the given file and data format names against the tables, then
 * hands the file format to ChooseOutputFileFormat, where a given name wins over the extension.
 */
#include "synthesis/OutputSoundFormat.h"

#include "host/HostServices.h"
#include "soundfile/SoundFileFormats.h"

#include <wx/filename.h>

namespace {
// Quoted, comma-separated names: for file formats only the rows SoundFileFormatWritable accepts,
// for data formats every row; empty when none qualify.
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

wxString WritableSoundExtensions() {
  wxString list;
  for (int row = 0; row < kSoundFileFormatCount; ++row) {
    if (!SoundFileFormatWritable(row)) continue;
    const wxString extension = g_sound_file_formats[row].extension;
    if (!list.empty()) list << ", ";
    list << "." << extension;
    // A writable aiff row also contributes ".aif", giving ".aiff, .aif".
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
  // Not an error: the cleared name leaves the choice open.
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

bool ResolveOutputSoundFormats(const wxString& fileFormatGiven, const wxString& dataFormatGiven,
                               const wxString& output, wxString& fileFormat, wxString& dataFormat) {
  fileFormat = fileFormatGiven;
  dataFormat = dataFormatGiven;
  if (!fileFormat.empty() && FindSoundFileFormat(fileFormat) < 0) {
    ShowErrorDialog("Unknown file format \"" + fileFormat + "\"", "use one of " + NameList(true));
    return false;
  }
  if (!dataFormat.empty() && FindSoundDataFormat(dataFormat) < 0) {
    ShowErrorDialog("Unknown data format \"" + dataFormat + "\"", "use one of " + NameList(false));
    return false;
  }
  // fileFormat is both the explicit name and the result, so a given name is kept as it is; only an
  // empty one is replaced by what the extension names.
  return ChooseOutputFileFormat(output, fileFormat, &fileFormat);
}
