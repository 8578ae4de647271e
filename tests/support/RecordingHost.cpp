/*
 * Records each host call in public fields instead of showing it: titles, progress values, errors,
 * messages, questions and log lines are appended as UTF-8 strings, and ShowMessage and AskYesNo
 * return preset answers. Logged, LoggedError and AllLogs search or join the recorded log text.
 * MakeTestDir gives each call its own numbered folder below the temporary folder, emptied first.
 */
#include "support/RecordingHost.h"

#include <wx/filename.h>

#include <atomic>

void RecordingHost::BeginProgress(const wxString& title, const wxString&) {
  progressTitles.push_back(title.utf8_string());
  progressOpen = true;
}

void RecordingHost::EndProgress() { progressOpen = false; }

// Values are recorded whether or not a progress is open.
void RecordingHost::SetProgress(int permille) { progress.push_back(permille); }

void RecordingHost::ShowError(const wxString& message, const wxString& detail) {
  errors.push_back({message.utf8_string(), detail.utf8_string()});
}

int RecordingHost::ShowMessage(const wxString& message, const wxString& detail, long) {
  messages.push_back({message.utf8_string(), detail.utf8_string()});
  return messageAnswer;
}

bool RecordingHost::AskYesNo(const wxString& question) {
  questions.push_back(question.utf8_string());
  return questionAnswer;
}

void RecordingHost::Log(wxLogLevel level, const wxString& text) { logs.push_back({level, text.utf8_string()}); }

// Assigning a fresh object also resets the preset answers, cancelled and yields, not only the
// recorded lists.
void RecordingHost::Clear() { *this = RecordingHost(); }

bool RecordingHost::Logged(const std::string& text) const {
  for (const auto& line : logs)
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

bool RecordingHost::LoggedError(const std::string& text) const {
  // wxLOG_Error and the fatal level below it count; warnings and lower-priority lines do not.
  for (const auto& line : logs)
    if (line.level <= wxLOG_Error && line.text.find(text) != std::string::npos) return true;
  return false;
}

std::string RecordingHost::AllLogs() const {
  std::string all;
  for (const auto& line : logs) all += line.text + "\n";
  return all;
}

std::string MakeTestDir(const std::string& name) {
  // The process-wide counter makes the folder name unique on every call, even for repeated names.
  // Rmdir clears anything left under that name before Mkdir creates the folder.
  static std::atomic<int> counter{0};
  const wxString dir = wxFileName::GetTempDir() + "/" + name + "-" + std::to_string(++counter);
  wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  return dir.utf8_string();
}
