#pragma once
// File checks shared by the file commands.

#include <wx/string.h>

// True when the sound-file library can open path: Open sends such a file to
// the analysis dialog, Import From refuses it.
bool IsReadableSoundFile(const wxString& path);
