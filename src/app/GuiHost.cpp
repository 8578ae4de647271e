#include "app/GuiHost.h"

#include "app/Console.h"
#include "app/ProgressDialog.h"
#include "app/ZTApp.h"
#include "ui/Document.h"

#include <wx/msgdlg.h>

namespace {

GuiHost sGuiHost;

// On this desktop a message dialog's caption is only a window title, so the
// statement is the dialog's message and the detail its secondary text.
int RunMessageDialog(wxWindow* parent, const wxString& message, const wxString& detail, long style) {
  wxMessageDialog dialog(parent, message, "ZOLTA", style);
  if (!detail.Strip(wxString::both).empty()) dialog.SetExtendedMessage(detail);
  return dialog.ShowModal();
}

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
  RunMessageDialog(nullptr, message, detail, wxOK | wxICON_ERROR | wxSTAY_ON_TOP);
}

int GuiHost::ShowMessage(const wxString& message, const wxString& detail, long style) {
  return RunMessageDialog(ZTDocument::sCurrentDocument, message, detail, style);
}

bool GuiHost::AskYesNo(const wxString& question) {
  return RunMessageDialog(ZTDocument::sCurrentDocument, question, wxEmptyString,
                          wxYES_NO | wxICON_QUESTION) != wxID_NO;
}

void GuiHost::Log(wxLogLevel, const wxString& text) {
  if (ZTApp::sConsole) ZTApp::sConsole->AppendLine(text);
}

int ShowMessageDialog(const wxString& message, const wxString& detail, long style, wxWindow* parent) {
  return RunMessageDialog(parent, message, detail, style);
}
