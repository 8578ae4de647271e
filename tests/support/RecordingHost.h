#pragma once
// A host that records what a user would have been shown, so tests can
// assert on errors, questions, log lines and progress.

#include "host/HostServices.h"

#include <string>
#include <vector>

class RecordingHost final : public ZTHostServices {
public:
  struct LogLine {
    wxLogLevel level;
    std::string text;
  };
  struct Alert {
    std::string message;
    std::string detail;
  };

  std::vector<LogLine> logs;
  std::vector<Alert> errors;
  std::vector<Alert> messages;
  std::vector<int> progress;
  std::vector<std::string> progressTitles;
  int yields = 0;
  bool cancelled = false;
  int messageAnswer = wxID_OK; // what ShowMessage answers
  std::vector<std::string> questions;
  bool questionAnswer = true; // what AskYesNo answers
  bool progressOpen = false;

  void BeginProgress(const wxString& title, const wxString& message) override;
  void EndProgress() override;
  void SetProgress(int permille) override;
  void Yield() override { ++yields; }
  bool IsCancelled() const override { return cancelled; }
  void ShowError(const wxString& message, const wxString& detail) override;
  int ShowMessage(const wxString& message, const wxString& detail, long style) override;
  bool AskYesNo(const wxString& question) override;
  void Log(wxLogLevel level, const wxString& text) override;

  void Clear();
  // True when any log line contains text.
  bool Logged(const std::string& text) const;
  bool LoggedError(const std::string& text) const;
  std::string AllLogs() const;
};

// The recorder installed by the test main; cleared before every test.
RecordingHost& TestHost();

// A fresh empty folder for one test, below the run's temporary folder.
std::string MakeTestDir(const std::string& name);
