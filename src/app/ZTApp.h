#pragma once
// The application object: start-up, the configuration store, the floating
// windows and the dispatch guard. Grows with the document window.

#include <wx/app.h>

class ZTApp : public wxApp {
public:
  bool OnInit() override;
  int OnExit() override;
};

wxDECLARE_APP(ZTApp);
