/*
 * Host services for the core while it runs inside Python. Each binding makes a ZTPyCall; the
 * thread-local pointer names the innermost one on this thread, and PythonHost forwards progress,
 * cancellation, alerts and log lines to it, or prints to stderr when there is none. The call
 * collects these, possibly without the interpreter lock, and Finish, with the lock, turns them
 * into Python logging, warnings and exceptions.
 */
#include "python/PythonHost.h"

#include "host/Clock.h"
#include "host/Preferences.h"

#include <wx/config.h>
#include <wx/defs.h>
#include <wx/init.h>
#include <wx/thread.h>

#include <cstdio>

namespace {

// Per thread, so calls on different threads never see each other; nested calls restore the outer
// one through previous_.
thread_local ZTPyCall* tCurrent = nullptr;
// Cancelled takes the interpreter lock to check for signals at most once per 50 ms.
constexpr std::uint64_t kSignalCheckMs = 50;

// wxLog sends the lines of threads other than its main one to a target of
// their own; this one hands them to the host like the main thread's.
class ThreadLogTarget final : public wxLog {
protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
    HostServices().Log(level, msg);
  }
};
thread_local ThreadLogTarget tThreadTarget;

class PythonHost final : public ZTHostServices {
public:
  void BeginProgress(const wxString&, const wxString&) override {
    if (ZTPyCall* call = ZTPyCall::Current()) call->Progress(0);
  }
  void EndProgress() override {}
  void SetProgress(int permille) override {
    if (ZTPyCall* call = ZTPyCall::Current()) call->Progress(permille);
  }
  bool IsCancelled() const override {
    ZTPyCall* call = ZTPyCall::Current();
    return call && call->Cancelled();
  }
  void ShowError(const wxString& message, const wxString& detail) override {
    if (ZTPyCall* call = ZTPyCall::Current())
      call->Alert(message, detail, false);
    else
      std::fprintf(stderr, "zolta: %s\n", Utf8(AlertLine(message, detail)).c_str());
  }
  int ShowMessage(const wxString& message, const wxString& detail, long style) override {
    // A warning or information icon, or no error icon, makes a notice; only an error icon alone
    // counts as an error.
    const bool notice = (style & (wxICON_WARNING | wxICON_INFORMATION)) != 0 || !(style & wxICON_ERROR);
    if (ZTPyCall* call = ZTPyCall::Current())
      call->Alert(message, detail, notice);
    else
      std::fprintf(stderr, "zolta: %s\n", Utf8(AlertLine(message, detail)).c_str());
    // The answer is Cancel when offered, else No, else OK.
    if (style & wxCANCEL) return wxID_CANCEL;
    if (style & wxNO) return wxID_NO;
    return wxID_OK;
  }
  // Whoever called the function has decided already, as on the terminal.
  bool AskYesNo(const wxString&) override { return true; }
  void Log(wxLogLevel level, const wxString& text) override {
    if (ZTPyCall* call = ZTPyCall::Current()) call->Log(level, text);
  }
};

PythonHost sHost;
py::handle sErrorType, sWarningType;

// Lower wx levels are more severe, so everything up to Error maps to ERROR and anything above Info
// maps to DEBUG.
int PythonLevel(int level) {
  if (level <= wxLOG_Error) return 40;   // ERROR
  if (level == wxLOG_Warning) return 30; // WARNING
  if (level <= wxLOG_Info) return 20;    // INFO
  return 10;                             // DEBUG
}

} // namespace

std::string Utf8(const wxString& text) { return std::string(text.utf8_str().data()); }

ZTPyCall::ZTPyCall(py::object progress) : progress_(std::move(progress)), previous_(tCurrent) {
  // None becomes an empty object, so the test in Progress fails and no callback is made.
  if (progress_.is_none()) progress_ = py::object();
  tCurrent = this;
  // Only on threads other than wx's main thread is a thread log target installed; it is restored
  // in the destructor.
  if (!wxThread::IsMain()) {
    previousThreadTarget_ = wxLog::SetThreadActiveTarget(&tThreadTarget);
    threadTargetSet_ = true;
  }
  lastCheck_ = GetMilliseconds();
}

ZTPyCall::~ZTPyCall() {
  if (threadTargetSet_) wxLog::SetThreadActiveTarget(previousThreadTarget_);
  tCurrent = previous_;
  Py_XDECREF(errorType_);
  Py_XDECREF(errorValue_);
  Py_XDECREF(errorTrace_);
}

ZTPyCall* ZTPyCall::Current() { return tCurrent; }

// Marks the call cancelled so the core stops, and keeps only the first exception; later ones are
// cleared.
void ZTPyCall::KeepPythonError() {
  cancelled_ = true;
  if (errorType_) {
    PyErr_Clear(); // the first one is the cause
    return;
  }
  PyErr_Fetch(&errorType_, &errorValue_, &errorTrace_);
}

void ZTPyCall::Progress(int permille) {
  // May run without the lock, so the lock is acquired just for the callback; e.g. 250 permille
  // calls progress(0.25).
  if (!progress_ || cancelled_) return;
  py::gil_scoped_acquire held;
  PyObject* result = PyObject_CallFunction(progress_.ptr(), "d", permille / 1000.0);
  if (!result)
    KeepPythonError();
  else
    Py_DECREF(result);
}

bool ZTPyCall::Cancelled() {
  if (cancelled_) return true;
  const std::uint64_t now = GetMilliseconds();
  // A call 20 ms after the last check returns false without touching Python.
  if (now - lastCheck_ < kSignalCheckMs) return false;
  lastCheck_ = now;
  py::gil_scoped_acquire held;
  if (PyErr_CheckSignals() != 0) KeepPythonError();
  return cancelled_;
}

void ZTPyCall::Alert(const wxString& message, const wxString& detail, bool warning) {
  alerts_.push_back({Utf8(AlertLine(message, detail)), Utf8(message), warning || alertsAsNotices_});
}

void ZTPyCall::Log(wxLogLevel level, const wxString& text) {
  // In reporting mode, message-level lines become reports; every other line is kept for logging.
  if (reporting_ && level == wxLOG_Message)
    reports_.push_back(Utf8(text));
  else
    logs_.emplace_back(static_cast<int>(level), Utf8(text));
}

std::string ZTPyCall::FirstErrorMessage() const {
  for (const AlertLineItem& alert : alerts_)
    if (!alert.warning) return alert.message;
  return std::string();
}

bool ZTPyCall::ErrorShown() const {
  for (const AlertLineItem& alert : alerts_)
    if (!alert.warning) return true;
  return false;
}

// Log lines go first to the "zolta" logger, then a kept Python error is raised again, then notices
// are issued as warnings. Only after that does a failed call raise its first error alert, or else
// the failure text.
void ZTPyCall::Finish(bool succeeded, const std::string& failure, bool withDiagnostic) {
  if (!logs_.empty()) {
    py::object logger = py::module_::import("logging").attr("getLogger")("zolta");
    for (const auto& line : logs_) logger.attr("log")(PythonLevel(line.first), "%s", line.second);
  }
  std::string lastDiagnostic;
  // The last line at warning level or more severe becomes the diagnostic.
  for (const auto& line : logs_)
    if (line.first <= wxLOG_Warning) lastDiagnostic = line.second;
  logs_.clear();
  if (errorType_) {
    PyErr_Restore(errorType_, errorValue_, errorTrace_);
    errorType_ = errorValue_ = errorTrace_ = nullptr;
    throw py::error_already_set();
  }
  for (const AlertLineItem& alert : alerts_)
    if (alert.warning && PyErr_WarnEx(sWarningType.ptr(), (noticePrefix_ + alert.text).c_str(), 1) != 0)
      throw py::error_already_set();
  if (succeeded) return;
  for (const AlertLineItem& alert : alerts_)
    if (!alert.warning) RaiseZoltaError(alert.text);
  // With no failure text, the diagnostic, or else "the work failed", is the message.
  if (failure.empty()) RaiseZoltaError(lastDiagnostic.empty() ? "the work failed" : lastDiagnostic);
  // E.g. the failure "Could not render" with the diagnostic "disk full" gives "Could not render:
  // disk full" when withDiagnostic is set.
  RaiseZoltaError(!withDiagnostic || lastDiagnostic.empty() ? failure : failure + ": " + lastDiagnostic);
}

py::handle ZoltaErrorType() { return sErrorType; }
py::handle ZoltaWarningType() { return sWarningType; }

void RaiseZoltaError(const std::string& message) {
  PyErr_SetString(sErrorType.ptr(), message.c_str());
  throw py::error_already_set();
}

std::mutex& CoreMutex() {
  // One mutex per process, made on first use.
  static std::mutex mutex;
  return mutex;
}

void InitialisePythonHost(py::module_& m) {
  sErrorType = PyErr_NewExceptionWithDoc(
      "zolta.ZoltaError", "A failure the core reported, with the message zolta-cli prints for it.",
      PyExc_RuntimeError, nullptr);
  sWarningType = PyErr_NewExceptionWithDoc("zolta.ZoltaWarning",
                                           "A notice of the core (zolta-cli prints it as a warning line).",
                                           PyExc_UserWarning, nullptr);
  m.add_object("ZoltaError", sErrorType);
  m.add_object("ZoltaWarning", sWarningType);

  // Lives as long as the process: the module is never unloaded.
  static wxInitializer* wx = new wxInitializer;
  // The library is set up once; the host, log target and preferences store are installed only
  // after it succeeds.
  if (!wx->IsOk()) throw std::runtime_error("the wxWidgets base library could not be initialised");
  SetHostServices(&sHost);
  InstallHostLogTarget();
  OpenConfigStore();
  SetupDefaultPrefs();
  // The store writes the defaults it was asked for back when it closes.
  py::module_::import("atexit").attr("register")(py::cpp_function([] { CloseConfigStore(); }));
}
