/*
 * Holds the format tables and resolves preference names against them into libsndfile format words.
 * Lookups scan a table in row order and return a row index that callers map to its fields.
 * SetupDefaultSoundFormat joins a file row with either its fixed codec or a data row's subtype and
 * lets sf_format_check judge the pair. A stack of StSoundFormatOverride objects shares two
 * file-scope names that SetupDefaultSoundFormat prefers over the stored preferences.
 */
#include "soundfile/SoundFileFormats.h"

#include "host/HostServices.h"
#include "host/Preferences.h"

// "au" and "snd" share one major format, so the row a name or extension finds decides the
// extension written, not the major format.
const ZTSoundFileFormat g_sound_file_formats[kSoundFileFormatCount] = {
    {"AIFF (Apple/SGI)", SF_FORMAT_AIFF, "aiff", 0},
    {"WAV (Microsoft)", SF_FORMAT_WAV, "wav", 0},
    {"AU (Sun/NeXT)", SF_FORMAT_AU, "au", 0},
    {"snd (Sun/NeXT)", SF_FORMAT_AU, "snd", 0},
    {"CAF (Apple Core Audio File)", SF_FORMAT_CAF, "caf", 0},
    {"RAW (header-less)", SF_FORMAT_RAW, "raw", 0},
    {"FLAC (Free Lossless Audio Codec)", SF_FORMAT_FLAC, "flac", 0},
    {"Ogg Vorbis", SF_FORMAT_OGG, "ogg", SF_FORMAT_VORBIS},
    {"Ogg Opus", SF_FORMAT_OGG, "opus", SF_FORMAT_OPUS},
    {"MP3 (MPEG Layer III)", SF_FORMAT_MPEG, "mp3", SF_FORMAT_MPEG_LAYER_III},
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
  // Maps the short AIFF extension onto the table's, so "AIF" and "aif" both find the AIFF row.
  if (lower == "aif") lower = "aiff";
  for (int i = 0; i < kSoundFileFormatCount; ++i)
    if (lower == g_sound_file_formats[i].extension) return i;
  return -1;
}

bool SoundFileFormatWritable(int row) {
  if (row < 0 || row >= kSoundFileFormatCount) return false;
  // A rate every format takes; 16-bit PCM for the formats without a codec.
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  const ZTSoundFileFormat& f = g_sound_file_formats[row];
  // For example the Ogg Opus row gives SF_FORMAT_OGG | SF_FORMAT_OPUS, and the WAV row gives
  // SF_FORMAT_WAV | SF_FORMAT_PCM_16.
  info.format = f.majorFormat | (f.codec ? f.codec : SF_FORMAT_PCM_16);
  return sf_format_check(&info) != 0;
}

int GetNamedSoundFileFormat(const wxString& name, wxString* extension) {
  const int row = FindSoundFileFormat(name);
  if (extension) *extension = row < 0 ? "aiff" : g_sound_file_formats[row].extension;
  return row < 0 ? SF_FORMAT_AIFF : g_sound_file_formats[row].majorFormat;
}

bool SetupDefaultSoundFormat(SF_INFO* info) {
  wxString fileName, dataName;
  // Each name is replaced on its own, so the file format may come from an override while the data
  // format still comes from the preference store.
  if (sOverrideFile.empty()) ReadPref("sound_file_format", &fileName);
  else fileName = sOverrideFile;
  if (sOverrideData.empty()) ReadPref("sound_data_format", &dataName);
  else dataName = sOverrideData;

  const int fileRow = FindSoundFileFormat(fileName), dataRow = FindSoundDataFormat(dataName);
  info->format = GetNamedSoundFileFormat(fileName, nullptr);
  // A compressed row ignores the data name entirely; "MP3 (MPEG Layer III)" with "24 bit PCM"
  // yields SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, though the warning still names both.
  if (fileRow >= 0 && g_sound_file_formats[fileRow].codec)
    info->format |= g_sound_file_formats[fileRow].codec;
  else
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

// Saves the names active before this override, so nested overrides restore them in reverse order
// as each is destroyed.
StSoundFormatOverride::StSoundFormatOverride(const wxString& fileFormatName, const wxString& dataFormatName)
    : previousFile_(sOverrideFile), previousData_(sOverrideData) {
  sOverrideFile = fileFormatName;
  sOverrideData = dataFormatName;
}

StSoundFormatOverride::~StSoundFormatOverride() {
  sOverrideFile = previousFile_;
  sOverrideData = previousData_;
}
