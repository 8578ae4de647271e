/*
 * Implements the terminal host. A 40-column progress bar is redrawn in place on stderr, alerts
 * print as one prefixed line, log lines are routed by level, and diagnostics are held until
 * Finish. Every alert or log line that is printed first erases the bar with ClearBar, so text
 * never lands in the middle of the bar.
 */
#include "cli/TerminalHost.h"

#include <wx/defs.h>

#include <cstdio>
#include <unistd.h>

// The bar is drawn only when stderr is a terminal; in a redirected file its carriage returns would
// pile up.
TerminalHost::TerminalHost() : barOnTerminal_(isatty(STDERR_FILENO) != 0) {}

void TerminalHost::BeginProgress(const wxString&, const wxString& message) {
  message_ = message;
  // Resetting lastPermille_ makes SetProgress(0) draw even when the last bar ended at 0.
  lastPermille_ = -1;
  SetProgress(0);
}

void TerminalHost::EndProgress() {
  if (barVisible_) {
    SetProgress(1000);
    std::fputc('\n', stderr);
    barVisible_ = false;
  }
}

void TerminalHost::SetProgress(int permille) {
  // Unchanged values are not redrawn. At 537 permille, 537*40/1000 = 21 cells fill and 53% shows.
  if (!barOnTerminal_ || permille == lastPermille_) return;
  lastPermille_ = permille;
  constexpr int kWidth = 40;
  const int filled = permille * kWidth / 1000;
  std::fprintf(stderr, "\r%s [", message_.utf8_str().data());
  for (int i = 0; i < kWidth; ++i) std::fputc(i < filled ? '#' : '.', stderr);
  std::fprintf(stderr, "] %3d%%", permille / 10);
  std::fflush(stderr);
  barVisible_ = true;
}

void TerminalHost::ClearBar() {
  if (barVisible_) {
    // Carriage return then erase-to-end-of-line. Resetting lastPermille_ makes the next
    // SetProgress redraw the bar below the printed text.
    std::fputs("\r\033[K", stderr);
    lastPermille_ = -1;
  }
}

wxString TerminalHost::OneLine(const wxString& message, const wxString& detail) {
  return AlertLine(message, detail);
}

std::vector<TerminalHost::Alert> TerminalHost::TakeAlerts() {
  std::vector<Alert> taken;
  taken.swap(alerts_);
  return taken;
}

void TerminalHost::ShowError(const wxString& message, const wxString& detail) {
  errorShown_ = true;
  if (holdAlerts_) {
    alerts_.push_back({message, detail, false});
    return;
  }
  ClearBar();
  std::fprintf(stderr, "zolta-cli: %s\n", OneLine(message, detail).utf8_str().data());
}

int TerminalHost::ShowMessage(const wxString& message, const wxString& detail, long style) {
  const bool notice = (style & (wxICON_WARNING | wxICON_INFORMATION)) != 0;
  if (holdAlerts_) {
    alerts_.push_back({message, detail, notice});
  } else {
    ClearBar();
    std::fprintf(stderr, "zolta-cli: %s%s\n", style & wxICON_WARNING ? "warning: " : "",
                 OneLine(message, detail).utf8_str().data());
  }
  // No question is ever asked: a style offering cancel answers cancel, else one offering no
  // answers no, else OK.
  if (style & wxCANCEL) return wxID_CANCEL;
  if (style & wxNO) return wxID_NO;
  return wxID_OK;
}

void TerminalHost::Log(wxLogLevel level, const wxString& text) {
  ClearBar();
  if (level > wxLOG_Warning) {
    if (!quiet_) {
      std::fprintf(stdout, "%s\n", text.utf8_str().data());
      std::fflush(stdout);
    }
  } else if (verbose_) {
    std::fprintf(stderr, "%s\n", text.utf8_str().data());
  } else {
    // At most kMaxHeld lines are kept, the oldest dropped first.
    if (held_.size() >= kMaxHeld) held_.erase(held_.begin()); // the latest are the reasons
    held_.push_back(text);
  }
}

void TerminalHost::Finish(bool succeeded) {
  ClearBar();
  if (succeeded) {
    if (!quiet_)
      for (const wxString& line : held_) std::fprintf(stderr, "%s\n", line.utf8_str().data());
  } else if (!errorShown_ && !held_.empty()) {
    std::fprintf(stderr, "zolta-cli: %s\n", OneLine(held_.back(), wxEmptyString).utf8_str().data());
  }
  held_.clear();
}
