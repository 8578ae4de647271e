// The floating windows under a Wayland compositor, which ignores the
// positions a program asks for and stacks each new window over the older
// ones. The Tools, Controls and Cursor windows float on the document window
// the user works in (transient for it, and stacked above it by the
// compositor), move over to another document window when that one comes to
// the front, and to the no-document window when the last document closes.
//
// Runs under a private headless Weston (run-under-weston.sh). Its debug
// protocol tells how it stacks the windows; its screenshooter shows the
// result in the screenshot folder. That compositor has no input devices:
// nothing is activated by it, and there is no mouse pointer to ask for.

#include "GuiTestSupport.h"

#include "app/MenuWindow.h"
#include "app/ZTApp.h"
#include "render/ViewMath.h"
#include "ui/CommandIds.h"
#include "ui/Desktop.h"
#include "ui/Document.h"
#include "ui/FloatingOwner.h"
#include "ui/StatusWindow.h"
#include "ui/ToolWindow.h"
#include "ui/TransportWindow.h"
#include "ui/View.h"
#include "ui/WindowState.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<wxTopLevelWindow*> FloatingWindows() {
  return {ZTWindowState::ToolWindow(), ZTWindowState::TransportWindow(), ZTWindowState::StatusWindow()};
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

// The titles of this program's top-level windows as the compositor stacks
// them, front first, from its scene graph (weston-debug); empty when the
// compositor does not tell.
std::vector<std::string> CompositorStacking() {
  std::vector<std::string> titles;
  FILE* dump = popen("weston-debug scene-graph 2>/dev/null", "r");
  if (!dump) return titles;
  // A view's heading: "View 3 (role xdg_toplevel, PID 123, surface ID 27,
  // top-level window 'Untitled 2' of program, 0x...):".
  static const std::regex heading(
      R"(View \d+ \(role xdg_toplevel, PID (\d+),.* top-level window '(.*)' of )");
  const std::string ours = std::to_string(getpid());
  char line[1024];
  std::smatch found;
  while (fgets(line, sizeof line, dump)) {
    const std::string text(line);
    if (std::regex_search(text, found, heading) && found[1] == ours) titles.push_back(found[2]);
  }
  pclose(dump);
  return titles;
}

std::string Listed(const std::vector<std::string>& titles) {
  std::string list;
  for (const std::string& title : titles) list += (list.empty() ? "" : ", ") + title;
  return "[" + list + "]";
}

// Empty when window is stacked above owner with only floating windows
// above it (front first in stack); else what is wrong.
std::string StackingFault(const std::vector<std::string>& stack, wxTopLevelWindow* window,
                          wxTopLevelWindow* owner) {
  const auto at = [&](wxTopLevelWindow* w) { return std::find(stack.begin(), stack.end(), Title(w)); };
  const auto windowAt = at(window), ownerAt = at(owner);
  if (windowAt == stack.end()) return Title(window) + " is not on the screen";
  if (ownerAt == stack.end()) return Title(owner) + " is not on the screen";
  if (windowAt > ownerAt) return Title(window) + " is under " + Title(owner);
  const auto floating = FloatingWindows();
  for (auto above = stack.begin(); above != windowAt; ++above)
    if (std::none_of(floating.begin(), floating.end(),
                     [&](wxTopLevelWindow* f) { return Title(f) == *above; }))
      return Title(window) + " is under " + *above;
  return {};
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

  // Every floating window is transient for owner, and the compositor shows
  // it above owner (waiting for the compositor to catch up).
  static void ExpectFloatingOn(wxTopLevelWindow* owner, const std::string& when) {
    ASSERT_NE(owner, nullptr) << when;
    for (wxTopLevelWindow* window : FloatingWindows()) {
      ASSERT_NE(window, nullptr) << when;
      EXPECT_EQ(FloatingOwnerOf(window), owner)
          << when << ": " << Title(window) << " floats on " << Title(FloatingOwnerOf(window)) << ", not on "
          << Title(owner);
    }
    std::vector<std::string> stack;
    const auto faults = [&] {
      std::string all;
      for (wxTopLevelWindow* window : FloatingWindows())
        if (const std::string fault = StackingFault(stack, window, owner); !fault.empty())
          all += fault + "; ";
      return all;
    };
    WaitFor(
        [&] {
          stack = CompositorStacking();
          return faults().empty();
        },
        5000);
    EXPECT_EQ(faults(), "") << when << ": the compositor stacks " << Listed(stack);
  }
};

ZTDocument* NewDocument() {
  wxCommandEvent none;
  wxGetApp().OnNew(none);
  PumpEvents();
  return ZTDocument::AllDocuments().empty() ? nullptr : ZTDocument::AllDocuments().back();
}

// What the desktop does when the user brings window to the front (the
// headless compositor has no input to do it with).
void Activate(wxTopLevelWindow* window) {
  wxActivateEvent activate(wxEVT_ACTIVATE, true, window->GetId());
  activate.SetEventObject(window);
  window->HandleWindowEvent(activate);
  PumpEvents();
}

TEST_F(WaylandFloatingTest, FloatAboveTheDocumentWindowTheUserWorksIn) {
  // The program's start-up sequence opened one empty document.
  ASSERT_FALSE(ZTDocument::AllDocuments().empty());
  ZTDocument* first = ZTDocument::AllDocuments().back();
  ASSERT_TRUE(WaitFor([&] { return first->IsShownOnScreen(); }));
  ExpectFloatingOn(first, "after start-up");
  SaveCompositorScreenshot("wayland-floating-windows");

  ZTDocument* second = nullptr;
  // Each step changes the window the user works in; the floating windows
  // follow it.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<wxTopLevelWindow*()> owner;
    const char* screenshot; // or null
  };
  const std::vector<Step> steps = {
      {"a second document opens", [&] { second = NewDocument(); }, [&] { return second; },
       "wayland-floating-windows-second-document"},
      {"the first document is activated", [&] { Activate(first); }, [&] { return first; },
       "wayland-floating-windows-first-activated"},
      {"the second document is activated", [&] { Activate(second); }, [&] { return second; }, nullptr},
      {"the front document closes",
       [&] {
         second->Destroy();
         second = nullptr;
         PumpEvents();
       },
       [&] { return first; }, nullptr},
      {"the Tools window is closed and shown again",
       [&] {
         ZTWindowState::ToolWindow()->Destroy();
         PumpEvents();
         wxCommandEvent show(wxEVT_MENU, kCmdShowTools);
         wxGetApp().OnShowToolWindow(show);
       },
       [&] { return first; }, nullptr},
      {"the last document closes", [&] { CloseAllDocuments(); },
       [&] { return static_cast<wxTopLevelWindow*>(ZTApp::sMenuWindow); },
       "wayland-floating-windows-no-document"},
      {"a document opens while none is open", [&] { second = NewDocument(); }, [&] { return second; },
       nullptr},
  };
  for (const Step& step : steps) {
    step.act();
    ExpectFloatingOn(step.owner(), step.what);
    if (step.screenshot) SaveCompositorScreenshot(step.screenshot);
  }
  EXPECT_FALSE(ZTApp::sMenuWindow && ZTApp::sMenuWindow->IsShown()) << "the no-document window hides again";
}

// Without a pointer device the cursor window still follows the mouse
// events the view receives, and shows their place again when the document
// window is activated.
TEST_F(WaylandFloatingTest, CursorWindowFollowsTheViewsMouseEventsWithoutAPointer) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
  ZTView* view = doc->View();
  ZTStatusWindow* status = ZTWindowState::StatusWindow();
  ASSERT_NE(status, nullptr);
  const auto mouse = [&](wxEventType type, const wxPoint& at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(view);
    view->HandleWindowEvent(event);
  };
  const wxPoint inView(120, view->GetClientSize().y / 2);
  const ZTViewMapping m = view->Mapping();
  const wxString time = wxString::Format("%.3f sec.", m.Time(inView.x));
  const wxString frequency = wxString::Format("%.3f Hz", m.Frequency(inView.y));

  status->ClearCursorLoc();
  mouse(wxEVT_MOTION, inView);
  EXPECT_EQ(status->TimeText(), time) << "the mouse moved over the view";
  EXPECT_EQ(status->FrequencyText(), frequency);

  status->ClearCursorLoc();
  Activate(doc);
  EXPECT_EQ(status->TimeText(), time) << "activated with the mouse over the view";
  EXPECT_EQ(status->FrequencyText(), frequency);

  mouse(wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
  EXPECT_EQ(status->TimeText(), "-") << "the mouse left the view";
  Activate(doc);
  EXPECT_EQ(status->TimeText(), "-") << "activated with the mouse away from the view";
}

} // namespace
