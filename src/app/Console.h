#pragma once
// The console: a window whose text shows every log message of the program
// while it exists. Logging is off from start-up and is switched on only
// while the console is open; its text is lost when it closes.

#include <wx/frame.h>
#include <wx/textctrl.h>

class wxLogTextCtrl;
class wxLog;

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
  struct Redirection {
    wxLogTextCtrl* target;
    wxLog* previous;
  };
  void RestoreLogTarget();

  Redirection* redirection_ = nullptr;
  wxTextCtrl* text_ = nullptr;
  wxTextAttr defaultStyle_;
  wxDECLARE_EVENT_TABLE();
};
