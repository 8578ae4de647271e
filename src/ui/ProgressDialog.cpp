/*
 * Builds the progress dialog: a message, a gauge of range 1000 and a Cancel button, with the
 * default dialog keys. Escape and Ctrl+. therefore reach the same Cancel handler through the
 * emulated button click.
 */
#include "ui/ProgressDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Null whenever no progress dialog is on screen.
ZTProgressDialog* gProgressDialog = nullptr;

wxBEGIN_EVENT_TABLE(ZTProgressDialog, ZTModalDialog)
  EVT_BUTTON(wxID_CANCEL, ZTProgressDialog::OnButton)
wxEND_EVENT_TABLE()

ZTProgressDialog::ZTProgressDialog(const wxString& title, const wxString& message) {
  SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  Create(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->AddSpacer(8);
  column->Add(new wxStaticText(this, wxID_ANY, message), 0, wxALL, 8);
  gauge_ = new wxGauge(this, wxID_ANY, 1000, wxDefaultPosition, wxSize(320, 16), wxGA_HORIZONTAL);
  column->Add(gauge_, 0, wxALL, 8);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 8);
  row->AddSpacer(8);
  column->Add(row, 0, wxALIGN_RIGHT);
  SetSizerAndFit(column);
  Centre(wxBOTH);
  InstallDefaultAccelerators();
  // The focus goes to the dialog itself so its accelerators receive the keys.
  SetFocus();
}

void ZTProgressDialog::OnButton(wxCommandEvent& event) {
  // The event is not skipped, so the default Cancel handling that would end the dialog does not
  // run. The dialog stays until its owner destroys it.
  if (event.GetId() == wxID_CANCEL) cancelled_ = true;
}
