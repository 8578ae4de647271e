#pragma once
// The about box: the program's name and version and the versions of the
// toolkit, the audio library and the sound-file library.

#include "ui/ModalDialog.h"

#include <wx/html/htmlwin.h>

// An HTML view whose links open in the desktop's browser.
class ExternalLinkHtmlWindow : public wxHtmlWindow {
public:
  using wxHtmlWindow::wxHtmlWindow;
  void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};

class ZTAboutDialog : public ZTModalDialog {
public:
  ZTAboutDialog();
  ~ZTAboutDialog() override = default;
  // The page shown, for tests.
  static wxString PageText();
};
