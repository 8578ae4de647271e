/*
 * Keeps the one installed ZTHostServices and sends progress, alerts, questions and wxLog output to
 * it, with a file-local quiet host standing in while none is installed. HostServices() chooses
 * between the two on every call, so SetHostServices takes effect at once, and the installed host
 * must outlive its installation.
 */
#include "host/HostServices.h"

#include <wx/defs.h>

#include <cstdio>

namespace {

// Used until a front end installs its own host: nothing interactive, log
// lines on stderr.
class QuietHost final : public ZTHostServices {
public:
  void BeginProgress(const wxString&, const wxString&) override {}
  void EndProgress() override {}
  void SetProgress(int) override {}
  bool IsCancelled() const override { return false; }
  void ShowError(const wxString& message, const wxString& detail) override {
    std::fprintf(stderr, "%s %s\n", message.utf8_str().data(), detail.utf8_str().data());
  }
  // Answers as a dialog's cancelling button would: wxID_CANCEL when offered, else wxID_NO, else
  // wxID_OK, so a plain wxYES_NO question gets no.
  int ShowMessage(const wxString& message, const wxString& detail, long style) override {
    ShowError(message, detail);
    if (style & wxCANCEL) return wxID_CANCEL;
    if (style & wxNO) return wxID_NO;
    return wxID_OK;
  }
  // Nobody to ask: the command was asked for, so it goes on.
  bool AskYesNo(const wxString&) override { return true; }
  void Log(wxLogLevel, const wxString& text) override {
    std::fprintf(stderr, "%s\n", text.utf8_str().data());
  }
};

QuietHost sQuietHost;
ZTHostServices* sHost = nullptr;

class HostLogTarget final : public wxLog {
protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
    HostServices().Log(level, text);
  }
  // Only the message is passed on; the record's time and source are dropped.
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override {
    // Plain text without the time stamp: the host decides how to show it.
    DoLogTextAtLevel(level, msg);
    (void)info;
  }
};

} // namespace

ZTHostServices& HostServices() { return sHost ? *sHost : sQuietHost; }

void SetHostServices(ZTHostServices* host) { sHost = host; }

void InstallHostLogTarget() {
  // SetActiveTarget returns the previous target, which is deleted here so it does not leak.
  delete wxLog::SetActiveTarget(new HostLogTarget);
  wxLog::DisableTimestamp();
}

void ShowErrorDialog(const wxString& message, const wxString& detail) {
  HostServices().ShowError(message, detail);
}

int ShowMessageDialog(const wxString& message, const wxString& detail, long style) {
  return HostServices().ShowMessage(message, detail, style);
}

bool AskYesNoQuestion(const wxString& question) { return HostServices().AskYesNo(question); }

wxString AlertLine(const wxString& message, const wxString& detail) {
  wxString line = message.Strip(wxString::both);
  const wxString extra = detail.Strip(wxString::both);
  if (!extra.empty()) {
    // Example: "Cannot open file." with "Disk full" gives "Cannot open file. Disk full", while
    // "Cannot open" gives "Cannot open: Disk full"; an empty message counts as ending in a space.
    const wxUniChar last = line.empty() ? wxUniChar(' ') : line.Last();
    line << (last == '.' || last == ':' || last == '!' || last == '?' ? " " : ": ") << extra;
  }
  line.Replace("\r", " ");
  line.Replace("\n", " ");
  // Replace returns how many it replaced, so looping until none remain folds runs of any length;
  // three spaces take two passes.
  while (line.Replace("  ", " ")) {
  }
  return line;
}
