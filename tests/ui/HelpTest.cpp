// The Help menu: ZOLTA Help opens the user guide made from the README in
// the browser (the launch is recorded here, no browser starts), a guide
// that is missing or a browser that fails is said; Keyboard Shortcuts lists
// every key of the command table and the modifier mapping.

#include "GuiTestSupport.h"

#include "app/ZTApp.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/HelpGuide.h"
#include "ui/Menus.h"
#include "ui/ShortcutsWindow.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <memory>
#include <set>
#include <utility>

namespace {

// Records what would have been opened in the browser, answering ok.
class RecordedBrowser {
public:
  explicit RecordedBrowser(bool ok = true) {
    previous_ = SetBrowserLauncher([this, ok](const wxString& url) {
      urls.push_back(url);
      return ok;
    });
  }
  ~RecordedBrowser() { SetBrowserLauncher(std::move(previous_)); }
  std::vector<wxString> urls;

private:
  ZTBrowserLauncher previous_;
};

// The rows of a report list, cell by cell.
std::vector<std::vector<wxString>> Rows(const wxListCtrl* list) {
  std::vector<std::vector<wxString>> rows;
  for (int r = 0; r < list->GetItemCount(); ++r) {
    std::vector<wxString> row;
    for (int c = 0; c < list->GetColumnCount(); ++c) row.push_back(list->GetItemText(r, c));
    rows.push_back(row);
  }
  return rows;
}

bool HasRow(const std::vector<std::vector<wxString>>& rows, const wxString& keys, const wxString& command) {
  for (const auto& row : rows)
    if (row.size() >= 2 && row[0] == keys && row[1] == command) return true;
  return false;
}

class HelpTest : public ::testing::Test {
protected:
  void SetUp() override { CloseAllDocuments(); }
  void TearDown() override {
    if (ZTShortcutsWindow::Instance()) ZTShortcutsWindow::Instance()->Close(true);
    CloseAllDocuments();
  }
};

TEST_F(HelpTest, TheGuideIsMadeFromTheReadmeAndFoundInTheBuildFolder) {
  const wxString path = HelpGuidePath();
  ASSERT_FALSE(path.empty()) << "share/zolta/help/index.html in the build folder";
  EXPECT_EQ(path, ZOLTA_TEST_HELP_PAGE);
  wxString page;
  ASSERT_TRUE(wxFFile(path).ReadAll(&page, wxConvUTF8));
  // The README's sections, with their steps and tools.
  for (const char* text :
       {"<title>ZOLTA Help</title>",
        "<h2 id=\"a-first-session-with-zolta\">A first session with <code>zolta</code>",
        "<h3 id=\"the-mouse-tools\">The mouse tools</h3>", "<h3 id=\"modifier-keys\">Modifier keys</h3>",
        "<strong>Select Partial</strong> (A)", "<th>Modifier</th>", "Zoom To Fit"})
    EXPECT_TRUE(page.Contains(wxString::FromUTF8(text))) << text;
  EXPECT_FALSE(page.Contains("## ")) << "no Markdown left";
  EXPECT_FALSE(page.Contains("## Benchmarks")) << "only the chosen sections";
  EXPECT_EQ(HelpGuideURL(path), "file://" + path);
}

TEST_F(HelpTest, ZoltaHelpOpensTheGuideInTheBrowserWithAndWithoutADocument) {
  RecordedBrowser browser;
  // Without a document the command reaches the application from the window
  // that carries the menus.
  WithoutDialogs([] {
    wxCommandEvent event(wxEVT_MENU, wxID_HELP);
    wxTheApp->ProcessEvent(event);
  });
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  WithoutDialogs([&] { SendCommand(doc, wxID_HELP); });
  ASSERT_EQ(browser.urls.size(), 2u);
  EXPECT_EQ(browser.urls[0], HelpGuideURL(HelpGuidePath()));
  EXPECT_EQ(browser.urls[1], browser.urls[0]);
}

TEST_F(HelpTest, ABrowserThatDoesNotStartOrAMissingGuideIsSaid) {
  {
    RecordedBrowser failing(false);
    std::vector<SeenMessage> seen;
    wxTEST_DIALOG(EXPECT_FALSE(ShowHelpGuide()), ExpectMessageBox(wxID_OK, &seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "The user guide could not be opened in a web browser.");
    EXPECT_EQ(seen[0].detail, "Open " + HelpGuidePath().utf8_string() + " in a browser to read it.");
  }
  // The page moved away for a moment: nothing is launched.
  const wxString page = ZOLTA_TEST_HELP_PAGE, aside = page + ".aside";
  ASSERT_TRUE(wxRenameFile(page, aside));
  struct PutBack {
    wxString from, to;
    ~PutBack() { wxRenameFile(from, to); }
  } putBack{aside, page};
  RecordedBrowser browser;
  std::vector<SeenMessage> seen;
  wxTEST_DIALOG(EXPECT_FALSE(ShowHelpGuide()), ExpectMessageBox(wxID_OK, &seen));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "The user guide could not be found.");
  EXPECT_TRUE(browser.urls.empty());
}

TEST_F(HelpTest, TheHelpMenuOffersTheGuideTheKeysAndAbout) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  wxMenuBar* bar = doc->GetMenuBar();
  const int index = bar->FindMenu("Help");
  ASSERT_NE(index, wxNOT_FOUND);
  wxMenu* help = bar->GetMenu(index);
  ASSERT_EQ(help->GetMenuItemCount(), 4u);
  EXPECT_EQ(help->FindItemByPosition(0)->GetId(), wxID_HELP);
  EXPECT_EQ(help->FindItemByPosition(0)->GetItemLabel(), "ZOLTA &Help\tF1");
  EXPECT_EQ(help->FindItemByPosition(1)->GetId(), wxID_HELP_COMMANDS);
  EXPECT_EQ(help->FindItemByPosition(1)->GetItemLabelText(), "Keyboard Shortcuts");
  EXPECT_TRUE(help->FindItemByPosition(2)->IsSeparator());
  EXPECT_EQ(help->FindItemByPosition(3)->GetId(), wxID_ABOUT);

  // Both stay enabled in a document and without one.
  for (int id : {wxID_HELP, wxID_HELP_COMMANDS}) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(doc);
    doc->ProcessWindowEvent(event);
    EXPECT_TRUE(!event.GetSetEnabled() || event.GetEnabled()) << id;
  }
  wxMenu* windowMenu = nullptr;
  std::vector<wxAcceleratorEntry> accelerators;
  std::unique_ptr<wxMenuBar> common(ZTMakeMenus(false, windowMenu, accelerators));
  EXPECT_TRUE(common->IsEnabled(wxID_HELP));
  EXPECT_TRUE(common->IsEnabled(wxID_HELP_COMMANDS));
}

TEST_F(HelpTest, KeyboardShortcutsListsEveryKeyOfTheCommandTable) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  SendCommand(doc, wxID_HELP_COMMANDS);
  ZTShortcutsWindow* window = ZTShortcutsWindow::Instance();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  const auto keys = Rows(window->KeyList());

  // Every menu item of a document window that shows a key is listed with
  // it, and every accelerator of the window has a row of its keys.
  std::set<wxString> listedKeys;
  for (const auto& row : keys) listedKeys.insert(row[0]);
  int menuKeys = 0;
  std::function<void(wxMenu*)> walk = [&](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->GetSubMenu()) walk(item->GetSubMenu());
      std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
      if (!accel) continue;
      ++menuKeys;
      EXPECT_TRUE(HasRow(keys, accel->ToString(), item->GetItemLabelText()))
          << item->GetItemLabelText() << " " << accel->ToString();
    }
  };
  wxMenuBar* bar = doc->GetMenuBar();
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) walk(bar->GetMenu(i));
  EXPECT_GT(menuKeys, 40);
  wxMenu* windowMenu = nullptr;
  std::vector<wxAcceleratorEntry> accelerators;
  std::unique_ptr<wxMenuBar> made(ZTMakeMenus(true, windowMenu, accelerators));
  for (const wxAcceleratorEntry& entry : accelerators)
    EXPECT_EQ(listedKeys.count(entry.ToString()), 1u) << entry.ToString();

  // A few rows as the user reads them.
  EXPECT_TRUE(HasRow(keys, "Ctrl+F", "Zoom To Fit"));
  EXPECT_TRUE(HasRow(keys, "F1", "ZOLTA Help"));
  EXPECT_TRUE(HasRow(keys, "Ctrl+Z", "Undo"));
  EXPECT_TRUE(HasRow(keys, "A", "Select Partial tool"));
  EXPECT_TRUE(HasRow(keys, "Home", "Scroll to the start"));
  EXPECT_TRUE(HasRow(keys, "Space", "Play from the playback marker, or stop"));

  // The four modifiers and the keys that stand for them here.
  const auto modifiers = Rows(window->ModifierList());
  ASSERT_EQ(modifiers.size(), 4u);
  EXPECT_TRUE(HasRow(modifiers, "Shift", "Shift"));
  EXPECT_TRUE(HasRow(modifiers, "Command", "Ctrl+Alt"));
  EXPECT_TRUE(HasRow(modifiers, "Option", "Ctrl+Shift"));
  EXPECT_TRUE(HasRow(modifiers, "Control", "Ctrl alone"));
  SaveScreenshot(window, "keyboard-shortcuts");

  // The command again brings the same window forward; closing it lets the
  // next one be made.
  SendCommand(doc, wxID_HELP_COMMANDS);
  EXPECT_EQ(ZTShortcutsWindow::Instance(), window);
  window->Close(true);
  EXPECT_EQ(ZTShortcutsWindow::Instance(), nullptr);
  PumpEvents();
  SendCommand(doc, wxID_HELP_COMMANDS);
  EXPECT_NE(ZTShortcutsWindow::Instance(), nullptr);
}

} // namespace
