#pragma once
// What the program's windows share, with one owner: the floating windows
// (at most one of each), whether a modal dialog is open, the format the
// Export commands write and whether the program is quitting. The windows
// register and unregister themselves here; the application object fills in
// what only it can do for them (the window shown while no document is open,
// closing the floating windows at the end). Main thread only.

#include <wx/string.h>

#include <functional>

class ZTToolWindow;
class ZTTransportWindow;
class ZTStatusWindow;

class ZTWindowState {
public:
  ZTWindowState() = delete;

  static ZTToolWindow* ToolWindow() { return sToolWindow; }
  static void SetToolWindow(ZTToolWindow* window) { sToolWindow = window; }
  static ZTTransportWindow* TransportWindow() { return sTransportWindow; }
  static void SetTransportWindow(ZTTransportWindow* window) { sTransportWindow = window; }
  static ZTStatusWindow* StatusWindow() { return sStatusWindow; }
  static void SetStatusWindow(ZTStatusWindow* window) { sStatusWindow = window; }

  // Exit and Preferences are disabled while a modal dialog is open.
  static bool ModalDialogOpen() { return sModalDialogOpen; }
  static void SetModalDialogOpen(bool open) { sModalDialogOpen = open; }

  // The command id of the format Export writes (kCmdExportTextFrames ...).
  static int ExportFormat() { return sExportFormat; }
  static void SetExportFormat(int id) { sExportFormat = id; }

  // True while every window is being closed to quit.
  static bool Quitting() { return sQuitting; }
  static void SetQuitting(bool quitting) { sQuitting = quitting; }

  // Shows text in the status bar of the active document, if any.
  static void SetCurrentStatusText(const wxString& text);

  // What the application does when the document windows change: show or
  // hide the window that carries the menu bar without a document, close
  // every floating window, and float them on the window the user works in
  // (where the desktop places windows itself). Empty (nothing happens)
  // until installed.
  static void InstallApplicationHooks(std::function<void()> updateMenuWindow,
                                      std::function<void()> closeFloatingWindows,
                                      std::function<void()> floatFloatingWindows);
  static void UpdateMenuWindow();
  static void CloseFloatingWindows();
  static void FloatFloatingWindows();

private:
  static ZTToolWindow* sToolWindow;
  static ZTTransportWindow* sTransportWindow;
  static ZTStatusWindow* sStatusWindow;
  static bool sModalDialogOpen;
  static int sExportFormat;
  static bool sQuitting;
  static std::function<void()> sUpdateMenuWindow;
  static std::function<void()> sCloseFloatingWindows;
  static std::function<void()> sFloatFloatingWindows;
};
