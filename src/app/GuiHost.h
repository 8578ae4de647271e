#pragma once
// The desktop program's host: the core's progress, cancel and alerts become
// the progress dialog and message dialogs; log lines go to the console.

#include "host/HostServices.h"

class GuiHost final : public ZTHostServices {
public:
  void BeginProgress(const wxString& title, const wxString& message) override;
  void EndProgress() override;
  void SetProgress(int permille) override;
  void Yield() override;
  bool IsCancelled() const override;
  void ShowError(const wxString& message, const wxString& detail) override;
  int ShowMessage(const wxString& message, const wxString& detail, long style) override;
  // A Yes/No question dialog over the active document.
  bool AskYesNo(const wxString& question) override;
  void Log(wxLogLevel level, const wxString& text) override;
};

// The host installed by ZTApp::OnInit.
GuiHost& TheGuiHost();
