#pragma once
// The host seam on a terminal: alerts as one line on stderr, log messages
// on stdout (statistics and reports are the output of info and analyze),
// and a progress bar on stderr when it is a terminal. Nothing here ever asks
// a question: a message's question gets its cancel (or no) answer, and a yes/no question
// about going on with a command gets yes.
//
// Warnings and errors from the log are diagnostics of the readers and
// writers (a reader that did not recognise a file says why). They are held
// back: a run that succeeds prints them on stderr at the end; a run that
// fails prints only its one alert line, or the last diagnostic when no alert
// was shown. With verbose, they go to stderr as they come.

#include "host/HostServices.h"

#include <vector>

class TerminalHost final : public ZTHostServices {
public:
  TerminalHost();
  void BeginProgress(const wxString& title, const wxString& message) override;
  void EndProgress() override;
  void SetProgress(int permille) override;
  bool IsCancelled() const override { return false; }
  void ShowError(const wxString& message, const wxString& detail) override;
  int ShowMessage(const wxString& message, const wxString& detail, long style) override;
  // Yes: whoever typed the command line has decided already.
  bool AskYesNo(const wxString&) override { return true; }
  void Log(wxLogLevel level, const wxString& text) override;

  // Messages logged at info level go to stdout unless quiet.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  void SetVerbose(bool verbose) { verbose_ = verbose; }
  // Called once when the command has run: prints the held diagnostics as
  // described above.
  void Finish(bool succeeded);
  bool ErrorShown() const { return errorShown_; }

private:
  void ClearBar();
  bool barOnTerminal_;
  bool barVisible_ = false;
  bool quiet_ = false;
  bool verbose_ = false;
  static constexpr std::size_t kMaxHeld = 200;
  std::vector<wxString> held_;
  bool errorShown_ = false;
  wxString message_;
  int lastPermille_ = -1;
};
