#pragma once

#include <wx/string.h>

#include <vector>

// Where the program finds its read-only data (tool bar pictures and the
// like), installed to <prefix>/share/zolta. Searched in this order, each
// folder once:
//   1. $ZOLTA_DATA_DIR, when set: a folder laid out like share/zolta;
//   2. $XDG_DATA_HOME/zolta (default ~/.local/share/zolta): the user's own;
//   3. <prefix>/share/zolta, where <prefix> is the folder above the one
//      holding the running program (bin/..), so a moved or DESTDIR-staged
//      installation finds its own data;
//   4. each entry of $XDG_DATA_DIRS (default /usr/local/share:/usr/share)
//      followed by /zolta;
//   5. the source tree's resources folder and then the build folder's
//      share/zolta (what the build makes, such as the user guide), only
//      while the program runs from the build folder it was built in (never
//      once installed).
// The current directory is never searched. Folders that do not exist are
// listed too; callers test for the file they want.
std::vector<wxString> DataFolders();

// The same list for a program at executablePath (an absolute, resolved
// path); reads the environment as above.
std::vector<wxString> DataFoldersFor(const wxString& executablePath);

// The first existing file called name in DataFolders(), or an empty string.
wxString FindDataFile(const wxString& name);
