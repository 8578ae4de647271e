// zolta: the desktop program. Everything but main() lives in zolta_gui.
#include "app/ZTApp.h"

int main(int argc, char** argv) {
  wxApp::SetInstance(new ZTApp);
  return wxEntry(argc, argv);
}
