/*
 * Implements the modal dialog base and its helpers. ShowModal marks in ZTWindowState that a modal
 * dialog is open, and EndModal (or ShowModal's return) puts back the value found at the start. The
 * accelerators from AddDefaultDialogAccelerators send menu events with the ids wxID_OK and
 * wxID_CANCEL. The event table routes these to OnAcceleratorEmulateButton, which clicks the
 * matching button. FinishPanelLayout and ZTAmountDialog lay out a panel of controls with Cancel
 * and OK at its foot, then install those keys.
 */
#include "ui/ModalDialog.h"

#include "ui/WindowState.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

wxBEGIN_EVENT_TABLE(ZTModalDialog, wxDialog)
  EVT_MENU(wxID_OK, ZTModalDialog::OnAcceleratorEmulateButton)
  EVT_MENU(wxID_CANCEL, ZTModalDialog::OnAcceleratorEmulateButton)
wxEND_EVENT_TABLE()

int ZTModalDialog::ShowModal() {
  // The earlier value is saved before the flag is set, so a dialog opened over another dialog puts
  // back true, not false, when it closes.
  wasModalOpen_ = ZTWindowState::ModalDialogOpen();
  ZTWindowState::SetModalDialogOpen(true);
  Centre(wxBOTH);
  const int result = wxDialog::ShowModal();
  // A dialog dismissed without EndModal (a testing hook answered for it)
  // still restores the flag.
  ZTWindowState::SetModalDialogOpen(wasModalOpen_);
  return result;
}

void ZTModalDialog::EndModal(int retCode) {
  // The flag is restored here as well as after ShowModal returns, so it is already correct while
  // the base EndModal ends the modal loop.
  ZTWindowState::SetModalDialogOpen(wasModalOpen_);
  wxDialog::EndModal(retCode);
}

// OK clicks the OK button if the dialog has one. Cancel follows the dialog's escape id as wxDialog
// defines it.
void ZTModalDialog::OnAcceleratorEmulateButton(wxCommandEvent& event) {
  if (event.GetId() == wxID_OK) {
    EmulateButtonClickIfPresent(wxID_OK);
    return;
  }
  const int escapeId = GetEscapeId();
  // wxID_NONE: the cancel keys do nothing in this dialog.
  if (escapeId == wxID_NONE) return;
  if (escapeId == wxID_ANY) {
    // wxID_ANY: the Cancel button if there is one, otherwise the affirmative button.
    if (!EmulateButtonClickIfPresent(wxID_CANCEL)) EmulateButtonClickIfPresent(GetAffirmativeId());
    return;
  }
  EmulateButtonClickIfPresent(escapeId);
}

void ZTModalDialog::InstallDefaultAccelerators() {
  std::vector<wxAcceleratorEntry> entries;
  AddDefaultDialogAccelerators(entries);
  // Replaces any accelerator table the dialog had before.
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void ZTModalDialog::FinishPanelLayout(wxWindow* panel, wxSizer* column, const wxString& okLabel) {
  column->Add(MakeOkCancelButtons(panel, okLabel), 0, wxALIGN_RIGHT | wxALL, 16);
  // The panel is fitted to its column first, so the outer sizer can size the dialog around the
  // panel's best size.
  panel->SetSizerAndFit(column);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(panel, 1, wxEXPAND);
  SetSizerAndFit(outer);
  InstallDefaultAccelerators();
}

wxSizer* MakeOkCancelButtons(wxWindow* parent, const wxString& okLabel) {
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(parent, wxID_CANCEL, "Cancel"));
  auto* ok = new wxButton(parent, wxID_OK, okLabel);
  // SetDefault marks OK as the default button; the Return accelerator also routes to wxID_OK.
  ok->SetDefault();
  buttons->Add(ok, 0, wxLEFT, 12);
  return buttons;
}

void AddDefaultDialogAccelerators(std::vector<wxAcceleratorEntry>& entries) {
  // wxACCEL_CMD is Ctrl on this desktop, so this is Ctrl+.
  entries.emplace_back(wxACCEL_CMD, '.', wxID_CANCEL);
  entries.emplace_back(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL);
  entries.emplace_back(wxACCEL_NORMAL, WXK_RETURN, wxID_OK);
  entries.emplace_back(wxACCEL_NORMAL, WXK_NUMPAD_ENTER, wxID_OK);
}

ZTDialogTextCtrl::ZTDialogTextCtrl(wxWindow* parent, int id, const wxString& value, const wxPoint& pos,
                                   const wxSize& size, long style, const wxValidator& validator,
                                   const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name) {}

void ZTDialogTextCtrl::SetFocusFromKbd() {
  // Selecting everything before the base call means the first typed character replaces the whole
  // value.
  SetSelection(-1, -1);
  wxTextCtrl::SetFocusFromKbd();
}

wxBEGIN_EVENT_TABLE(ZTAmountDialog, ZTModalDialog)
  EVT_INIT_DIALOG(ZTAmountDialog::OnInitDialog)
wxEND_EVENT_TABLE()

ZTAmountDialog::ZTAmountDialog(const char* title, const char* prompt, const char* units, wxString* value) {
  SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  // Recursive validation lets TransferDataToWindow and OK reach the validator on text_, which is a
  // child of the panel rather than of the dialog. It must be set before Create.
  SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
  Create(nullptr, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);

  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->AddSpacer(20);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(prompt)), 0, wxALIGN_CENTER_VERTICAL);
  // The validator copies *value into the field and, on OK, copies the field back into *value.
  // wxFILTER_NUMERIC limits the characters that can be typed.
  text_ = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, -1), wxTE_RIGHT,
                         wxTextValidator(wxFILTER_NUMERIC, value));
  row->Add(text_, 1, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  row->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(units)), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
  column->Add(row, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 20);
  column->AddSpacer(16);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(panel, wxID_CANCEL, "Cancel"));
  auto* ok = new wxButton(panel, wxID_OK, "OK");
  ok->SetDefault();
  buttons->Add(ok, 0, wxLEFT, 12);
  column->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 20);
  panel->SetSizerAndFit(column);

  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(panel, 0, wxALIGN_CENTER);
  // A minimum width of 240 keeps a short prompt from giving a narrow dialog; the panel is centred
  // inside it.
  outer->SetMinSize(240, -1);
  SetSizerAndFit(outer);
  InstallDefaultAccelerators();
}

void ZTAmountDialog::OnInitDialog(wxInitDialogEvent&) {
  // The field is filled from *value before it takes focus, so the selection below covers the
  // caller's text.
  TransferDataToWindow();
  UpdateWindowUI(wxUPDATE_UI_RECURSE);
  text_->SetFocus();
  text_->SetSelection(-1, -1);
}
