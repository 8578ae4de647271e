#pragma once
// The seam between the core library and whatever front end runs it.
//
// The core never opens a window or writes to a terminal. Progress, cancel,
// alerts and log lines go to the one installed ZTHostServices: dialogs in
// the GUI, stderr/stdout in zolta-cli, a recorder in tests. Main thread only.

#include <wx/log.h>
#include <wx/string.h>

class ZTHostServices {
public:
  virtual ~ZTHostServices() = default;

  // A long operation starts; a newer one replaces the current one.
  virtual void BeginProgress(const wxString& title, const wxString& message) = 0;
  virtual void EndProgress() = 0;
  // permille: 0..1000 of the work done.
  virtual void SetProgress(int permille) = 0;
  // Lets the front end process pending events (redraws, the cancel button).
  virtual void Yield() {}
  // True once the user asked to cancel the current operation.
  virtual bool IsCancelled() const = 0;

  // An alert the user must see: message is the statement, detail the
  // explanation (often a single blank).
  virtual void ShowError(const wxString& message, const wxString& detail) = 0;
  // A question or notice; style holds wxYES_NO, wxCANCEL, wxOK ... and the
  // result is the pressed button's id (wxID_YES ...).
  virtual int ShowMessage(const wxString& message, const wxString& detail, long style) = 0;
  // A yes/no question about going on with a command (a very large selection,
  // say); true for yes. Hosts that cannot ask decide for themselves: the
  // terminal answers yes, since its user asked for the command already.
  virtual bool AskYesNo(const wxString& question) = 0;

  // One log line from wxLog (wxLogError, wxLogWarning, wxLogMessage ...).
  virtual void Log(wxLogLevel level, const wxString& text) = 0;
};

// The installed host; a quiet default (logs to stderr, never cancels) until a
// front end installs its own. The caller keeps ownership.
ZTHostServices& HostServices();
void SetHostServices(ZTHostServices* host);

// Routes wxLog to HostServices().Log. Front ends call this once at start-up.
void InstallHostLogTarget();

// Alerts (main thread).
void ShowErrorDialog(const wxString& message, const wxString& detail);
int ShowMessageDialog(const wxString& message, const wxString& detail, long style);
// HostServices().AskYesNo(question).
bool AskYesNoQuestion(const wxString& question);

// An alert as one line, as front ends without dialogs give it (zolta-cli's
// error lines, the Python module's exceptions): the statement, then its
// explanation after ": " (or a space after a closing '.', ':', '!' or '?'),
// line breaks and runs of spaces folded into single spaces.
wxString AlertLine(const wxString& message, const wxString& detail);
