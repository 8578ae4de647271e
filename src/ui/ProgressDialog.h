#pragma once
// The progress dialog of long operations: a message, a gauge of 0..1000
// and a Cancel button. Cancel only sets a flag; the running operation sees
// it at its next SetReadProgress call (host/Progress.h) and stops.
//
// The core's StProgressDialog reaches it through the GUI host (GuiHost),
// which creates and destroys the one dialog held in gProgressDialog.

#include "ui/ModalDialog.h"

#include <wx/gauge.h>

class ZTProgressDialog : public ZTModalDialog {
public:
  ZTProgressDialog(const wxString& title, const wxString& message);
  ~ZTProgressDialog() override = default;

  void OnButton(wxCommandEvent& event);
  bool Cancelled() const { return cancelled_; }
  wxGauge* Gauge() const { return gauge_; }

private:
  bool cancelled_ = false;
  wxGauge* gauge_ = nullptr;
  wxDECLARE_EVENT_TABLE();
};

// The progress dialog on screen, or none.
extern ZTProgressDialog* gProgressDialog;
