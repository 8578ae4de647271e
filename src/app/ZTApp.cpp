/*
 * The application object, covering startup, shutdown, opening and analysis, floating windows and
 * preferences. OnInit only installs services and records that an empty document is wanted. The
 * real startup runs on the first entry into the main event loop, where it sets up preferences,
 * audio, the floating windows, the menu window and the command-line files, and then clears
 * sAppLaunching. HandleEvent wraps every handler: it holds back commands and keys during a graph
 * drag, turns exceptions into error dialogs, and afterwards refreshes the current document's
 * enabled commands and the transport window.
 */
#include "app/ZTApp.h"

#include "app/AboutDialog.h"
#include "app/AnalyzeDialog.h"
#include "app/AudioDevices.h"
#include "app/Console.h"
#include "ui/Desktop.h"
#include "ui/FloatingOwner.h"
#include "app/GuiHost.h"
#include "app/MenuWindow.h"
#include "app/PrefsWindow.h"
#include "audio/PlaybackWake.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "synthesis/SynthModel.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/DocumentIO.h"
#include "ui/HelpGuide.h"
#include "ui/LogBacklog.h"
#include "ui/ShortcutsWindow.h"
#include "ui/StatusWindow.h"
#include "ui/ToolWindow.h"
#include "ui/TransportWindow.h"
#include "ui/WindowState.h"

#include "ui/FileDialog.h"
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <wx/arrstr.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

ZTConsole* ZTApp::sConsole = nullptr;
ZTMenuWindow* ZTApp::sMenuWindow = nullptr;
wxString ZTApp::sOpenDirectory;
// Only ever incremented, once for each playback-end wakeup event.
int ZTApp::sPlaybackEndWakeups = 0;

namespace {
// Non-null exactly while logging is off through LoggingOff, holding the enabled state to restore.
bool* sNoLogging = nullptr; // the logging state to restore while logging is off
// True from OnInit until OnEventLoopEnter finishes its launch work. While it is true, MacOpenFile
// ignores requests and MacNewFile only records one.
bool sAppLaunching = false;
// A new document asked for during launch is recorded here and becomes one OnNew call, unless a
// command-line file opened.
bool sAppRequireNew = false;
// Makes the startup work in OnEventLoopEnter run once.
bool sMainLoopEntered = false;
} // namespace

wxBEGIN_EVENT_TABLE(ZTApp, wxApp)
  EVT_KEY_DOWN(ZTApp::OnKeyDown)
  EVT_MENU(wxID_ABOUT, ZTApp::OnAbout)
  EVT_MENU(wxID_HELP, ZTApp::OnHelpGuide)
  EVT_MENU(wxID_HELP_COMMANDS, ZTApp::OnKeyboardShortcuts)
  EVT_MENU(wxID_PREFERENCES, ZTApp::OnPreferences)
  EVT_MENU(wxID_NEW, ZTApp::OnNew)
  EVT_MENU(wxID_OPEN, ZTApp::OnOpen)
  EVT_MENU(wxID_EXIT, ZTApp::OnQuit)
  EVT_MENU(kCmdAnalyze, ZTApp::OnAnalyze)
  EVT_MENU(kCmdAnalyzePVOC, ZTApp::OnAnalyze)
  EVT_MENU(kCmdShowTools, ZTApp::OnShowToolWindow)
  EVT_MENU(kCmdShowControls, ZTApp::OnShowTransportWindow)
  EVT_MENU(kCmdShowCursor, ZTApp::OnShowStatusWindow)
  EVT_MENU(kCmdShowInfo, ZTApp::OnShowInfoWindow)
  EVT_MENU(kCmdShowConsole, ZTApp::OnShowConsole)
  EVT_ACTIVATE_APP(ZTApp::OnActivate)
  EVT_MENU(kCmdUpdateWindowUI, ZTApp::OnUpdateWindowUI)
  EVT_UPDATE_UI(wxID_ANY, ZTApp::OnUpdateUI)
wxEND_EVENT_TABLE()

bool ZTApp::IsLaunching() { return sAppLaunching; }
bool ZTApp::MainLoopEntered() { return sMainLoopEntered; }

bool ZTApp::OnInit() {
  sAppLaunching = true;
  sAppRequireNew = false;
  SetAppName("ZOLTA");
  SetAppDisplayName("ZOLTA");
  // Installed first so that progress and alerts from every later step reach the GUI host.
  SetHostServices(&TheGuiHost());
  // Every log line is kept from here on, for the console to show when it
  // opens.
  ZTLogBacklog::Install();
  ZTLogBacklog::Get()->SetEcho([](const wxString& line) {
    if (sConsole) sConsole->AppendLine(line);
  });
  // These three static methods become the callbacks that window-state code uses to update the menu
  // window, close the extras and re-own the floating windows.
  ZTWindowState::InstallApplicationHooks(UpdateMenuWindow, CloseExtras, FloatExtras);
  // Get(false) creates no default store, so the store is opened only when none exists yet.
  if (!wxConfigBase::Get(false)) OpenConfigStore();
  wxImage::AddHandler(new wxPNGHandler);
  // This desktop sends no open-application request: a launch counts as one,
  // so a launch without files ends with one empty document.
  MacNewFile();
  return true;
}

int ZTApp::OnRun() {
  try {
    return wxApp::OnRun();
  } catch (...) {
    // Any exception escaping the main loop ends the run with result 0 after one error dialog.
    ShowErrorDialog("Unhandled toplevel exception.", " ");
    return 0;
  }
}

void ZTApp::OnEventLoopEnter(wxEventLoopBase* loop) {
  wxApp::OnEventLoopEnter(loop);
  // Nested loops, such as those of modal dialogs, and later entries stop here after the base call.
  if (!loop || !loop->IsMain() || sMainLoopEntered) return;
  SetupDefaultPrefs();
  StartAudioDevices();
  // The audio thread only marks the end of playback; this runs on a helper
  // thread and wakes the event loop, whose update pass then sees it.
  SetPlaybackEndedHandler([] {
    // QueueEvent may be called from another thread and takes ownership of the event.
    if (wxTheApp) wxTheApp->QueueEvent(new wxCommandEvent(wxEVT_MENU, kCmdUpdateWindowUI));
  });
  // This default is registered only after the audio devices have started, since the default
  // device's name comes from them.
  RegisterDefaultPref("portaudio_output_device", wxVariant(AudioDefaultOutputDeviceName()));
  // Set before the menu window is made, so UpdateMenuWindow below may show it.
  sMainLoopEntered = true;

  wxCommandEvent none;
  OnShowToolWindow(none);
  OnShowTransportWindow(none);
  OnShowStatusWindow(none);
  // The window that carries the no-document menu bar; shown only while no
  // document window exists.
  if (!sMenuWindow) sMenuWindow = new ZTMenuWindow;
  // Deleting the last frame does not end the program; quitting goes through DoQuit.
  SetExitOnFrameDelete(false);

  wxArrayString files;
  for (int i = 1; i < argc; ++i) files.Add(argv[i]);
  // A file that opens cancels the empty document, so launching with one readable analysis file
  // shows only that file. A launch whose files all fail still gets the empty document.
  if (OpenLaunchFiles(files)) sAppRequireNew = false;
  if (sAppRequireNew) OnNew(none);
  sAppRequireNew = false;
  sAppLaunching = false;
  // With launching over, the menu window shows only if no document exists.
  UpdateMenuWindow();
}

int ZTApp::OnExit() {
  CloseExtras();
  // Playback is stopped before the audio devices are ended.
  if (SynthBusy()) SynthModel::SynthStop(gSynthControl->playSet, false);
  EndAudioDevices();
  SetPlaybackEndedHandler(nullptr);
  CloseConfigStore();
  if (sNoLogging) {
    wxLog::EnableLogging(*sNoLogging);
    delete sNoLogging;
    sNoLogging = nullptr;
  }
  // The host is removed last, after every step that might still report.
  SetHostServices(nullptr);
  return 0;
}

void ZTApp::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const {
  const wxEventType type = event.GetEventType();
  ZTDocument* doc = ZTDocument::Current();
  // While a graph view drags, commands and key presses are passed on without calling their
  // handler, so no menu item or shortcut acts mid-drag.
  if (doc && doc->GraphViewDragging() && (event.IsCommandEvent() || type == wxEVT_KEY_DOWN)) {
    event.Skip();
    return;
  }
  try {
    wxApp::HandleEvent(handler, func, event);
  } catch (const std::bad_alloc&) {
    ShowErrorDialog("Could not complete the operation due to insufficient free memory.",
                    "Try closing some documents to free up memory.");
  } catch (const std::exception& e) {
    ShowErrorDialog("Could not complete the operation due to an unkown error.", wxString::FromUTF8(e.what()));
  } catch (...) {
    ShowErrorDialog("Could not complete the operation due to an unkown error.", "unknown exception");
  }
  // After a command other than an update-UI event, or after a menu opens, the current document
  // re-evaluates its enabled commands.
  if (((event.IsCommandEvent() && type != wxEVT_UPDATE_UI) || type == wxEVT_MENU_OPEN) &&
      ZTDocument::Current())
    ZTDocument::Current()->DoEnableDisableUI();
  // The playback controls live in the synthesis model; whatever command
  // changed them, the transport window shows them now.
  if (event.IsCommandEvent() && type != wxEVT_UPDATE_UI && ZTWindowState::TransportWindow()) ZTWindowState::TransportWindow()->FollowModel();
}

namespace {

// Why path, named on the command line, cannot be opened before any reader
// is tried, or empty. The readers report files they cannot make sense of.
wxString LaunchFileProblem(const wxString& path) {
  // The folder test comes first because FileExists is false for a folder, which would otherwise be
  // reported as "no such file".
  if (wxFileName::DirExists(path)) return "it is a folder";
  if (!wxFileName::FileExists(path)) return "no such file";
  // Checks read permission; strerror gives the system's reason for the failure.
  if (access(path.fn_str(), R_OK) != 0) return std::strerror(errno);
  return wxString();
}

} // namespace

bool ZTApp::OpenLaunchFiles(const wxArrayString& paths) {
  bool opened = false;
  wxArrayString unopened;
  for (const wxString& path : paths) {
    const wxString problem = LaunchFileProblem(path);
    if (!problem.empty()) {
      // Each entry reads as the path, a colon and the reason, such as "b.sdif: no such file".
      unopened.Add(path + ": " + problem);
      continue;
    }
    if (DoOpen(path)) opened = true;
  }
  // One dialog for all of them, after the files that could be opened.
  if (unopened.size() == 1)
    ShowErrorDialog("A file named on the command line could not be opened.", unopened[0]);
  else if (!unopened.empty())
    ShowErrorDialog(wxString::Format("%zu files named on the command line could not be opened.", unopened.size()),
                    wxJoin(unopened, '\n', 0));
  // True if at least one file opened, including a sound file handed to the analysis dialog.
  return opened;
}

void ZTApp::MacOpenFile(const wxString& path) {
  // During launch the command-line files go through OpenLaunchFiles instead, so requests arriving
  // here are dropped.
  if (sAppLaunching) return;
  DoOpen(path);
}

void ZTApp::MacNewFile() {
  if (sAppLaunching) {
    sAppRequireNew = true;
    return;
  }
  wxCommandEvent none;
  OnNew(none);
}

void ZTApp::OnNew(wxCommandEvent&) {
  ZTDocument* doc = ZTDocument::CreateNewZTDocument(true);
  doc->Show(true);
  UpdateMenuWindow();
}

void ZTApp::OnOpen(wxCommandEvent&) {
  ZTFileDialog dialog(nullptr, "Select a sound file or analysis file...", sOpenDirectory, wxEmptyString,
                      "All files|*|SDIF files|*.sdif|ATS files|*.ats|MQ files|*.mq|SNDAN files|*.an|"
                      "WAV files|*.wav|AIFF files|*.aiff",
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString path = dialog.GetPath();
  if (path.empty()) return;
  // The next Open dialog starts in this file's folder.
  sOpenDirectory = wxPathOnly(path);
  DoOpen(path);
}

namespace {

// The front document window when nobody has used it: a new document that
// the next opened file or analysis replaces.
ZTDocument* ReplaceableDocument() {
  // The back of AllDocuments is the most recently active document.
  if (ZTDocument::AllDocuments().empty()) return nullptr;
  ZTDocument* front = ZTDocument::AllDocuments().back();
  return front->IsUntouched() ? front : nullptr;
}

// Shows doc, filled, in the place of replaced (when that still exists and
// is still untouched), which closes.
void ShowInPlaceOf(ZTDocument* doc, ZTDocument* replaced) {
  const auto& all = ZTDocument::AllDocuments();
  // Checked again because importing or analysing may yield to the event loop, during which the old
  // window may close or be edited.
  if (replaced && std::find(all.begin(), all.end(), replaced) != all.end() && replaced->IsUntouched()) {
    // The new window takes the old window's place and size.
    doc->SetSize(replaced->GetRect());
    replaced->Destroy();
  }
  doc->ShowNewDocument();
  ZTApp::UpdateMenuWindow();
}

} // namespace

bool ZTApp::DoOpen(const wxString& path) {
  // A sound file counts as opened once the analysis dialog is shown, whatever its outcome.
  if (IsReadableSoundFile(path)) {
    DoAnalyzeDialog(path, false);
    return true;
  }
  ZTDocument* replaced = ReplaceableDocument();
  // The progress dialog lasts until DoOpen returns.
  StProgressDialog progress("Open", "Opening file...");
  ZTDocument* doc = ZTDocument::CreateNewZTDocument(false);
  if (doc->DoImportData(path, true)) {
    ShowInPlaceOf(doc, replaced);
    return true;
  }
  // A failed import destroys the unshown document and reports false.
  doc->Destroy();
  return false;
}

bool ZTApp::DoAnalyzeDialog(const wxString& path, bool phaseVocoder) {
  ZTPropertyMap params;
  wxString soundPath;
  {
    // The dialog lives in its own scope, so it is gone before the analysis starts.
    ZTAnalyzeDialog dialog(path, phaseVocoder);
    if (dialog.ShowModal() != wxID_OK) return false;
    dialog.GetAnalysisParams(params);
    soundPath = dialog.SoundPath();
  }
  ZTDocument* replaced = ReplaceableDocument();
  ZTDocument* doc = ZTDocument::CreateNewZTDocument(false);
  bool ok = false;
  {
    // The progress dialog closes at the end of this block, before the document shows.
    StProgressDialog progress("Analyze", "Analyzing file...");
    ok = phaseVocoder ? doc->DoAnalyzePVOC(soundPath, params) : doc->DoAnalyze(soundPath, params);
  }
  if (ok) {
    ShowInPlaceOf(doc, replaced);
  } else {
    doc->Hide();
    doc->Destroy();
  }
  return ok;
}

void ZTApp::OnQuit(wxCommandEvent&) { ZTDocument::DoQuit(true); }

void ZTApp::OnAbout(wxCommandEvent&) {
  ZTAboutDialog dialog;
  dialog.ShowModal();
}

void ZTApp::OnHelpGuide(wxCommandEvent&) { ShowHelpGuide(); }

void ZTApp::OnKeyboardShortcuts(wxCommandEvent&) { ZTShortcutsWindow::ShowWindow(); }

void ZTApp::OnPreferences(wxCommandEvent&) {
  {
    ZTPrefsWindow dialog;
    if (dialog.ShowModal() == wxID_OK) {
      SetGlobalPrefsVariables();
      // Each open document redraws with the new settings.
      for (size_t i = ZTDocument::AllDocuments().size(); i-- > 0;) ZTDocument::AllDocuments()[i]->RefreshContent();
    }
  }
  // With no document and no modal dialog open, Quit in the menu window's bar is enabled again.
  if (!ZTDocument::Current() && !ZTWindowState::ModalDialogOpen() && sMenuWindow && sMenuWindow->GetMenuBar())
    sMenuWindow->GetMenuBar()->Enable(wxID_EXIT, true);
}

// An empty path opens the dialog with no file chosen; the command id picks phase-vocoder analysis.
void ZTApp::OnAnalyze(wxCommandEvent& event) { DoAnalyzeDialog(wxString(), event.GetId() == kCmdAnalyzePVOC); }

void ZTApp::OnShowToolWindow(wxCommandEvent&) {
  if (!ZTWindowState::ToolWindow()) ZTWindowState::SetToolWindow(new ZTToolWindow(nullptr));
  FloatExtras();
}

void ZTApp::OnShowTransportWindow(wxCommandEvent&) {
  if (!ZTWindowState::TransportWindow()) ZTWindowState::SetTransportWindow(new ZTTransportWindow);
  FloatExtras();
  // Raised so that a transport window hidden behind others comes to the front.
  ZTWindowState::TransportWindow()->Raise();
}

void ZTApp::OnShowStatusWindow(wxCommandEvent&) {
  if (!ZTWindowState::StatusWindow()) ZTWindowState::SetStatusWindow(new ZTStatusWindow);
  FloatExtras();
}

void ZTApp::OnShowConsole(wxCommandEvent&) {
  if (!sConsole) sConsole = new ZTConsole;
  sConsole->Raise();
}

void ZTApp::OnShowInfoWindow(wxCommandEvent&) {}
// Playback has ended: nothing to do but let the update pass that follows
// every command see it.
void ZTApp::OnUpdateWindowUI(wxCommandEvent&) { ++sPlaybackEndWakeups; }

void ZTApp::OnKeyDown(wxKeyEvent& event) {
  // Keys that reach the application go to the current document; with no document they pass on.
  if (ZTDocument::Current()) ZTDocument::Current()->OnKeyDown(event);
  else event.Skip();
}

void ZTApp::OnUpdateUI(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  // Quit and Preferences are disabled while a modal dialog is open; every other id passes on.
  if ((id == wxID_EXIT || id == wxID_PREFERENCES) && ZTWindowState::ModalDialogOpen()) event.Enable(false);
  else event.Skip();
}

void ZTApp::OnActivate(wxActivateEvent& event) { event.Skip(); }

void ZTApp::LoggingOff() {
  // Repeated calls do not stack: the first saved state is kept, and a single LoggingOn restores
  // it.
  if (sNoLogging) return;
  sNoLogging = new bool(wxLog::IsEnabled());
  wxLog::EnableLogging(false);
}

void ZTApp::LoggingOn() {
  if (!sNoLogging) return;
  wxLog::EnableLogging(*sNoLogging);
  delete sNoLogging;
  sNoLogging = nullptr;
}

// Destroys the floating windows, the console and the menu window, clearing each pointer; used when
// exiting.
void ZTApp::CloseExtras() {
  if (ZTWindowState::ToolWindow()) {
    ZTWindowState::ToolWindow()->Destroy();
    ZTWindowState::SetToolWindow(nullptr);
  }
  if (ZTWindowState::TransportWindow()) {
    ZTWindowState::TransportWindow()->Destroy();
    ZTWindowState::SetTransportWindow(nullptr);
  }
  if (ZTWindowState::StatusWindow()) {
    ZTWindowState::StatusWindow()->Destroy();
    ZTWindowState::SetStatusWindow(nullptr);
  }
  if (sConsole) {
    sConsole->Destroy();
    sConsole = nullptr;
  }
  if (sMenuWindow) {
    sMenuWindow->Destroy();
    sMenuWindow = nullptr;
  }
  if (ZTShortcutsWindow* shortcuts = ZTShortcutsWindow::Instance()) shortcuts->Close(true);
}

namespace {

// The window the floating windows float on (see FloatExtras), or null.
wxTopLevelWindow* FloatingWindowsOwner() {
  // The owner is the current document if shown, else the most recently active shown document, else
  // the menu window if shown.
  if (ZTDocument* doc = ZTDocument::Current(); doc && doc->IsShown()) return doc;
  const auto& all = ZTDocument::AllDocuments(); // the most recently active last
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->IsShown()) return *it;
  if (ZTApp::sMenuWindow && ZTApp::sMenuWindow->IsShown()) return ZTApp::sMenuWindow;
  return nullptr;
}

} // namespace

void ZTApp::FloatExtras() {
  // On X11 the floating windows stay where they were placed and need no owner.
  if (!DesktopPlacesWindows()) return;
  wxTopLevelWindow* owner = FloatingWindowsOwner();
  // A null owner clears transience, which happens when no document or menu window is shown.
  SetFloatingOwner(ZTWindowState::ToolWindow(), owner);
  SetFloatingOwner(ZTWindowState::TransportWindow(), owner);
  SetFloatingOwner(ZTWindowState::StatusWindow(), owner);
}

void ZTApp::UpdateMenuWindow() {
  if (!sMenuWindow) return;
  // Shown only with no documents, while not quitting, and after startup: closing the last document
  // shows it, and opening one hides it.
  const bool show = ZTDocument::AllDocuments().empty() && !ZTWindowState::Quitting() && sMainLoopEntered;
  if (show != sMenuWindow->IsShown()) sMenuWindow->Show(show);
  // Showing or hiding may change the owner, so the floating windows are re-owned.
  FloatExtras();
}

// Relies on the running application object being a ZTApp.
ZTApp& wxGetApp() { return *static_cast<ZTApp*>(wxApp::GetInstance()); }
