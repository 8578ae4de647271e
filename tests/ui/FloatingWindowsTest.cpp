// The floating windows: the Tools palette and the Cursor window take the
// size of what they hold and stay on the screen, and the Window menu's
// keys bring them (and the console) up from a document window.

#include "GuiTestSupport.h"

#include "app/Console.h"
#include "app/ZTApp.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/StatusWindow.h"
#include "ui/ToolModel.h"
#include "ui/ToolWindow.h"
#include "ui/View.h"
#include "ui/WindowState.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace {

// The size the X server gives the window and the size hints the desktop
// reads from it (zero when there are none).
struct XGeometry {
  wxSize size;
  wxSize minHint, maxHint;
};

// A function of the toolkit's own libraries (already loaded by it).
template <typename F> F Loaded(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name)); }

XGeometry GeometryOnTheServer(wxWindow* window) {
  XGeometry geometry;
  const auto widgetWindow = Loaded<void* (*)(void*)>("gtk_widget_get_window");
  const auto xid = Loaded<Window (*)(void*)>("gdk_x11_window_get_xid");
  const auto xdisplay = Loaded<Display* (*)()>("gdk_x11_get_default_xdisplay");
  const auto sync = Loaded<decltype(&XSync)>("XSync");
  const auto attributesOf = Loaded<decltype(&XGetWindowAttributes)>("XGetWindowAttributes");
  const auto hintsOf = Loaded<decltype(&XGetWMNormalHints)>("XGetWMNormalHints");
  if (!widgetWindow || !xid || !xdisplay || !sync || !attributesOf || !hintsOf) {
    ADD_FAILURE() << "not an X11 display";
    return geometry;
  }
  void* gdk = widgetWindow(window->GetHandle());
  Display* display = xdisplay();
  if (!gdk || !display) return geometry;
  const Window id = xid(gdk);
  sync(display, False);
  XWindowAttributes attributes{};
  if (attributesOf(display, id, &attributes)) geometry.size = wxSize(attributes.width, attributes.height);
  XSizeHints hints{};
  long supplied = 0;
  if (hintsOf(display, id, &hints, &supplied)) {
    if (hints.flags & PMinSize) geometry.minHint = wxSize(hints.min_width, hints.min_height);
    if (hints.flags & PMaxSize) geometry.maxHint = wxSize(hints.max_width, hints.max_height);
  }
  return geometry;
}

// The smallest size that holds every child of window (client pixels).
wxSize ContentsSize(wxWindow* window) {
  if (wxSizer* sizer = window->GetSizer()) return sizer->GetMinSize();
  wxRect all;
  for (wxWindow* child : window->GetChildren()) all.Union(child->GetRect());
  return wxSize(all.GetRight() + 1, all.GetBottom() + 1);
}

// Both floating windows, made afresh as the Window menu makes them.
TEST(FloatingWindowsTest, ToolsAndCursorTakeTheSizeOfTheirContentsAndStayOnScreen) {
  if (ZTWindowState::ToolWindow()) ZTWindowState::ToolWindow()->Destroy();
  if (ZTWindowState::StatusWindow()) ZTWindowState::StatusWindow()->Destroy();
  PumpEvents();
  wxCommandEvent tools(wxEVT_MENU, kCmdShowTools), cursor(wxEVT_MENU, kCmdShowCursor);
  wxGetApp().OnShowToolWindow(tools);
  wxGetApp().OnShowStatusWindow(cursor);
  const wxRect usable = wxGetClientDisplayRect();
  for (wxTopLevelWindow* window : {static_cast<wxTopLevelWindow*>(ZTWindowState::ToolWindow()),
                                   static_cast<wxTopLevelWindow*>(ZTWindowState::StatusWindow())}) {
    ASSERT_NE(window, nullptr);
    const std::string name = window->GetTitle().utf8_string();
    ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); })) << name;
    PumpEvents();
    const wxSize contents = ContentsSize(window);
    EXPECT_EQ(window->GetClientSize(), contents) << name;
    const XGeometry geometry = GeometryOnTheServer(window);
    EXPECT_EQ(geometry.size, window->GetSize()) << name << " on the X server";
    // A window that cannot be resized is held to its size, not to another.
    for (const wxSize& hint : {geometry.minHint, geometry.maxHint}) {
      if (hint != wxSize()) {
        EXPECT_EQ(hint, window->GetSize()) << name << " size hint";
      }
    }
    EXPECT_TRUE(usable.Contains(window->GetScreenRect())) << name << " inside the usable display";
  }
  SaveScreenshot(ZTWindowState::ToolWindow(), "tool-palette-sized");
  SaveScreenshot(ZTWindowState::StatusWindow(), "cursor-window-sized");
}

// Shift+S and Shift+C, shown in the Window menu, bring up the Cursor window
// and the console from a document window; they choose no tool.
TEST(FloatingWindowsTest, WindowMenuKeysWorkInADocument) {
  CloseAllDocuments();
  bool opened = false;
  WithoutDialogs([&] {
    opened = wxGetApp().DoOpen(wxString::FromUTF8(CorpusFile("csound-utils/pluck_A2_hetro.sdif")));
  });
  ASSERT_TRUE(opened);
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
  if (ZTWindowState::StatusWindow()) ZTWindowState::StatusWindow()->Destroy();
  if (ZTApp::sConsole) ZTApp::sConsole->Destroy();
  PumpEvents();
  ASSERT_EQ(ZTWindowState::StatusWindow(), nullptr);
  ASSERT_EQ(ZTApp::sConsole, nullptr);
  ZTToolModel::DoSetTool(kToolSelectPartial, true);

  // Keys go to the window with the keyboard focus; a click gives it.
  wxUIActionSimulator sim;
  doc->Raise();
  sim.MouseMove(doc->View()->ClientToScreen(wxPoint(300, 100)));
  sim.MouseClick();
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == doc->View(); }));

  sim.Char('s', wxMOD_SHIFT);
  EXPECT_TRUE(WaitFor([] { return ZTWindowState::StatusWindow() != nullptr; })) << "Shift+S shows the Cursor window";
  EXPECT_EQ(ZTToolModel::CurrentTool, kToolSelectPartial) << "not the S tool key";

  doc->Raise();
  sim.MouseClick();
  WaitFor([&] { return wxWindow::FindFocus() == doc->View(); });
  sim.Char('c', wxMOD_SHIFT);
  EXPECT_TRUE(WaitFor([] { return ZTApp::sConsole != nullptr; })) << "Shift+C shows the console";
  if (ZTApp::sConsole) ZTApp::sConsole->Destroy();
  PumpEvents();
}

} // namespace
