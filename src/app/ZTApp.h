#pragma once
// The application object: start-up, the configuration store, the floating
// windows, the dispatch guard and the commands that need no document (New,
// Open, Analyze, Preferences, About, the floating windows).
//
// Everything lives in class statics and runs on the main thread.

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/string.h>

class ZTConsole;
class ZTMenuWindow;

class ZTApp : public wxApp {
public:
  static ZTConsole* sConsole;
  // The window that carries the menu bar while no document window is open.
  static ZTMenuWindow* sMenuWindow;
  // The directory of the last file chosen in the Open dialog.
  static wxString sOpenDirectory;

  bool OnInit() override;
  int OnRun() override;
  void OnEventLoopEnter(wxEventLoopBase* loop) override;
  int OnExit() override;
  void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;

  // The system's open-document and open-application requests.
  // (virtual in the toolkit only on another desktop; called here by start-up)
  void MacOpenFile(const wxString& path);
  void MacNewFile();

  void OnNew(wxCommandEvent& event);
  void OnOpen(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  // Help > ZOLTA Help (the user guide in the browser) and Help > Keyboard
  // Shortcuts.
  void OnHelpGuide(wxCommandEvent& event);
  void OnKeyboardShortcuts(wxCommandEvent& event);
  void OnPreferences(wxCommandEvent& event);
  void OnAnalyze(wxCommandEvent& event);
  void OnShowToolWindow(wxCommandEvent& event);
  void OnShowTransportWindow(wxCommandEvent& event);
  void OnShowStatusWindow(wxCommandEvent& event);
  void OnShowConsole(wxCommandEvent& event);
  void OnShowInfoWindow(wxCommandEvent& event);
  void OnUpdateWindowUI(wxCommandEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnUpdateUI(wxUpdateUIEvent& event);
  void OnActivate(wxActivateEvent& event);

  // Opens path into a new document: a sound file through the analysis
  // dialog, an analysis file through the readers. True on success.
  bool DoOpen(const wxString& path);
  // Opens the files named on the command line, skipping names that are no
  // existing file. True when at least one opened.
  bool OpenLaunchFiles(const wxArrayString& paths);
  // The analysis dialog (for path, or none) and the analysis into a new
  // document window. True when a document was made.
  bool DoAnalyzeDialog(const wxString& path, bool phaseVocoder);

  static void LoggingOff();
  static void LoggingOn();
  static void CloseExtras();
  // Where the desktop places windows itself, keeps the tool palette, the
  // transport controls and the cursor window above the window the user
  // works in: the active document window, else the front shown one, else
  // the no-document window while it shows. Called whenever that window may
  // have changed; does nothing where windows stay where they were put.
  static void FloatExtras();

  // Shows the no-document window when no document window is left (unless
  // the program is quitting), hides it otherwise.
  static void UpdateMenuWindow();
  // How many times the end of playback has woken the event loop.
  static int sPlaybackEndWakeups;

  // Start-up state, readable by tests.
  static bool IsLaunching();
  static bool MainLoopEntered();

private:
  wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(ZTApp);
