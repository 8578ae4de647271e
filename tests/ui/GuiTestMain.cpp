// main() of the GUI test programs: a private HOME, XDG folders and TMPDIR
// (the user's settings and files are never touched), an ALSA configuration
// whose default device is a capture file (support/AudioCapture.h: no sound
// card needed, and nothing blocks), then the real application object: its
// start-up sequence
// runs when the event loop starts, and the tests run inside that loop.

#include "GuiTestSupport.h"
#include "support/AudioCapture.h"
#include "support/PrivateRoot.h"

#include "app/ZTApp.h"
#include "editing/UndoManager.h"
#include "model/PartialSet.h"
#include "ui/Document.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::string sRoot;
int sStatus = 0;

// Toolkit assertions are test failures, not dialogs.
void AssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "toolkit assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}

// Consulted after any test's own hook: a dialog nobody expected is a
// failure and is cancelled, so a test never waits for a user.
class LastResortHook : public wxModalDialogHook {
protected:
  int Enter(wxDialog* dialog) override {
    ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle().utf8_string() << "\"";
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

} // namespace

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const wxLongLong end = wxGetLocalTimeMillis() + timeoutMs;
  while (!done()) {
    if (wxGetLocalTimeMillis() > end) return done();
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return true;
}

void PumpEvents() {
  for (int i = 0; i < 20; ++i) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    wxMilliSleep(2);
  }
}

void WithoutDialogs(const std::function<void()>& code) {
  ZTTestingModalHook hook(__FILE__, __LINE__, "WithoutDialogs");
  code();
  hook.CheckUnmetExpectations();
}

void CloseAllDocuments() {
  while (!ZTDocument::AllDocuments().empty()) {
    ZTDocument* doc = ZTDocument::AllDocuments().back();
    doc->SetDirty(false);
    doc->Destroy();
  }
  PumpEvents();
}

ZTDocument* OnlyDocument() {
  EXPECT_EQ(ZTDocument::AllDocuments().size(), 1u);
  return ZTDocument::AllDocuments().size() == 1 ? ZTDocument::AllDocuments()[0] : nullptr;
}

ZTDocument* FreshDocument() {
  CloseAllDocuments();
  wxCommandEvent none;
  static_cast<ZTApp*>(wxTheApp)->OnNew(none);
  PumpEvents();
  return OnlyDocument();
}

void SendCommand(wxWindow* window, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(window);
  window->ProcessWindowEvent(event);
}

ZTCommandState CommandState(wxWindow* window, int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(window);
  window->ProcessWindowEvent(event);
  return {!event.GetSetEnabled() || event.GetEnabled(), event.GetSetChecked() && event.GetChecked()};
}

void FillDocument(ZTDocument* doc, const std::vector<ZT_Par*>& partials, float minTimeSpan) {
  boost::scoped_ptr<ZT_ParSet> set(new ZT_ParSet);
  for (ZT_Par* p : partials) set->AppendElem(p);
  set->minTimeSpan = minTimeSpan;
  set->UpdateTimeSet();
  doc->SetPartials(set, true);
  doc->UndoManager()->Clear();
  doc->SetDirty(false);
}

std::string MakeTestDir(const std::string& name) {
  static int counter = 0;
  const wxString dir = wxFileName::GetTempDir() + "/" + name + "-" + std::to_string(++counter);
  wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  return dir.utf8_string();
}

std::string PlaybackCapturePath() { return sRoot + "/playback.raw"; }

std::string CorpusFile(const std::string& relative) { return std::string(ZOLTA_CORPUS_DIR) + "/" + relative; }

namespace {

// Reads back what one window shows on the display into memory at its place
// relative to origin (screen pixels).
void BlitWindow(wxMemoryDC& memory, wxWindow* window, const wxPoint& origin) {
  if (!window || !window->IsShown()) return;
  const wxPoint at = window->ClientToScreen(wxPoint(0, 0)) - origin;
  const wxSize size = window->GetClientSize();
  wxWindowDC source(window);
  memory.Blit(at.x, at.y, size.x, size.y, &source, 0, 0);
}

wxRect ClientScreenRect(wxWindow* window) {
  return wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
}

// The part of the screen the window's contents cover: its client area and,
// for a frame, its bars.
wxRect ShownRect(wxWindow* window) {
  wxRect rect = ClientScreenRect(window);
  if (auto* frame = dynamic_cast<wxFrame*>(window)) {
    for (wxWindow* bar : {static_cast<wxWindow*>(frame->GetMenuBar()), static_cast<wxWindow*>(frame->GetToolBar()),
                          static_cast<wxWindow*>(frame->GetStatusBar())})
      if (bar && bar->IsShown()) rect.Union(ClientScreenRect(bar));
  }
  return rect;
}

// The window as the user sees it: a frame's menu bar, tool bar and status
// bar (outside its client area on this desktop) and its client area.
wxBitmap GrabWindow(wxWindow* window, const wxRect& rect) {
  wxBitmap bitmap(rect.width, rect.height, 24);
  wxMemoryDC memory(bitmap);
  memory.SetBackground(*wxWHITE_BRUSH);
  memory.Clear();
  if (auto* frame = dynamic_cast<wxFrame*>(window)) {
    BlitWindow(memory, frame->GetMenuBar(), rect.GetPosition());
    BlitWindow(memory, frame->GetToolBar(), rect.GetPosition());
    BlitWindow(memory, frame->GetStatusBar(), rect.GetPosition());
  }
  BlitWindow(memory, window, rect.GetPosition());
  memory.SelectObject(wxNullBitmap);
  return bitmap;
}

// The X server shows black where no window has been drawn yet.
double BlackFraction(const wxBitmap& bitmap) {
  const wxImage image = bitmap.ConvertToImage();
  const unsigned char* p = image.GetData();
  const long n = static_cast<long>(image.GetWidth()) * image.GetHeight();
  long black = 0;
  for (long i = 0; i < n; ++i, p += 3)
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++black;
  return n ? static_cast<double>(black) / n : 1.0;
}

} // namespace

void HeldKeys::Hold(const std::vector<int>& keys) {
  wxUIActionSimulator sim;
  for (int key : keys) {
    sim.KeyDown(key);
    held_.push_back(key);
  }
  for (int key : keys) WaitFor([key] { return wxGetKeyState(static_cast<wxKeyCode>(key)); });
}

void HeldKeys::Release() {
  wxUIActionSimulator sim;
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    sim.KeyUp(*it);
    const int key = *it;
    WaitFor([key] { return !wxGetKeyState(static_cast<wxKeyCode>(key)); });
  }
  held_.clear();
}

void SaveScreenshot(wxWindow* window, const std::string& name) {
  if (!window) return;
  window->Raise();
  window->Refresh();
  window->Update();
  // Wait until the window is mapped and painted (the screen is read back).
  wxBitmap bitmap;
  WaitFor(
      [&] {
        PumpEvents();
        const wxRect rect = ShownRect(window);
        if (rect.width <= 0 || rect.height <= 0) return false;
        bitmap = GrabWindow(window, rect);
        return BlackFraction(bitmap) < 0.2;
      },
      5000);
  if (!bitmap.IsOk()) return;
  const wxString dir = wxString(ZOLTA_SCREENSHOT_DIR);
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  bitmap.SaveFile(dir + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

int ExpectFile::OnInvoked(wxFileDialog* dialog) const {
  if (seen_) {
    seen_->directory = dialog->GetDirectory().utf8_string();
    seen_->filename = dialog->GetFilename().utf8_string();
    seen_->wildcard = dialog->GetWildcard().utf8_string();
  }
  if (path_.empty()) return wxID_CANCEL;
  dialog->SetPath(wxString::FromUTF8(path_));
  return wxID_OK;
}

int main(int argc, char** argv) {
  sRoot = EnterPrivateRoot("zolta-guitest");
  UseCaptureDevice(PlaybackCapturePath());
  setenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf", 0);
  setenv("GTK_A11Y", "none", 1);
  setenv("NO_AT_BRIDGE", "1", 1);

  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (at build time, without a display) needs no program.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxSetAssertHandler(AssertHandler);
  LastResortHook lastResort;
  lastResort.Register();
  wxApp::SetInstance(new ZTApp);
  if (!wxEntryStart(argc, argv)) return 2;
  if (!wxTheApp->CallOnInit()) return 2;
  // The tests run once the start-up sequence (at the first loop entry) is
  // done; then the loop ends.
  wxTheApp->CallAfter([] {
    sStatus = RUN_ALL_TESTS();
    CloseAllDocuments();
    wxTheApp->ExitMainLoop();
  });
  wxTheApp->OnRun();
  wxTheApp->OnExit();
  wxEntryCleanup();
  wxFileName::Rmdir(sRoot, wxPATH_RMDIR_RECURSIVE);
  return sStatus;
}
