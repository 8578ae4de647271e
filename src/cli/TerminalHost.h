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

  // Quiet: messages logged at info level are dropped, and so are the held
  // diagnostics of a run that succeeds (a command whose output is a file).
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  void SetVerbose(bool verbose) { verbose_ = verbose; }
  // Called once when the command has run: prints the held diagnostics as
  // described above.
  void Finish(bool succeeded);
  bool ErrorShown() const { return errorShown_; }
  // The last diagnostic held back (a reader's or writer's reason), or empty.
  wxString LastDiagnostic() const { return held_.empty() ? wxString() : held_.back(); }

  // While held, alerts are kept (not printed) for the caller to word them;
  // a question gets its default answer as usual.
  struct Alert {
    wxString message, detail;
    bool warning; // a notice (wxICON_WARNING / wxICON_INFORMATION), not an error
  };
  void HoldAlerts(bool hold) { holdAlerts_ = hold; }
  std::vector<Alert> TakeAlerts();

  // An alert as one line: the statement, then its explanation.
  static wxString OneLine(const wxString& message, const wxString& detail);

private:
  void ClearBar();
  bool barOnTerminal_;
  bool barVisible_ = false;
  bool quiet_ = false;
  bool verbose_ = false;
  static constexpr std::size_t kMaxHeld = 200;
  std::vector<wxString> held_;
  bool errorShown_ = false;
  bool holdAlerts_ = false;
  std::vector<Alert> alerts_;
  wxString message_;
  int lastPermille_ = -1;
};
