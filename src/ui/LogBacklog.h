#pragma once
// The program's log from start-up. Every line logged with wxLogError,
// wxLogWarning, wxLogMessage ... is kept (the last kMaxLines of them), so
// that the console shows what was logged before it was opened; while the
// console is open each new line goes to it too. Errors and warnings can be
// collected for the length of one operation (StLoggedProblems), so that a
// failure's alert can say why. Main thread: the toolkit hands lines logged
// by other threads over to the main thread.

#include <wx/log.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

class ZTLogBacklog : public wxLog {
public:
  static constexpr std::size_t kMaxLines = 10000;

  // Makes a backlog the active log target (once; the toolkit owns it and
  // deletes it at exit). Time stamps are off.
  static void Install();
  // The installed backlog, or null.
  static ZTLogBacklog* Get() { return sInstalled; }

  ~ZTLogBacklog() override;

  // The kept lines, oldest first, as the console shows them.
  const std::deque<wxString>& Lines() const { return lines_; }
  // Forgets every kept line.
  void Clear() { lines_.clear(); }
  // Where each new line goes as well as into the backlog (the console
  // while it is open); none when empty.
  void SetEcho(std::function<void(const wxString&)> echo);

protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;
  void DoLogText(const wxString& line) override;

private:
  ZTLogBacklog() = default;
  static ZTLogBacklog* sInstalled;
  std::deque<wxString> lines_;
  std::function<void(const wxString&)> echo_;
};

// Collects the text of every error and warning logged while it exists
// (the innermost of nested collectors gets them).
class StLoggedProblems {
public:
  StLoggedProblems();
  ~StLoggedProblems();
  StLoggedProblems(const StLoggedProblems&) = delete;
  StLoggedProblems& operator=(const StLoggedProblems&) = delete;

  // The collected messages, one a line, without level prefixes.
  wxString Text() const;
  bool Empty() const { return messages_.empty(); }

  static StLoggedProblems* Current() { return sCurrent; }
  void Add(const wxString& message) { messages_.push_back(message); }

private:
  static StLoggedProblems* sCurrent;
  StLoggedProblems* outer_;
  std::vector<wxString> messages_;
};
