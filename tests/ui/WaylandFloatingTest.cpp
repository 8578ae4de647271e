// The floating windows under a Wayland compositor, which ignores the
// positions a program asks for and stacks each new window over the older
// ones. The Tools, Controls and Cursor windows float on the document window
// the user works in (transient for it, which is how the compositor learns
// to keep them above it), move over to another document window when that
// one comes to the front, and to the no-document window when the last
// document closes.
//
// Runs under a private headless Weston (run-under-weston.sh), whose
// screenshooter shows the result in the screenshot folder. That compositor
// has no input devices, so nothing is activated by it and nothing here
// asks for the mouse position.

#include "GuiTestSupport.h"

#include "app/CommandIds.h"
#include "app/FloatingOwner.h"
#include "app/MenuWindow.h"
#include "app/ZTApp.h"
#include "ui/Document.h"
#include "ui/StatusWindow.h"
#include "ui/ToolWindow.h"
#include "ui/TransportWindow.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<wxTopLevelWindow*> FloatingWindows() {
  return {ZTApp::sToolWindow, ZTApp::sTransportWindow, ZTApp::sStatusWindow};
}

std::string Title(wxTopLevelWindow* window) { return window ? window->GetTitle().utf8_string() : "(none)"; }

// What the compositor shows, saved to the screenshot folder, when its
// screenshooter is at hand (it writes into the current directory).
void SaveCompositorScreenshot(const std::string& name) {
  const std::string dir = MakeTestDir("screenshooter");
  if (std::system(("cd '" + dir + "' && weston-screenshooter >/dev/null 2>&1").c_str()) != 0) return;
  wxString shot;
  if (!wxDir(wxString::FromUTF8(dir)).GetFirst(&shot, "*.png", wxDIR_FILES)) return;
  const wxString folder = wxString(ZOLTA_SCREENSHOT_DIR);
  wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  wxRenameFile(wxString::FromUTF8(dir) + "/" + shot, folder + "/" + wxString::FromUTF8(name) + ".png", true);
}

class WaylandFloatingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(DesktopPlacesWindows()) << "not a Wayland display: run under run-under-weston.sh";
    wxCommandEvent none;
    wxGetApp().OnShowToolWindow(none);
    wxGetApp().OnShowTransportWindow(none);
    wxGetApp().OnShowStatusWindow(none);
  }

  // Every floating window is transient for owner.
  static void ExpectFloatingOn(wxTopLevelWindow* owner, const std::string& when) {
    ASSERT_NE(owner, nullptr) << when;
    for (wxTopLevelWindow* window : FloatingWindows()) {
      ASSERT_NE(window, nullptr) << when;
      EXPECT_EQ(FloatingOwnerOf(window), owner)
          << when << ": " << Title(window) << " floats on " << Title(FloatingOwnerOf(window)) << ", not on "
          << Title(owner);
    }
  }
};

ZTDocument* NewDocument() {
  wxCommandEvent none;
  wxGetApp().OnNew(none);
  PumpEvents();
  return ZTDocument::sAllDocuments.empty() ? nullptr : ZTDocument::sAllDocuments.back();
}

TEST_F(WaylandFloatingTest, FloatOnTheDocumentWindowTheUserWorksIn) {
  CloseAllDocuments();
  ZTDocument* first = NewDocument();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(WaitFor([&] { return first->IsShownOnScreen(); }));
  ExpectFloatingOn(first, "one document open");
  SaveCompositorScreenshot("wayland-floating-windows");

  ZTDocument* second = nullptr;
  // Each step changes the window the user works in; the floating windows
  // follow it. (A document the compositor activates takes them the same
  // way, through its activation handler.)
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<wxTopLevelWindow*()> owner;
  };
  const std::vector<Step> steps = {
      {"a second document opens", [&] { second = NewDocument(); }, [&] { return second; }},
      {"the front document closes",
       [&] {
         second->Destroy();
         second = nullptr;
         PumpEvents();
       },
       [&] { return first; }},
      {"the Tools window is closed and shown again",
       [&] {
         ZTApp::sToolWindow->Destroy();
         PumpEvents();
         wxCommandEvent show(wxEVT_MENU, kCmdShowTools);
         wxGetApp().OnShowToolWindow(show);
       },
       [&] { return first; }},
      {"the last document closes", [&] { CloseAllDocuments(); },
       [&] { return static_cast<wxTopLevelWindow*>(ZTApp::sMenuWindow); }},
      {"a document opens while none is open", [&] { second = NewDocument(); }, [&] { return second; }},
  };
  for (const Step& step : steps) {
    step.act();
    ExpectFloatingOn(step.owner(), step.what);
  }
  EXPECT_FALSE(ZTApp::sMenuWindow && ZTApp::sMenuWindow->IsShown()) << "the no-document window hides again";
  SaveCompositorScreenshot("wayland-floating-windows-moved");
}

} // namespace
