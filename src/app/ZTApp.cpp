#include "app/ZTApp.h"

#include "host/Preferences.h"

#include <wx/frame.h>

wxIMPLEMENT_APP(ZTApp);

bool ZTApp::OnInit() {
  SetAppName("ZOLTA");
  OpenConfigStore();
  SetupDefaultPrefs();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Untitled");
  frame->Show();
  return true;
}

int ZTApp::OnExit() {
  CloseConfigStore();
  return wxApp::OnExit();
}
