#pragma once
// The host-services seam for Python. The core runs on the thread that
// called into the module, with the interpreter lock released; what it
// reports is gathered by that call (ZTPyCall, one per call and thread) and
// given to Python when the call ends, with the lock held again:
// - progress goes to the call's optional callback (fraction 0..1) as it
//   comes, the lock taken back briefly for it;
// - cancel: IsCancelled takes the lock back briefly (at most every 50 ms)
//   to let Python run its signal handlers, so Ctrl+C (KeyboardInterrupt)
//   stops the work; an exception raised by the progress callback stops it
//   too. Either exception is raised again when the call ends;
// - error alerts become a ZoltaError with the one-line message zolta-cli
//   prints, notices become ZoltaWarning warnings;
// - log lines go to the logger "zolta" of Python's logging.

#include "host/HostServices.h"

#include <pybind11/pybind11.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

class ZTPyCall {
public:
  // With the interpreter lock held. progress: a callable taking the
  // fraction done, or None.
  explicit ZTPyCall(py::object progress = py::none());
  ~ZTPyCall();
  ZTPyCall(const ZTPyCall&) = delete;
  ZTPyCall& operator=(const ZTPyCall&) = delete;

  // With the lock held, once the core has returned: logs the lines, warns
  // the notices, and raises when the work stopped on a Python exception
  // (raised again), or when it failed (succeeded false): the first error
  // alert as a ZoltaError, else failure, followed by ": " and the last
  // diagnostic logged when withDiagnostic and there is one.
  void Finish(bool succeeded, const std::string& failure = std::string(), bool withDiagnostic = false);

  // The statement of the first error alert (without its explanation), or
  // empty; and forgetting the alerts, for a caller that words the failure
  // itself.
  std::string FirstErrorMessage() const;
  void DropAlerts() { alerts_.clear(); }
  // Put before every notice's text ("PATH: ").
  void SetNoticePrefix(const std::string& prefix) { noticePrefix_ = prefix; }

  // While on, every alert is a notice (a warning, not an error).
  void SetAlertsAsNotices(bool on) { alertsAsNotices_ = on; }

  // While on, log lines at message level are kept as reports (for
  // TakeReports) rather than logged.
  void SetReporting(bool on) { reporting_ = on; }
  std::vector<std::string> TakeReports() { return std::move(reports_); }
  // True when an error alert was shown.
  bool ErrorShown() const;

  // The call running on this thread, or null.
  static ZTPyCall* Current();

  // For the host (core thread, lock not held).
  void Progress(int permille);
  bool Cancelled();
  void Alert(const wxString& message, const wxString& detail, bool warning);
  void Log(wxLogLevel level, const wxString& text);

private:
  struct AlertLineItem {
    std::string text, message;
    bool warning;
  };
  void KeepPythonError(); // lock held, a Python error set
  py::object progress_;
  ZTPyCall* previous_;
  wxLog* previousThreadTarget_ = nullptr;
  bool threadTargetSet_ = false;
  bool cancelled_ = false;
  bool reporting_ = false;
  bool alertsAsNotices_ = false;
  std::string noticePrefix_;
  std::uint64_t lastCheck_ = 0;
  PyObject* errorType_ = nullptr;
  PyObject* errorValue_ = nullptr;
  PyObject* errorTrace_ = nullptr;
  std::vector<AlertLineItem> alerts_;
  std::vector<std::pair<int, std::string>> logs_;
  std::vector<std::string> reports_;
};

// Installs the host, the log target, the preferences and wxWidgets' base
// library; called once when the module is imported.
void InitialisePythonHost(py::module_& m);

// The module's exceptions and warnings (zolta.ZoltaError, zolta.ZoltaWarning).
py::handle ZoltaErrorType();
py::handle ZoltaWarningType();
// Raises ZoltaError(message) (throws py::error_already_set).
[[noreturn]] void RaiseZoltaError(const std::string& message);

// Serialises the core work that shares process-wide state: reading and
// writing files, synthesis, edits and subtraction. Analyses do not take it
// and run side by side. Taken only with the interpreter lock released, so
// that a thread waiting for it never holds the lock a running call needs
// for its progress.
std::mutex& CoreMutex();

// Runs work with the interpreter lock released; serialised under CoreMutex
// unless concurrent.
template <typename Work> auto WithoutInterpreterLock(bool concurrent, Work work) {
  py::gil_scoped_release released;
  std::unique_lock<std::mutex> serial(CoreMutex(), std::defer_lock);
  if (!concurrent) serial.lock();
  return work();
}

std::string Utf8(const wxString& text);
