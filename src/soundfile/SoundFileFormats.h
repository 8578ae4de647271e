#pragma once
// The sound-file formats that synthesis, phase-vocoder resynthesis and the
// subtraction residual write: the file-format and data-format tables (whose
// names are what the preferences "sound_file_format" and
// "sound_data_format" store and what the preferences window lists), the
// lookup by name, and the check that libsndfile accepts a pair.
//
// Main thread only: a refused pair is reported with ShowErrorDialog.

#include <sndfile.h>
#include <wx/string.h>

struct ZTSoundFileFormat {
  const char* name;      // display name, as stored in the preference
  int majorFormat;       // libsndfile SF_FORMAT_* major format
  const char* extension; // without the dot
  int codec;             // the subtype a compressed format always uses; 0: the data format decides
};

struct ZTSoundDataFormat {
  const char* name; // display name, as stored in the preference
  int subtype;      // libsndfile SF_FORMAT_* subtype
};

constexpr int kSoundFileFormatCount = 10;
constexpr int kSoundDataFormatCount = 6;
extern const ZTSoundFileFormat g_sound_file_formats[kSoundFileFormatCount];
extern const ZTSoundDataFormat g_sound_data_formats[kSoundDataFormatCount];

// The major format of a file-format name (exact, case-sensitive match in
// table order); SF_FORMAT_AIFF and "aiff" for a name that matches none.
// Writes the extension when extension is not null.
int GetNamedSoundFileFormat(const wxString& name, wxString* extension);

// Row index of a name in its table, or -1.
int FindSoundFileFormat(const wxString& name);
int FindSoundDataFormat(const wxString& name);
// Row index of the first file format whose extension equals ext (without
// the dot, any case; "aif" counts as "aiff"), or -1.
int FindSoundFileFormatByExtension(const wxString& ext);

// Whether the libsndfile in use can write the row's format (the compressed
// ones need libsndfile built with their codecs). Rows it cannot write are
// neither offered nor chosen by an extension.
bool SoundFileFormatWritable(int row);

// Sets info->format from the two preferences (or from the names of an
// active StSoundFormatOverride): the file format's major format,
// SF_FORMAT_AIFF when the name matches no row, or-ed with the data
// format's subtype, SF_FORMAT_PCM_16 when that name matches no row (a
// compressed format takes its own codec whatever the data format). The
// caller sets samplerate and channels first. Returns WarnSoundFormatCheck.
bool SetupDefaultSoundFormat(SF_INFO* info);

// True when libsndfile accepts info as it stands. Otherwise shows the error
// "The selected sound file format cannot be used." naming both formats,
// and returns false.
bool WarnSoundFormatCheck(SF_INFO* info, const wxString& fileFormatName, const wxString& dataFormatName);

// For the scope's lifetime SetupDefaultSoundFormat takes these names
// instead of the preferences (an empty name keeps that preference), without
// touching the preference store. Lets a command line choose formats per run.
class StSoundFormatOverride {
public:
  StSoundFormatOverride(const wxString& fileFormatName, const wxString& dataFormatName);
  ~StSoundFormatOverride();
  StSoundFormatOverride(const StSoundFormatOverride&) = delete;
  StSoundFormatOverride& operator=(const StSoundFormatOverride&) = delete;

private:
  wxString previousFile_, previousData_;
};
