// The application shell: start-up, the command table, the dispatch guard,
// logging and the console, the preferences dialog, the small dialogs and
// the floating windows.

#include "GuiTestSupport.h"

#include "app/AboutDialog.h"
#include "app/AudioDevices.h"
#include "app/Console.h"
#include "app/MenuWindow.h"
#include "app/PrefsWindow.h"
#include "app/ZTApp.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/LogBacklog.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/ProgressDialog.h"
#include "ui/StatusWindow.h"
#include "ui/ToolModel.h"
#include "ui/ToolPictures.h"
#include "ui/ToolWindow.h"
#include "ui/WindowState.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Start-up must already have run the main loop and finished launching, leaving one clean, empty,
// shown document named "Untitled". The tool and status windows exist, but no console does. Logging
// is already on so that lines from start-up can reach a console opened later. The screenshot waits
// until the frame is really on screen.
TEST(ShellTest, StartUpOpensOneEmptyDocumentAndTheFloatingWindows) {
  EXPECT_TRUE(ZTApp::MainLoopEntered());
  EXPECT_FALSE(ZTApp::IsLaunching());
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "Untitled");
  EXPECT_TRUE(doc->IsShown());
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_TRUE(doc->IsEmpty());
  EXPECT_NE(ZTWindowState::ToolWindow(), nullptr);
  EXPECT_NE(ZTWindowState::StatusWindow(), nullptr);
  EXPECT_EQ(ZTApp::sConsole, nullptr);
  EXPECT_TRUE(wxLog::IsEnabled()) << "log lines are kept from start-up for the console";
  wxString device;
  // The device key is written as a default at start-up, so it can be read before the preferences
  // dialog has ever run.
  EXPECT_TRUE(ReadPref("portaudio_output_device", &device)) << "the audio device default is registered";
  WaitFor([&] { return doc->IsShownOnScreen(); });
  SaveScreenshot(doc, "empty-document");
}

// Checks the menu titles in order, then a sample of the command table by id, comparing each item's
// label and accelerator with the text as written.
TEST(ShellTest, DocumentMenuBarCarriesTheCommandTable) {
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  wxMenuBar* bar = doc->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  const char* titles[] = {"&File", "&Edit", "&Sound", "&View", "&Transform", "&Window", "&Help"};
  // The count is asserted first so the loop's index into titles cannot run past either array.
  ASSERT_EQ(bar->GetMenuCount(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

  // The label is written as it appears in the table: mnemonic ampersand, and after a tab the
  // accelerator, if the item has one.
  struct Item {
    int id;
    const char* label;
  };
  const Item items[] = {
      {wxID_NEW, "&New\tCtrl+N"},
      {wxID_OPEN, "&Open...\tCtrl+O"},
      {kCmdSaveCopy, "Save A Copy As...\tCtrl+Alt+S"},
      {kCmdExportAs, "Export As...\tCtrl+Shift+R"},
      {kCmdExportSDIFRBEP, "SDIF RBEP"},
      {wxID_PREFERENCES, "Preferences...\tCtrl+;"},
      {kCmdAreaWholePartials, "Area Tools Take &Whole Partials\tCtrl+Alt+W"},
      {kCmdAnalyze, "&Analyze...\tCtrl+L"},
      {kCmdSpeedHalf, "0.5x"},
      {kCmdZoomOutFreq, "Zoom Out Frequency\tCtrl+Down"},
      {kCmdFrequencyFlip, "Frequency F&lip"},
      {kCmdShowConsole, "C&onsole\tShift+C"},
      {wxID_ABOUT, "&About ZOLTA..."},
  };
  // For "&New\tCtrl+N", GetLabelText strips it to "New" for the label check. The part after the
  // tab, "Ctrl+N", is then parsed through wxAcceleratorEntry::Create and printed back. That way
  // both sides are compared in the toolkit's own spelling rather than as raw text.
  for (const Item& item : items) {
    wxMenuItem* found = bar->FindItem(item.id);
    ASSERT_NE(found, nullptr) << item.label;
    EXPECT_EQ(found->GetItemLabelText(), wxMenuItem::GetLabelText(item.label)) << item.label;
    if (const char* tab = std::strchr(item.label, '\t')) {
      // GetAccel hands back a new entry that the caller owns, hence the delete below.
      wxAcceleratorEntry* accel = found->GetAccel();
      ASSERT_NE(accel, nullptr) << item.label;
      EXPECT_EQ(accel->ToString(), wxAcceleratorEntry::Create(wxString("\t") + (tab + 1))->ToString());
      delete accel;
    }
  }
  // These two items hold a setting, so they must be check items rather than plain commands.
  EXPECT_TRUE(bar->FindItem(kCmdExportTextFrames)->IsCheckable());
  EXPECT_TRUE(bar->FindItem(kCmdAreaWholePartials)->IsCheckable());

  // The Window menu lists the document above its fixed items.
  wxMenu* window = doc->WindowMenu();
  ASSERT_NE(window, nullptr);
  // The Window menu holds one item per open document above its gWindowMenuTrailingCount fixed
  // items. With one document that makes trailing + 1, and the single entry is checked as the
  // current window.
  EXPECT_EQ(static_cast<int>(window->GetMenuItemCount()), gWindowMenuTrailingCount + 1);
  EXPECT_EQ(window->FindItemByPosition(0)->GetItemLabelText(), "Untitled");
  EXPECT_TRUE(window->FindItemByPosition(0)->IsChecked());
}

// Builds both menu bars directly, without a frame. Passing false gives the bar shown when no
// document is open, and true gives the document bar. Each call fills its own accelerator list, and
// unique_ptr frees the bars since nothing else owns them.
TEST(ShellTest, NoDocumentMenuBarOffersOnlyWhatNeedsNoDocument) {
  wxMenu* windowMenu = nullptr;
  std::vector<wxAcceleratorEntry> accelerators, documentAccelerators;
  std::unique_ptr<wxMenuBar> bar(ZTMakeMenus(false, windowMenu, accelerators));
  wxMenu* unused = nullptr;
  std::unique_ptr<wxMenuBar> docBar(ZTMakeMenus(true, unused, documentAccelerators));
  // The document bar carries 37 accelerators and the no-document bar only 12.
  EXPECT_EQ(accelerators.size(), 12u)
      << "only the eight accelerators that need no graph view and the Window menu's four keys";
  EXPECT_EQ(documentAccelerators.size(), 37u);

  struct Case {
    int id;
    bool enabled;
  };
  // Commands that can run with no document open (new, open, quit, preferences, analysis, console,
  // about) stay enabled. Ones that act on a document's contents are disabled.
  const Case cases[] = {{wxID_NEW, true},        {wxID_OPEN, true},      {wxID_EXIT, true},
                        {wxID_SAVE, false},      {wxID_CLOSE, false},    {kCmdImportFrom, false},
                        {wxID_PREFERENCES, true}, {wxID_UNDO, false},    {kCmdAnalyze, true},
                        {kCmdAnalyzePVOC, true}, {kCmdSynthToFile, false}, {kCmdZoomIn, false},
                        {kCmdTranspose, false},  {kCmdShowConsole, true}, {wxID_ABOUT, true}};
  for (const Case& c : cases) EXPECT_EQ(bar->IsEnabled(c.id), c.enabled) << c.id;
  // Only the four fixed Window items remain when no document is listed above them.
  EXPECT_EQ(windowMenu->GetMenuItemCount(), 4u) << "no separator without a document";
}

// Throws what it is told to from a method handler, which the toolkit calls
// through the application's dispatch guard.
class Thrower : public wxEvtHandler {
public:
  // Selects the exception: 0 throws std::bad_alloc, 1 throws std::runtime_error, and any other
  // value throws a plain int.
  int what = 0;
  void OnCommand(wxCommandEvent&) {
    if (what == 0) throw std::bad_alloc();
    if (what == 1) throw std::runtime_error("the reason");
    throw 42;
  }
};

// The exception leaves ProcessEvent and reaches the application's dispatch guard, which must show
// exactly one message box. Memory exhaustion gets its own advice. A std::exception passes its
// what() as the detail, and anything else gets the fixed "unknown exception" detail.
TEST(ShellTest, DispatchGuardTurnsExceptionsIntoErrorDialogs) {
  Thrower thrower;
  // Bound to the single id 4242, so only a menu event with that id reaches the handler.
  thrower.Bind(wxEVT_MENU, &Thrower::OnCommand, &thrower, 4242);
  struct Case {
    int what;
    const char *message, *detail;
  };
  const Case cases[] = {
      {0, "Could not complete the operation due to insufficient free memory.",
       "Try closing some documents to free up memory."},
      {1, "Could not complete the operation due to an unkown error.", "the reason"},
      {2, "Could not complete the operation due to an unkown error.", "unknown exception"},
  };
  for (const Case& c : cases) {
    thrower.what = c.what;
    std::vector<SeenMessage> seen;
    wxCommandEvent command(wxEVT_MENU, 4242);
    wxTEST_DIALOG(thrower.ProcessEvent(command), ExpectMessageBox(wxID_OK, &seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, c.message);
    EXPECT_EQ(seen[0].detail, c.detail);
  }
}

// LoggingOn and LoggingOff keep no count. Two offs are undone by one on, and an on while logging
// is already on changes nothing.
TEST(ShellTest, LoggingSwitchDoesNotNest) {
  ASSERT_TRUE(wxLog::IsEnabled());
  ZTApp::LoggingOn();
  EXPECT_TRUE(wxLog::IsEnabled()) << "on without off changes nothing";
  ZTApp::LoggingOff();
  ZTApp::LoggingOff();
  EXPECT_FALSE(wxLog::IsEnabled());
  ZTApp::LoggingOn();
  EXPECT_TRUE(wxLog::IsEnabled()) << "one LoggingOn after two LoggingOff restores logging";
}

// Asks the frame's update-UI handlers about the command id. If no handler called Enable, the
// command counts as enabled, since that is the toolkit's default. Otherwise the result is the
// state the handler set.
bool Enabled(wxFrame* frame, int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(frame);
  frame->ProcessWindowEvent(event);
  return !event.GetSetEnabled() || event.GetEnabled();
}

// The console shows the kept backlog of log lines, not only lines logged while it is open.
// Clearing it empties that backlog too.
TEST(ShellTest, ConsoleShowsTheLinesLoggedSinceStartUpUntilCleared) {
  wxCommandEvent show(wxEVT_MENU, kCmdShowConsole);
  // The application's handler is called directly; it creates the console and stores it in
  // ZTApp::sConsole.
  wxGetApp().OnShowConsole(show);
  ZTConsole* console = ZTApp::sConsole;
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(wxLog::IsEnabled());
  // Forget what earlier work logged.
  wxCommandEvent clear(wxEVT_MENU, wxID_CLEAR);
  // Starts from an empty console so the exact text compared below is known.
  console->ProcessWindowEvent(clear);
  EXPECT_FALSE(Enabled(console, wxID_CLEAR)) << "nothing to clear yet";
  EXPECT_FALSE(Enabled(console, wxID_SELECTALL));
  EXPECT_FALSE(Enabled(console, wxID_CUT));
  EXPECT_FALSE(Enabled(console, wxID_PASTE));

  wxLogMessage("Total partials: %d    Total points %d", 3, 99);
  // Log messages can be buffered, so they are flushed to their targets before the console text is
  // read.
  wxLog::FlushActive();
  EXPECT_TRUE(console->TextControl()->GetValue().Contains("Total partials: 3    Total points 99"));
  EXPECT_TRUE(Enabled(console, wxID_CLEAR));
  // Copy depends on a selection. After selecting the first five characters it becomes enabled.
  EXPECT_FALSE(Enabled(console, wxID_COPY)) << "nothing selected";
  console->TextControl()->SetSelection(0, 5);
  EXPECT_TRUE(Enabled(console, wxID_COPY));
  SaveScreenshot(console, "console");

  // Lines logged while the console is closed are shown when it opens, with
  // those from before.
  console->Close(true);
  // Closing clears sConsole later in the event loop, so the test waits for it rather than checking
  // at once.
  WaitFor([] { return ZTApp::sConsole == nullptr; });
  EXPECT_EQ(ZTApp::sConsole, nullptr);
  EXPECT_TRUE(wxLog::IsEnabled());
  // The console shows this line with the "Error: " prefix, after the earlier message.
  wxLogError("logged while closed");
  wxLog::FlushActive();
  wxGetApp().OnShowConsole(show);
  ASSERT_NE(ZTApp::sConsole, nullptr);
  EXPECT_EQ(ZTApp::sConsole->TextControl()->GetValue(),
            "Total partials: 3    Total points 99\nError: logged while closed\n");

  // Cleared, the kept lines are gone for good.
  ZTApp::sConsole->ProcessWindowEvent(clear);
  // Destroying without the clear-path check, then reopening, shows the clear dropped the kept
  // lines, not just the text control's contents.
  ZTApp::sConsole->Destroy();
  wxGetApp().OnShowConsole(show);
  ASSERT_NE(ZTApp::sConsole, nullptr);
  EXPECT_TRUE(ZTApp::sConsole->TextControl()->GetValue().empty());
  ZTApp::sConsole->Destroy();
  // Resets the pointer by hand after Destroy, so later tests that open or check the console do not
  // find this one.
  ZTApp::sConsole = nullptr;
}

// The kept log is bounded: the oldest lines go first.
TEST(ShellTest, TheKeptLogHoldsOnlyTheLatestLines) {
  // The backlog is a single shared object that also holds what earlier tests logged. It is cleared
  // before and after this test.
  ZTLogBacklog* backlog = ZTLogBacklog::Get();
  ASSERT_NE(backlog, nullptr);
  backlog->Clear();
  const int extra = 5;
  for (int i = 0; i < static_cast<int>(ZTLogBacklog::kMaxLines) + extra; ++i) wxLogMessage("line %d", i);
  wxLog::FlushActive();
  ASSERT_EQ(backlog->Lines().size(), ZTLogBacklog::kMaxLines);
  EXPECT_EQ(backlog->Lines().front(), wxString::Format("line %d", extra));
  const int last = static_cast<int>(ZTLogBacklog::kMaxLines) + extra - 1;
  EXPECT_EQ(backlog->Lines().back(), wxString::Format("line %d", last));
  backlog->Clear();
}

// Runs the preferences command with handle answering the dialog.
void RunPreferences(const std::function<int(ZTPrefsWindow*)>& handle) {
  // wxTEST_DIALOG expects the command to show a ZTPrefsWindow modally. handle works the controls,
  // and its return value is the dialog's result.
  wxCommandEvent command(wxEVT_MENU, wxID_PREFERENCES);
  wxTEST_DIALOG(wxGetApp().OnPreferences(command), ExpectDialog<ZTPrefsWindow>(handle));
}

// Finds the child control by its window name, which is the preference key. It gives null if there
// is none or it is not a text control.
wxTextCtrl* Field(wxWindow* dialog, const char* key) {
  return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(wxString(key)));
}

TEST(ShellTest, PreferencesWriteOnOkOnlyAndRefreshTheViewSettings) {
  // The tests rely on the default line width of 3, so the cancel case below can show nothing was
  // written.
  ASSERT_EQ(gPrefViewLineWidth, 3);
  // Cancel leaves everything.
  RunPreferences([](ZTPrefsWindow* dialog) {
    // Fills the controls from the preferences before they are edited.
    dialog->TransferDataToWindow();
    Field(dialog, "view_line_width")->SetValue("1");
    return wxID_CANCEL;
  });
  EXPECT_EQ(gPrefViewLineWidth, 3);

  RunPreferences([](ZTPrefsWindow* dialog) {
    dialog->TransferDataToWindow();
    EXPECT_EQ(Field(dialog, "view_line_width")->GetValue(), "3");
    EXPECT_EQ(Field(dialog, "export_frame_resampling_interval")->GetValue(), "0.01");
    Field(dialog, "view_line_width")->SetValue("1");
    Field(dialog, "syn_file_noise_bw")->SetValue("125.5");
    auto* breakSpans = dynamic_cast<wxCheckBox*>(dialog->FindWindow("sdif_break_zero_spans"));
    EXPECT_TRUE(breakSpans && breakSpans->GetValue());
    if (breakSpans) breakSpans->SetValue(false);
    // The shared modal flag is set only while the dialog is up, and is checked again once it has
    // closed.
    EXPECT_TRUE(ZTWindowState::ModalDialogOpen());
    // OK is answered only when validation and transfer succeed; that transfer is what writes the
    // preferences.
    return dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
  });
  EXPECT_FALSE(ZTWindowState::ModalDialogOpen());
  EXPECT_EQ(gPrefViewLineWidth, 1);
  double bandwidth = 0;
  ReadPref("syn_file_noise_bw", &bandwidth);
  EXPECT_DOUBLE_EQ(bandwidth, 125.5);
  long order = 0;
  ASSERT_TRUE(wxConfigBase::Get()->Read("syn_file_noise_filter_order", &order));
  // The filter order is stored as the order number itself, 4, not as the index of the choice.
  EXPECT_EQ(order, 4) << "the choice of even orders writes the number it shows";
  bool breakSpans = true;
  ReadPref("sdif_break_zero_spans", &breakSpans);
  EXPECT_FALSE(breakSpans);
  // Restores the default, because SDIF reading in later tests depends on it.
  wxConfigBase::Get()->Write("sdif_break_zero_spans", true); // later tests read SDIF files

  // Text that is not a number blocks OK.
  RunPreferences([](ZTPrefsWindow* dialog) {
    dialog->TransferDataToWindow();
    // Text that is not a number fails validation. The stored shading stays 235.
    Field(dialog, "view_min_amp_shading")->SetValue("abc");
    EXPECT_FALSE(dialog->TransferDataFromWindow());
    return wxID_CANCEL;
  });
  long shading = 0;
  ReadPref("view_min_amp_shading", &shading);
  EXPECT_EQ(shading, 235);
}

TEST(ShellTest, PreferencesPagesAndTheirControls) {
  // Stores an output device name that no device has, and clears the stream-ID box, before the
  // dialog opens.
  wxConfigBase::Get()->Write("portaudio_output_device", "A device that is gone");
  wxConfigBase::Get()->Write("sdif_open_requested_streamid", false);
  RunPreferences([](ZTPrefsWindow* dialog) {
    dialog->TransferDataToWindow();
    // The missing device was replaced before the dialog showed.
    wxString device;
    ReadPref("portaudio_output_device", &device);
    // Opening the dialog has already rewritten the missing device name to the current default
    // output device's name.
    EXPECT_EQ(device, AudioDefaultOutputDeviceName());

    // The stream-ID fields follow their check box.
    auto* open = dynamic_cast<wxCheckBox*>(dialog->FindWindow("sdif_open_requested_streamid"));
    auto* field = Field(dialog, "sdif_requested_streamid");
    // WaitFor returns whether the condition came true. The field may take an event-loop turn to be
    // disabled.
    EXPECT_TRUE(WaitFor([&] { return !field->IsEnabled(); })) << "starts disabled with the box clear";
    open->SetValue(true);
    // SetValue on a check box sends no event, so the click event is built and sent by hand to run
    // the handler that enables the field.
    wxCommandEvent check(wxEVT_CHECKBOX, open->GetId());
    check.SetEventObject(open);
    check.SetInt(1);
    open->ProcessWindowEvent(check);
    EXPECT_TRUE(field->IsEnabled());

    return wxID_CANCEL;
  });
}

TEST(ShellTest, PreferencesPagesScreenshots) {
  // Shown modeless so the test keeps control and can switch each of the four notebook pages before
  // its screenshot.
  ZTPrefsWindow dialog;
  dialog.Show();
  const char* names[] = {"prefs-general", "prefs-analysis-files", "prefs-sound-output", "prefs-audio"};
  ASSERT_EQ(dialog.Notebook()->GetPageCount(), 4u);
  for (size_t page = 0; page < 4; ++page) {
    dialog.Notebook()->SetSelection(page);
    SaveScreenshot(&dialog, names[page]);
  }
  dialog.Hide();
}

// The dialog writes into value only when TransferDataFromWindow runs. Cancel must leave "3", while
// OK after a transfer leaves "-2.5".
TEST(ShellTest, AmountDialogKeepsTheValueOnCancelAndTakesItOnOk) {
  wxString value = "3";
  {
    ZTAmountDialog dialog("Transpose", "Transpose by:", "semitones", &value);
    wxTEST_DIALOG(dialog.ShowModal(), ExpectDialog<ZTAmountDialog>([](ZTAmountDialog* d) {
                    d->TransferDataToWindow();
                    d->TextControl()->SetValue("7");
                    EXPECT_TRUE(ZTWindowState::ModalDialogOpen());
                    // While any modal dialog is up, even Exit is disabled in the document frames.
                    EXPECT_FALSE(Enabled(ZTDocument::AllDocuments().back(), wxID_EXIT))
                        << "Exit is disabled while a dialog is up";
                    return wxID_CANCEL;
                  }));
  }
  EXPECT_EQ(value, "3");
  {
    ZTAmountDialog dialog("Transpose", "Transpose by:", "semitones", &value);
    wxTEST_DIALOG(dialog.ShowModal(), ExpectDialog<ZTAmountDialog>([](ZTAmountDialog* d) {
                    d->TransferDataToWindow();
                    d->TextControl()->SetValue("-2.5");
                    return d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
                  }));
  }
  EXPECT_EQ(value, "-2.5");
  EXPECT_FALSE(ZTWindowState::ModalDialogOpen());
}

// StProgressDialog sets gProgressDialog for its scope and clears it at the end. While it exists,
// every command is disabled.
TEST(ShellTest, ProgressDialogCancelsAndDisablesEveryCommand) {
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  {
    StProgressDialog progress("Analyze", "Analyzing file...");
    ASSERT_NE(gProgressDialog, nullptr);
    // The third argument being true makes this update show at once: 500 of 1000 puts the gauge at
    // 500. A true result means the work may go on.
    EXPECT_TRUE(SetReadProgress(500.0, 1000.0, true));
    EXPECT_EQ(gProgressDialog->Gauge()->GetValue(), 500);
    EXPECT_FALSE(Enabled(doc, wxID_OPEN));
    EXPECT_FALSE(Enabled(doc, kCmdZoomIn));

    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    // After Cancel, every further progress report returns false, whether or not it is forced. That
    // is how the work learns to stop.
    gProgressDialog->ProcessWindowEvent(click);
    EXPECT_FALSE(SetReadProgress(600.0, 1000.0));
    EXPECT_FALSE(SetReadProgress(700.0, 1000.0, true));
    SaveScreenshot(gProgressDialog, "progress");
  }
  EXPECT_EQ(gProgressDialog, nullptr);
  // With no progress dialog, reports always return true, so work run without one is never stopped.
  EXPECT_TRUE(SetReadProgress(1.0, 2.0, true));
  EXPECT_TRUE(Enabled(doc, wxID_OPEN));
}

TEST(ShellTest, ToolChoiceShowsItsHelpAndHighlight) {
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  doc->Raise();
  WaitFor([&] { return ZTDocument::Current() == doc; });
  // Sets the current document by hand in case focus never arrives.
  ZTDocument::SetCurrent(doc); // a window manager may not move focus under a bare X server

  // Choosing a tool puts its help text in field 0 of the current document's status bar.
  ZTToolModel::DoSetTool(kToolSelectPartial, true);
  EXPECT_EQ(doc->GetStatusBar()->GetStatusText(0),
            "Click to select partials or click and drag to move individual breakpoints. Hold down shift to extend "
            "the selection. Hit <space> to playback, <shift>-<space> to play selection.");
  // A menu event carrying a tool's id selects that tool, just as its key does.
  wxCommandEvent key(wxEVT_MENU, kToolScrub);
  doc->ProcessWindowEvent(key);
  EXPECT_EQ(ZTToolModel::CurrentTool, kToolScrub);
  EXPECT_EQ(doc->GetStatusBar()->GetStatusText(0),
            "During playback, click and drag to scrub the playback through the sound. Hold down ctrl+shift to set "
            "the pitch by the height: higher up plays higher.");
  ASSERT_NE(FindTool(kToolScrub)->button, nullptr);
  // The chosen tool's button shows its highlighted picture, and the others show their plain one.
  EXPECT_TRUE(FindTool(kToolScrub)->button->GetBitmapLabel().IsSameAs(FindTool(kToolScrub)->highlighted));
  EXPECT_TRUE(FindTool(kToolSelectPartial)->button->GetBitmapLabel().IsSameAs(FindTool(kToolSelectPartial)->picture));
  SaveScreenshot(ZTWindowState::ToolWindow(), "tool-palette");
  // Restores the usual tool for the tests that follow.
  ZTToolModel::DoSetTool(kToolSelectPartial, true);
}

// The Move Display tool's picture is an open hand whose four fingers stand
// apart (a row across them crosses four strokes with the button's face
// between them), not a filled shape that runs together, plain and
// highlighted.
TEST(ShellTest, TheMoveDisplayPictureShowsTheFingersApart) {
  for (const bool highlighted : {false, true}) {
    SCOPED_TRACE(highlighted ? "highlighted" : "plain");
    const wxImage image = MakeToolPicture(kToolMoveDisplay, highlighted).ConvertToImage();
    // The top-left pixel is taken as the button face.
    const int face = image.GetRed(0, 0);
    // A pixel counts as ink when more than a quarter of the way from the
    // face to the ink (dark on the plain face, white on the highlight).
    const auto ink = [&](int x, int y) {
      const int r = image.GetRed(x, y);
      // On a plain face of 200, a pixel is ink when red < 150. On a highlighted face of 100, it is
      // ink when red > 100 + 155/4 = 138.
      return highlighted ? r > face + (255 - face) / 4 : r < face - face / 4;
    };
    int mostStrokes = 0;
    // Scans only the top half, where the fingers are. In each row a stroke is counted where ink
    // begins, at the left edge or after a non-ink pixel.
    for (int y = 0; y < image.GetHeight() / 2; ++y) {
      int strokes = 0;
      for (int x = 0; x < image.GetWidth(); ++x)
        if (ink(x, y) && (x == 0 || !ink(x - 1, y))) ++strokes;
      mostStrokes = std::max(mostStrokes, strokes);
    }
    EXPECT_GE(mostStrokes, 4);
  }
}

TEST(ShellTest, CursorWindowShowsTimeFrequencyKeyAndNote) {
  ZTStatusWindow* status = ZTWindowState::StatusWindow();
  ASSERT_NE(status, nullptr);
  // 440 Hz is key 69 and note A4.
  status->SetCursorLoc(1.5f, 440.0f);
  EXPECT_EQ(status->TimeText(), "1.500 sec.");
  EXPECT_EQ(status->FrequencyText(), "440.000 Hz");
  EXPECT_EQ(status->KeyText(), "69.000");
  EXPECT_EQ(status->NoteText(), "A4");
  // Negative time and frequency show as zero, and a frequency of zero has no note, so it shows
  // "-".
  status->SetCursorLoc(-1.0f, -5.0f);
  EXPECT_EQ(status->TimeText(), "0.000 sec.");
  EXPECT_EQ(status->FrequencyText(), "0.000 Hz");
  EXPECT_EQ(status->NoteText(), "-");
  SaveScreenshot(status, "cursor-window");
  // With no cursor location every field shows "-".
  status->ClearCursorLoc();
  EXPECT_EQ(status->TimeText(), "-");

  // Closing it clears the application's pointer so the command makes a new one.
  status->Close(true);
  // Closing clears the stored pointer only later in the event loop, hence the wait. The show
  // command then builds a new window.
  WaitFor([] { return ZTWindowState::StatusWindow() == nullptr; });
  EXPECT_EQ(ZTWindowState::StatusWindow(), nullptr);
  wxCommandEvent show(wxEVT_MENU, kCmdShowCursor);
  wxGetApp().OnShowStatusWindow(show);
  EXPECT_NE(ZTWindowState::StatusWindow(), nullptr);
}

TEST(ShellTest, NewWindowsCascadeAndTakeUntitledNumbers) {
  // The 13th document goes where the first went.
  EXPECT_EQ(ZTDocument::NewDocumentRect(0, 0, 0, 1920, 1200), ZTDocument::NewDocumentRect(12, 0, 0, 1920, 1200));
  EXPECT_EQ(ZTDocument::NewDocumentRect(1, 0, 0, 1920, 1200).GetPosition(), wxPoint(88, 22));
  EXPECT_EQ(ZTDocument::NewDocumentRect(0, 0, 0, 1920, 1200).GetSize(), wxSize(1600, 1060));
  EXPECT_EQ(ZTDocument::NewDocumentRect(0, 0, 0, 800, 500).GetSize(), wxSize(732, 360));

  wxCommandEvent command(wxEVT_MENU, wxID_NEW);
  wxGetApp().OnNew(command);
  wxGetApp().OnNew(command);
  // The start-up document plus the two new ones.
  ASSERT_EQ(ZTDocument::WindowList().size(), 3u);
  EXPECT_EQ(ZTDocument::WindowList()[1]->GetTitle(), "Untitled 2");
  EXPECT_EQ(ZTDocument::WindowList()[2]->GetTitle(), "Untitled 3");
  ZTDocument::WindowList()[1]->Close(true);
  // Lets the close finish before the next New.
  PumpEvents();
  wxGetApp().OnNew(command);
  // Untitled numbers come from a counter that only rises, so the closed "Untitled 2" is not
  // reused.
  EXPECT_EQ(ZTDocument::WindowList().back()->GetTitle(), "Untitled 4") << "closing never lowers the count";

  // Each window's Window menu lists every document on its next update.
  ZTDocument* last = ZTDocument::WindowList().back();
  // Rebuilds the list now rather than waiting for the menu's next update.
  last->UpdateWindowMenu();
  wxMenu* menu = last->WindowMenu();
  EXPECT_EQ(static_cast<int>(menu->GetMenuItemCount()) - gWindowMenuTrailingCount, 3);
  EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabelText(), "Untitled 4");
  // Only the frame's own document is checked; the first window's entry is not.
  EXPECT_TRUE(menu->FindItemByPosition(2)->IsChecked());
  EXPECT_FALSE(menu->FindItemByPosition(0)->IsChecked());
}

TEST(ShellTest, ClosingTheLastDocumentKeepsAMenuWindow) {
  // With no documents left, a menu window stays shown so the menus remain in reach. The next New
  // hides it again.
  CloseAllDocuments();
  EXPECT_TRUE(ZTDocument::AllDocuments().empty());
  ASSERT_NE(ZTApp::sMenuWindow, nullptr);
  EXPECT_TRUE(ZTApp::sMenuWindow->IsShown());
  SaveScreenshot(ZTApp::sMenuWindow, "no-document");
  wxCommandEvent command(wxEVT_MENU, wxID_NEW);
  wxGetApp().OnNew(command);
  EXPECT_FALSE(ZTApp::sMenuWindow->IsShown());
}

TEST(ShellTest, AboutBoxNamesTheProgramAndItsLibraries) {
  wxCommandEvent command(wxEVT_MENU, wxID_ABOUT);
  wxString title;
  // The About command shows a ZTModalDialog; its title is captured before OK closes it.
  wxTEST_DIALOG(wxGetApp().OnAbout(command), ExpectDialog<ZTModalDialog>([&](ZTModalDialog* d) {
                  title = d->GetTitle();
                  return wxID_OK;
                }));
  EXPECT_EQ(title, "About ZOLTA");
  EXPECT_TRUE(ZTAboutDialog::PageText().Contains("wxWidgets"));
  // Shown modeless for the screenshot, then hidden before it is destroyed at the end of scope.
  ZTAboutDialog about;
  about.Show();
  SaveScreenshot(&about, "about");
  about.Hide();
}

} // namespace
