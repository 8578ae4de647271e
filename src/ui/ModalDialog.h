#pragma once
// The base of every modal dialog of the program and the small dialog
// helpers built on it.
//
// ZTModalDialog records that a modal dialog is open (Exit and Preferences
// are disabled meanwhile) and turns the standard dialog keys (Escape,
// Ctrl+., Return, keypad Enter) into clicks of the dialog's buttons.

#include <wx/accel.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <vector>

class ZTModalDialog : public wxDialog {
public:
  using wxDialog::wxDialog;
  ~ZTModalDialog() override = default;

  int ShowModal() override;
  void EndModal(int retCode) override;
  void OnAcceleratorEmulateButton(wxCommandEvent& event);

protected:
  // Installs the default accelerators on this dialog.
  void InstallDefaultAccelerators();
  // Ends the layout of a dialog whose controls lie in column on panel: the
  // Cancel and OK buttons at the foot, the panel filling the dialog, the
  // dialog fitted and its keys installed.
  void FinishPanelLayout(wxWindow* panel, wxSizer* column, const wxString& okLabel = "OK");

private:
  bool wasModalOpen_ = false; // ZTWindowState::ModalDialogOpen() when ShowModal began
  wxDECLARE_EVENT_TABLE();
};

// Cancel and OK (labelled okLabel, the default button) side by side, for
// the foot of a dialog.
wxSizer* MakeOkCancelButtons(wxWindow* parent, const wxString& okLabel = "OK");

// Appends Ctrl+. and Escape (cancel), Return and keypad Enter (OK).
void AddDefaultDialogAccelerators(std::vector<wxAcceleratorEntry>& entries);

// A text field that selects its whole text when the keyboard moves the
// focus into it, ready to be typed over.
class ZTDialogTextCtrl : public wxTextCtrl {
public:
  ZTDialogTextCtrl(wxWindow* parent, int id, const wxString& value, const wxPoint& pos, const wxSize& size,
                   long style, const wxValidator& validator, const wxString& name = wxTextCtrlNameStr);
  void SetFocusFromKbd() override;
};

// The one-number dialog: prompt, a numeric field bound to the caller's
// string, units. On OK *value holds the confirmed text (the caller parses
// it); on Cancel it is unchanged.
class ZTAmountDialog : public ZTModalDialog {
public:
  ZTAmountDialog(const char* title, const char* prompt, const char* units, wxString* value);
  ~ZTAmountDialog() override = default;
  wxTextCtrl* TextControl() const { return text_; }

private:
  void OnInitDialog(wxInitDialogEvent& event);
  wxTextCtrl* text_ = nullptr;
  wxDECLARE_EVENT_TABLE();
};
