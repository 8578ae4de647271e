#pragma once
// Help > ZOLTA Help: the user guide, an HTML page made from the README at
// build time and installed as share/zolta/help/index.html, opened in the
// desktop's web browser.

#include <wx/string.h>

#include <functional>

// Where the guide is found among the data folders (host/DataFolders.h):
// share/zolta/help/index.html of the installed program, or the build
// folder's own while the program runs from it. Empty when it is missing.
wxString HelpGuidePath();

// The file:// address of path, as a browser takes it.
wxString HelpGuideURL(const wxString& path);

// Opens the guide in the desktop's browser. A guide that is missing, or a
// browser that does not start, is said in an error dialog (with the page's
// path, so it can be opened by hand); false then.
bool ShowHelpGuide();

// What opens an address in the browser: wxLaunchDefaultBrowser unless
// replaced (tests record the address instead of starting a browser). An
// empty function puts the toolkit's back. Returns the previous one.
using ZTBrowserLauncher = std::function<bool(const wxString& url)>;
ZTBrowserLauncher SetBrowserLauncher(ZTBrowserLauncher launcher);
