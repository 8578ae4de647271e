#pragma once
// The console: a window whose text shows the log messages of the program:
// those kept since start-up (LogBacklog.h) when it opens, then each new one.
// Clear forgets the kept lines too, so a console opened again after Clear
// starts empty.

#include <wx/frame.h>
#include <wx/textctrl.h>

class ZTConsole : public wxFrame {
public:
  ZTConsole();
  ~ZTConsole() override;
  bool Destroy() override;

  wxTextCtrl* TextControl() const { return text_; }
  // Appends one line in the console's default style.
  void AppendLine(const wxString& line);

  void OnClose(wxCommandEvent& event);
  void OnClear(wxCommandEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnUpdateUI(wxUpdateUIEvent& event);

private:
  wxTextCtrl* text_ = nullptr;
  wxTextAttr defaultStyle_;
  wxDECLARE_EVENT_TABLE();
};
