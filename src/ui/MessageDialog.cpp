#include "ui/MessageDialog.h"

#include <wx/msgdlg.h>

// On this desktop a message dialog's caption is only a window title, so the
// statement is the dialog's message and the detail its secondary text.
int ShowMessageDialog(const wxString& message, const wxString& detail, long style, wxWindow* parent) {
  wxMessageDialog dialog(parent, message, "ZOLTA", style);
  if (!detail.Strip(wxString::both).empty()) dialog.SetExtendedMessage(detail);
  return dialog.ShowModal();
}
