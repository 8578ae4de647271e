/*
 * Builds the about box: an HTML page with the program's version and the version strings of the
 * toolkit, the audio library and the sound-file library, above a default OK button. Clicks on
 * links in the page open them in the desktop's browser.
 */
#include "app/AboutDialog.h"

#include "host/Version.h"

#include <portaudio.h>
#include <sndfile.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/utils.h>

void ExternalLinkHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link) { wxLaunchDefaultBrowser(link.GetHref()); }

wxString ZTAboutDialog::PageText() {
  // The two libraries return C strings, which FromUTF8 converts. The page is built by a static
  // method, so it can be checked without making the dialog.
  return wxString::Format("<html><body><center><h2>ZOLTA</h2><p>Version %s</p>"
                          "<p>Analysis, editing and resynthesis of sounds as sinusoidal partials.</p>"
                          "<p><small>%s<br>%s<br>%s</small></p></center></body></html>",
                          ZoltaVersion(), wxVERSION_STRING, wxString::FromUTF8(Pa_GetVersionText()),
                          wxString::FromUTF8(sf_version_string()));
}

ZTAboutDialog::ZTAboutDialog() : ZTModalDialog(nullptr, wxID_ANY, "About ZOLTA") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  // The HTML view takes proportion 1 in the column, so it gets any extra height and the OK button
  // stays at its own size.
  auto* html = new ExternalLinkHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(380, 220), wxHW_SCROLLBAR_AUTO);
  html->SetPage(PageText());
  column->Add(html, 1, wxEXPAND | wxALL, 8);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  column->Add(ok, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(column);
  InstallDefaultAccelerators();
}
