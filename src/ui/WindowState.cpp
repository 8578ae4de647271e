/*
 * Holds the static state behind ZTWindowState and forwards its three application calls. Each hook
 * is an empty std::function until InstallApplicationHooks moves the application's callables in,
 * and each forwarding call checks for that first, so calling one before installation does nothing.
 * The export format starts as kCmdExportTextFrames. SetCurrentStatusText writes to field 0 of the
 * current document's status bar and does nothing while no document is current.
 */
#include "ui/WindowState.h"

#include "ui/CommandIds.h"
#include "ui/Document.h"

#include <utility>

ZTToolWindow* ZTWindowState::sToolWindow = nullptr;
ZTTransportWindow* ZTWindowState::sTransportWindow = nullptr;
ZTStatusWindow* ZTWindowState::sStatusWindow = nullptr;
bool ZTWindowState::sModalDialogOpen = false;
int ZTWindowState::sExportFormat = kCmdExportTextFrames;
bool ZTWindowState::sQuitting = false;
std::function<void()> ZTWindowState::sUpdateMenuWindow;
std::function<void()> ZTWindowState::sCloseFloatingWindows;
std::function<void()> ZTWindowState::sFloatFloatingWindows;

void ZTWindowState::SetCurrentStatusText(const wxString& text) {
  if (ZTDocument::Current()) ZTDocument::Current()->SetStatusText(text, 0);
}

void ZTWindowState::InstallApplicationHooks(std::function<void()> updateMenuWindow,
                                            std::function<void()> closeFloatingWindows,
                                            std::function<void()> floatFloatingWindows) {
  sUpdateMenuWindow = std::move(updateMenuWindow);
  sCloseFloatingWindows = std::move(closeFloatingWindows);
  sFloatFloatingWindows = std::move(floatFloatingWindows);
}

void ZTWindowState::UpdateMenuWindow() {
  if (sUpdateMenuWindow) sUpdateMenuWindow();
}

void ZTWindowState::CloseFloatingWindows() {
  if (sCloseFloatingWindows) sCloseFloatingWindows();
}

void ZTWindowState::FloatFloatingWindows() {
  if (sFloatFloatingWindows) sFloatFloatingWindows();
}
