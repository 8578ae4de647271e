#pragma once
// Preferences: the registry of defaults, the typed read that falls back to
// them, and the per-user store that the GUI and zolta-cli share.
//
// Every key has a registered default, and every read goes through
// ReadPrefWithDefault: no literal default at the point of use.

#include <wx/confbase.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <map>
#include <vector>

extern std::map<wxString, wxVariant> gDefaultPrefs;

// Derived view settings, refreshed by SetGlobalPrefsVariables.
extern bool gPrefDrawZeroLengthPartials;
extern bool gPrefHighlightZeroAmplitudePoints;
extern long gPrefMinAmpShading;
extern long gPrefViewLineWidth;
extern std::vector<wxString> gPrefSDIFMatrixTypes;
// The spectrogram under the partials: colour map (0 grey, 1 viridis), the
// level shown in the map's first colour (dB) and the span up to its last
// (dB, > 0).
extern long gPrefSpectrogramColourMap;
extern double gPrefSpectrogramFloorDb;
extern double gPrefSpectrogramRangeDb;

// Registers the defaults of every key but "portaudio_output_device", whose
// default (the audio library's default device) the program that plays sound
// registers with RegisterDefaultPref. Then SetGlobalPrefsVariables.
void SetupDefaultPrefs();
void RegisterDefaultPref(const wxString& key, const wxVariant& value);
void SetGlobalPrefsVariables();

// Reads key from config into *out. A stored value wins; otherwise a
// registered default is stored into *out (and, with record-defaults on,
// written back to the store). An unknown key leaves *out untouched and
// returns false, as does a null config.
template <typename T> bool ReadPrefWithDefault(wxConfigBase* config, const wxString& key, T* out);
template <> bool ReadPrefWithDefault<bool>(wxConfigBase*, const wxString&, bool*);
template <> bool ReadPrefWithDefault<int>(wxConfigBase*, const wxString&, int*);
template <> bool ReadPrefWithDefault<long>(wxConfigBase*, const wxString&, long*);
template <> bool ReadPrefWithDefault<float>(wxConfigBase*, const wxString&, float*);
template <> bool ReadPrefWithDefault<double>(wxConfigBase*, const wxString&, double*);
template <> bool ReadPrefWithDefault<wxString>(wxConfigBase*, const wxString&, wxString*);

// The store the core reads its preferences from: the process-wide
// wxConfigBase (wxConfigBase::Get()), unless a front end gave its own.
wxConfigBase* PrefsStore();

// Reads from PrefsStore().
template <typename T> bool ReadPref(const wxString& key, T* out) {
  return ReadPrefWithDefault(PrefsStore(), key, out);
}

// Gives the core a store in memory only, holding nothing but the defaults
// it reads, for a front end that runs inside another program (a plugin):
// the process-wide wxConfigBase and the log belong to that program, and
// the user's own preference file is neither read nor written. Idempotent;
// the store lives as long as the library that holds the core.
void UseMemoryPrefsStore();

// The per-user store: $XDG_CONFIG_HOME/zolta/zolta.conf (or
// ~/.config/zolta/zolta.conf), with record-defaults on. Installed as the
// process-wide wxConfigBase; the caller deletes it at exit with
// CloseConfigStore so that changes are written.
void OpenConfigStore();
void CloseConfigStore();
wxString ConfigStorePath();
