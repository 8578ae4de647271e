#pragma once
// The host seam on a terminal: errors as one line on stderr, log messages
// on stdout (statistics and reports are the output of info and analyze),
// warnings and errors from the log on stderr, and a progress bar on stderr
// when it is a terminal. Nothing here ever asks a question: a question gets
// its cancel (or no) answer.

#include "host/HostServices.h"

class TerminalHost final : public ZTHostServices {
public:
  TerminalHost();
  void BeginProgress(const wxString& title, const wxString& message) override;
  void EndProgress() override;
  void SetProgress(int permille) override;
  bool IsCancelled() const override { return false; }
  void ShowError(const wxString& message, const wxString& detail) override;
  int ShowMessage(const wxString& message, const wxString& detail, long style) override;
  void Log(wxLogLevel level, const wxString& text) override;

  // Messages logged at info level go to stdout unless quiet.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool ErrorShown() const { return errorShown_; }

private:
  void ClearBar();
  bool barOnTerminal_;
  bool barVisible_ = false;
  bool quiet_ = false;
  bool errorShown_ = false;
  wxString message_;
  int lastPermille_ = -1;
};
