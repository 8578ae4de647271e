/*
 * Keeps a bounded log of every line and collects errors and warnings for the innermost active
 * StLoggedProblems.
 */
#include "ui/LogBacklog.h"


ZTLogBacklog* ZTLogBacklog::sInstalled = nullptr;
StLoggedProblems* StLoggedProblems::sCurrent = nullptr;

void ZTLogBacklog::Install() {
  if (sInstalled) return;
  sInstalled = new ZTLogBacklog;
  // SetActiveTarget returns the previous target, which is deleted here.
  delete wxLog::SetActiveTarget(sInstalled);
  wxLog::DisableTimestamp();
}

void ZTLogBacklog::SetEcho(std::function<void(const wxString&)> echo) { echo_ = std::move(echo); }

ZTLogBacklog::~ZTLogBacklog() {
  if (sInstalled == this) sInstalled = nullptr;
}

void ZTLogBacklog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) {
  // Levels at or below warning are fatal errors, errors and warnings; the record still goes on to
  // normal formatting.
  if (level <= wxLOG_Warning && StLoggedProblems::Current()) StLoggedProblems::Current()->Add(message);
  wxLog::DoLogRecord(level, message, info);
}

void ZTLogBacklog::DoLogText(const wxString& line) {
  // Once 10000 lines are kept, the oldest is dropped for each new one.
  if (lines_.size() >= kMaxLines) lines_.pop_front();
  lines_.push_back(line);
  if (echo_) echo_(line);
}

// Saves the outer collector and restores it on destruction, so nested collectors must end in
// reverse order.
StLoggedProblems::StLoggedProblems() : outer_(sCurrent) { sCurrent = this; }

StLoggedProblems::~StLoggedProblems() { sCurrent = outer_; }

wxString StLoggedProblems::Text() const {
  wxString text;
  for (const wxString& message : messages_) {
    if (!text.empty()) text += "\n";
    text += message;
  }
  return text;
}
