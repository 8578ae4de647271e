#include "soundfile/SoundFileFormats.h"

#include "host/HostServices.h"
#include "host/Preferences.h"

const ZTSoundFileFormat g_sound_file_formats[kSoundFileFormatCount] = {
    {"AIFF (Apple/SGI)", SF_FORMAT_AIFF, "aiff"},
    {"WAV (Microsoft)", SF_FORMAT_WAV, "wav"},
    {"AU (Sun/NeXT)", SF_FORMAT_AU, "au"},
    {"snd (Sun/NeXT)", SF_FORMAT_AU, "snd"},
    {"CAF (Apple Core Audio File)", SF_FORMAT_CAF, "caf"},
    {"RAW (header-less)", SF_FORMAT_RAW, "raw"},
};

const ZTSoundDataFormat g_sound_data_formats[kSoundDataFormatCount] = {
    {"8 bit PCM", SF_FORMAT_PCM_S8},  {"16 bit PCM", SF_FORMAT_PCM_16},   {"24 bit PCM", SF_FORMAT_PCM_24},
    {"32 bit PCM", SF_FORMAT_PCM_32}, {"32 bit float", SF_FORMAT_FLOAT}, {"64 bit float", SF_FORMAT_DOUBLE},
};

namespace {
// Names chosen by the innermost StSoundFormatOverride; empty = preference.
wxString sOverrideFile, sOverrideData;
} // namespace

int FindSoundFileFormat(const wxString& name) {
  for (int i = 0; i < kSoundFileFormatCount; ++i)
    if (name == g_sound_file_formats[i].name) return i;
  return -1;
}

int FindSoundDataFormat(const wxString& name) {
  for (int i = 0; i < kSoundDataFormatCount; ++i)
    if (name == g_sound_data_formats[i].name) return i;
  return -1;
}

int FindSoundFileFormatByExtension(const wxString& ext) {
  wxString lower = ext.Lower();
  if (lower == "aif") lower = "aiff";
  for (int i = 0; i < kSoundFileFormatCount; ++i)
    if (lower == g_sound_file_formats[i].extension) return i;
  return -1;
}

int GetNamedSoundFileFormat(const wxString& name, wxString* extension) {
  const int row = FindSoundFileFormat(name);
  if (extension) *extension = row < 0 ? "aiff" : g_sound_file_formats[row].extension;
  return row < 0 ? SF_FORMAT_AIFF : g_sound_file_formats[row].majorFormat;
}

bool SetupDefaultSoundFormat(SF_INFO* info) {
  wxString fileName, dataName;
  if (sOverrideFile.empty()) ReadPref("sound_file_format", &fileName);
  else fileName = sOverrideFile;
  if (sOverrideData.empty()) ReadPref("sound_data_format", &dataName);
  else dataName = sOverrideData;

  const int dataRow = FindSoundDataFormat(dataName);
  info->format = GetNamedSoundFileFormat(fileName, nullptr);
  info->format |= dataRow < 0 ? SF_FORMAT_PCM_16 : g_sound_data_formats[dataRow].subtype;
  return WarnSoundFormatCheck(info, fileName, dataName);
}

bool WarnSoundFormatCheck(SF_INFO* info, const wxString& fileFormatName, const wxString& dataFormatName) {
  if (sf_format_check(info)) return true;
  ShowErrorDialog("The selected sound file format cannot be used.",
                  "The chosen file format (" + fileFormatName + ") may not support the chosen data format (" +
                      dataFormatName + ").");
  return false;
}

StSoundFormatOverride::StSoundFormatOverride(const wxString& fileFormatName, const wxString& dataFormatName)
    : previousFile_(sOverrideFile), previousData_(sOverrideData) {
  sOverrideFile = fileFormatName;
  sOverrideData = dataFormatName;
}

StSoundFormatOverride::~StSoundFormatOverride() {
  sOverrideFile = previousFile_;
  sOverrideData = previousData_;
}
