/*
 * Drives the host's progress display for the calling thread: a StProgressDialog scope begins and
 * ends it, and each SetReadProgress overload throttles progress updates and event processing by
 * its own timestamp, then polls the host for a cancel and latches it for ProgressCancelled.
 */
#include "host/Progress.h"

#include "host/Clock.h"
#include "host/HostServices.h"

namespace {
// Per thread: each thread that runs core work (the Python module runs
// analyses on several at once) has its own progress display and cancel.
thread_local bool sShown = false;
thread_local std::uint64_t sLastCount = 0;
thread_local std::uint64_t sLastFile = 0;

// Rounds half up, so a ratio of 0.4996 gives 499.6 + 0.5 = 500.1, which truncates to 500.
int Permille(double ratio) { return static_cast<int>(ratio * 1000.0 + 0.5); }

thread_local bool sCancelSeen = false;

bool Cancelled() {
  // The host is asked only while a display is shown.
  const bool cancelled = sShown && HostServices().IsCancelled();
  if (cancelled) sCancelSeen = true;
  return cancelled;
}
} // namespace

StProgressDialog::StProgressDialog(const wxString& title, const wxString& message) {
  // The current display ends first, so a new scope replaces it rather than nesting.
  if (sShown) HostServices().EndProgress();
  HostServices().BeginProgress(title, message);
  sShown = true;
  sCancelSeen = false;
  HostServices().Yield();
}

StProgressDialog::~StProgressDialog() {
  if (sShown) HostServices().EndProgress();
  sShown = false;
}

bool ProgressShown() { return sShown; }

bool ProgressCancelled() { return sCancelSeen; }

bool SetReadProgress(double done, double total, bool force) {
  const std::uint64_t now = GetMilliseconds();
  // Each overload keeps its own timestamp, so count and file progress do not throttle each other.
  if (now - sLastCount > 125 || force) {
    if (sShown) {
      const float ratio = static_cast<float>(done) / static_cast<float>(total);
      HostServices().SetProgress(Permille(static_cast<double>(ratio)));
    }
    HostServices().Yield();
    // The clock is read again after Yield, so the next 125 ms wait starts after event processing.
    sLastCount = GetMilliseconds();
  }
  return !Cancelled();
}

bool SetReadProgress(FILE* file, long total, bool force) {
  const std::uint64_t now = GetMilliseconds();
  if (now - sLastFile > 125 || force) {
    if (sShown && file && total > 0) {
      const double ratio = static_cast<double>(std::ftell(file)) / static_cast<double>(total);
      HostServices().SetProgress(Permille(ratio));
    }
    HostServices().Yield();
    sLastFile = GetMilliseconds();
  }
  return !Cancelled();
}
