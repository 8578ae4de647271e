/*
 * Implements the host services the core calls, using the progress dialog, the message dialogs and
 * the console. One progress dialog at a time lives in the shared gProgressDialog. BeginProgress
 * replaces any open one, SetProgress and IsCancelled read it, and EndProgress destroys it.
 */
#include "app/GuiHost.h"

#include "app/Console.h"
#include "app/ZTApp.h"
#include "ui/Document.h"
#include "ui/MessageDialog.h"
#include "ui/ProgressDialog.h"

#include <wx/msgdlg.h>

namespace {

GuiHost sGuiHost;

} // namespace

GuiHost& TheGuiHost() { return sGuiHost; }

void GuiHost::BeginProgress(const wxString& title, const wxString& message) {
  if (gProgressDialog) {
    gProgressDialog->Destroy();
    gProgressDialog = nullptr;
  }
  gProgressDialog = new ZTProgressDialog(title, message);
  gProgressDialog->Show(true);
}

void GuiHost::EndProgress() {
  if (gProgressDialog) {
    gProgressDialog->Destroy();
    gProgressDialog = nullptr;
  }
  // Once the dialog is gone, the top window's update-UI events are sent at once, so its controls
  // catch up with the state the finished task left.
  if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) top->UpdateWindowUI(wxUPDATE_UI_NONE);
}

void GuiHost::SetProgress(int permille) {
  if (gProgressDialog && gProgressDialog->Gauge()) gProgressDialog->Gauge()->SetValue(permille);
}

void GuiHost::Yield() {
  // Only if not already inside a yield: the toolkit refuses recursive ones.
  if (wxTheApp) wxTheApp->Yield(true);
}

bool GuiHost::IsCancelled() const { return gProgressDialog && gProgressDialog->Cancelled(); }

void GuiHost::ShowError(const wxString& message, const wxString& detail) {
  // Errors have no parent window and stay on top, so they show even while no document is open.
  ShowMessageDialog(message, detail, wxOK | wxICON_ERROR | wxSTAY_ON_TOP, nullptr);
}

int GuiHost::ShowMessage(const wxString& message, const wxString& detail, long style) {
  return ShowMessageDialog(message, detail, style, ZTDocument::Current());
}

bool GuiHost::AskYesNo(const wxString& question) {
  // Any result other than wxID_NO counts as Yes, including a dialog closed some other way.
  return ShowMessageDialog(question, wxEmptyString, wxYES_NO | wxICON_QUESTION, ZTDocument::Current()) !=
         wxID_NO;
}

void GuiHost::Log(wxLogLevel, const wxString& text) {
  if (ZTApp::sConsole) ZTApp::sConsole->AppendLine(text);
}
