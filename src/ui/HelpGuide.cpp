/*
 * Finds the installed HTML guide, turns its path into a file URL and hands that to a replaceable
 * browser launcher, reporting a missing file or a failed launch in an error dialog.
 */
#include "ui/HelpGuide.h"

#include "host/DataFolders.h"
#include "host/HostServices.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace {

const char* const kGuideFile = "help/index.html";

ZTBrowserLauncher& Launcher() {
  // A function-local static, created empty on first use; an empty launcher means the toolkit's
  // browser call is used.
  static ZTBrowserLauncher launcher;
  return launcher;
}

} // namespace

wxString HelpGuidePath() { return FindDataFile(kGuideFile); }

wxString HelpGuideURL(const wxString& path) { return wxFileName::FileNameToURL(wxFileName(path)); }

ZTBrowserLauncher SetBrowserLauncher(ZTBrowserLauncher launcher) {
  // The old launcher is moved out first so it can be returned; an empty argument restores the
  // default.
  ZTBrowserLauncher previous = std::move(Launcher());
  Launcher() = std::move(launcher);
  return previous;
}

bool ShowHelpGuide() {
  const wxString path = HelpGuidePath();
  if (path.empty()) {
    ShowErrorDialog("The user guide could not be found.",
                    "It is installed with the program as share/zolta/help/index.html; installing ZOLTA again "
                    "restores it. The README holds the same text.");
    return false;
  }
  const wxString url = HelpGuideURL(path);
  // An empty std::function tests false, which selects wxLaunchDefaultBrowser.
  const bool opened = Launcher() ? Launcher()(url) : wxLaunchDefaultBrowser(url);
  if (!opened) {
    ShowErrorDialog("The user guide could not be opened in a web browser.",
                    "Open " + path + " in a browser to read it.");
    return false;
  }
  return true;
}
