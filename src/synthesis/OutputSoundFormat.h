#pragma once
// Which file format a sound file is written in: the one its name's
// extension says, so that "out.flac" holds FLAC and never an AIFF file
// under a FLAC name. Every writer of sound files (rendering, subtraction,
// in the window and on the command line) decides through here.
//
// Main thread: a refusal is shown with ShowErrorDialog.

#include <wx/string.h>

// The file-format name (a row of g_sound_file_formats) to write path in:
// - explicitName when it is not empty (a command line's --file-format);
// - else, for a path with an extension, the format of that extension when
//   libsndfile can write it;
// - else, for a path without an extension, an empty name: the preference
//   "sound_file_format" decides.
// An extension that names no format libsndfile can write is refused: the
// error "Cannot write \"<file name>\"" with the extensions that can be
// written, and the result is false.
bool ChooseOutputFileFormat(const wxString& path, const wxString& explicitName, wxString* fileFormatName);

// The extensions of the formats libsndfile can write, ".aiff, .aif, .wav,
// ..." in table order.
wxString WritableSoundExtensions();

// The format names to write output in, from the names a user gave (empty:
// not given): the file format given, else the one output's extension names
// (ChooseOutputFileFormat), else empty (the preference decides); the data
// format given, else empty. An unknown name is refused with one alert
// listing the known names ("Unknown file format "X"", "use one of ...").
bool ResolveOutputSoundFormats(const wxString& fileFormatGiven, const wxString& dataFormatGiven,
                               const wxString& output, wxString& fileFormat, wxString& dataFormat);
