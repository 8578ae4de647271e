#pragma once
// Support for tests that drive the real program under a display: the
// program's application object runs its start-up sequence and event loop,
// and the tests run inside that loop. Modal dialogs are answered through
// the toolkit's testing hooks (wxTEST_DIALOG), never shown.

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

// A testing hook that never lets an unexpected dialog run its modal loop:
// the failure is reported and the dialog is cancelled instead of waiting for
// a user who is not there.
class ZTTestingModalHook : public wxTestingModalHook {
public:
  using wxTestingModalHook::wxTestingModalHook;

protected:
  int Enter(wxDialog* dialog) override {
    const int result = wxTestingModalHook::Enter(dialog);
    return result == wxID_NONE ? wxID_CANCEL : result;
  }
};
#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS ZTTestingModalHook

#include <functional>
#include <string>
#include <vector>

class ZTDocument;
class ZT_Par;
class wxWindow;

// Lets pending events run until done() holds or timeoutMs passes; returns
// done(). Never a fixed wait as synchronisation.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);
// Lets pending events run (paints, deferred deletes) for a short while.
void PumpEvents();

// Runs code, which must show no modal dialog (one that shows is a failure).
void WithoutDialogs(const std::function<void()>& code);

// Closes every document window without questions and lets them go.
void CloseAllDocuments();
// The single document window the test expects, or null (with a failure).
ZTDocument* OnlyDocument();
// Closes every document and opens one new empty one, as File > New does;
// for tests that need a document whatever the tests before them left.
ZTDocument* FreshDocument();
// Sends command id to window, as choosing its menu item does.
void SendCommand(wxWindow* window, int id);
// What window's update handlers say of command id: enabled unless one
// disables it, checked only when one checks it.
struct ZTCommandState {
  bool enabled = true;
  bool checked = false;
};
ZTCommandState CommandState(wxWindow* window, int id);
// Gives doc the partials (taking them), as an analysis or a file would,
// with the set's shortest time span given, an empty history and no
// modified mark.
void FillDocument(ZTDocument* doc, const std::vector<ZT_Par*>& partials, float minTimeSpan = 0.01f);

// A fresh empty folder for one test.
std::string MakeTestDir(const std::string& name);
// The file the default sound device writes what it plays into
// (support/AudioCapture.h).
std::string PlaybackCapturePath();

// A file of the shared corpus.
std::string CorpusFile(const std::string& relative);

// Writes a PNG of what the screen shows in window's rectangle into the
// build folder's screenshots/ (name without extension).
void SaveScreenshot(wxWindow* window, const std::string& name);

// Keys held down through the real keyboard (modifier keys for the
// commands and tools that read them), released in reverse order by
// Release() or at the end of the holder's life.
class HeldKeys {
public:
  HeldKeys() = default;
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;
  ~HeldKeys() { Release(); }
  // Presses keys and waits until the toolkit sees each one down.
  void Hold(const std::vector<int>& keys);
  void Release();

private:
  std::vector<int> held_;
};

// A message box: answers with answer and records its message and extended
// message in *seen (when given).
struct SeenMessage {
  std::string message;
  std::string detail;
};
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox> {
public:
  explicit ExpectMessageBox(int answer, std::vector<SeenMessage>* seen = nullptr) : answer_(answer), seen_(seen) {}

protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    if (seen_)
      seen_->push_back({dialog->GetMessage().utf8_string(), dialog->GetExtendedMessage().utf8_string()});
    return answer_;
  }

private:
  int answer_;
  std::vector<SeenMessage>* seen_;
};

// Any dialog of type T, handled by a function that returns the result.
template <typename T> class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
public:
  explicit ExpectDialog(std::function<int(T*)> handle) : handle_(std::move(handle)) {}

protected:
  int OnInvoked(T* dialog) const override { return handle_(dialog); }

private:
  std::function<int(T*)> handle_;
};

// The file dialog answering path (OK) or cancelling when path is empty,
// recording the directory and file it proposed.
struct SeenFileDialog {
  std::string directory;
  std::string filename;
  std::string wildcard;
};
class ExpectFile : public wxExpectModalBase<wxFileDialog, ExpectFile> {
public:
  explicit ExpectFile(const std::string& path, SeenFileDialog* seen = nullptr) : path_(path), seen_(seen) {}

protected:
  int OnInvoked(wxFileDialog* dialog) const override;

private:
  std::string path_;
  SeenFileDialog* seen_;
};
