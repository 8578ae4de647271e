// zolta: the desktop program. Everything but main() lives in zolta_gui.
#include "app/ZTApp.h"

#include <wx/log.h>

int main(int argc, char** argv) {
  // Until the application installs its own log target, messages go to the
  // terminal: without a display (DISPLAY unset, no X server) the toolkit's
  // own start-up error would otherwise be shown in a message box, which
  // needs the display that is missing, and the program would abort.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxApp::SetInstance(new ZTApp);
  return wxEntry(argc, argv);
}
