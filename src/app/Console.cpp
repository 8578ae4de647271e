/*
 * Implements the console frame: a read-only monospaced text view that is filled from the log
 * backlog when it is built and extended later by AppendLine. Its menu items are enabled through
 * update-UI events. Both Destroy and the destructor clear ZTApp::sConsole, so the app no longer
 * points at a closing console. Destroy also nulls text_, so a later AppendLine or Clear does
 * nothing.
 */
#include "app/Console.h"

#include "app/ZTApp.h"
#include "ui/LogBacklog.h"
#include "ui/Menus.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(ZTConsole, wxFrame)
  EVT_MENU(wxID_CLOSE, ZTConsole::OnClose)
  EVT_MENU(wxID_CLEAR, ZTConsole::OnClear)
  EVT_ACTIVATE(ZTConsole::OnActivate)
  EVT_UPDATE_UI(wxID_ANY, ZTConsole::OnUpdateUI)
wxEND_EVENT_TABLE()

ZTConsole::ZTConsole() : wxFrame(nullptr, wxID_ANY, "Console", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE) {
  text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxVSCROLL);
  text_->SetMinSize(wxSize(240, 160));
  text_->SetMaxSize(wxSize(1200, 1200));
  // The monospaced style is kept so that AppendLine and OnClear can apply it again before adding
  // text.
  defaultStyle_ = text_->GetDefaultStyle();
  defaultStyle_.SetFont(wxFont(11, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
  text_->SetDefaultStyle(defaultStyle_);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(text_, 1, wxEXPAND);
  column->AddSpacer(14);
  SetSizerAndFit(column);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

  const wxRect area = wxGetClientDisplayRect();
  // Puts the window near the bottom-right corner of the usable display area, 488 by 328 pixels in
  // from the far edges. That is slightly more than the 480 by 320 size set below.
  Move(area.x + area.width - 488, area.y + area.height - 328);

  wxMenu* windowMenu = nullptr;
  std::vector<wxAcceleratorEntry> unused;
  SetMenuBar(ZTMakeMenus(false, windowMenu, unused));
  // This mode is process-wide: only windows with wxWS_EX_PROCESS_UI_UPDATES get update-UI events,
  // so the next line adds that style to the console.
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
  SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);

  // What was logged before the console opened; the backlog appends each
  // new line while the console exists.
  if (const ZTLogBacklog* backlog = ZTLogBacklog::Get()) {
    wxString kept;
    for (const wxString& line : backlog->Lines()) kept += line + "\n";
    if (!kept.empty()) text_->AppendText(kept);
  }

  SetSize(480, 320);
  Show(true);
}

ZTConsole::~ZTConsole() { ZTApp::sConsole = nullptr; }

bool ZTConsole::Destroy() {
  text_ = nullptr;
  if (ZTApp::sConsole == this) ZTApp::sConsole = nullptr;
  return wxTopLevelWindow::Destroy();
}

void ZTConsole::AppendLine(const wxString& line) {
  if (!text_) return;
  text_->SetDefaultStyle(defaultStyle_);
  text_->AppendText(line + "\n");
}

void ZTConsole::OnClose(wxCommandEvent&) { Close(false); }

void ZTConsole::OnClear(wxCommandEvent&) {
  if (!text_) return;
  if (ZTLogBacklog* backlog = ZTLogBacklog::Get()) backlog->Clear();
  text_->Clear();
  text_->SetDefaultStyle(defaultStyle_);
}

void ZTConsole::OnActivate(wxActivateEvent& event) {
  if (event.GetActive()) {
    // Refreshes the enabled state of the menu items as soon as the console comes to the front. The
    // event still goes on to the default handling.
    UpdateWindowUI(wxUPDATE_UI_NONE);
    wxTheApp->SetTopWindow(this);
  }
  event.Skip();
}

void ZTConsole::OnUpdateUI(wxUpdateUIEvent& event) {
  switch (event.GetId()) {
  case wxID_CLOSE: event.Enable(true); break;
  case wxID_EXIT: event.Enable(true); break; // no playback exists yet to hold Exit back
  case wxID_COPY: {
    long from = 0, to = 0;
    if (text_) text_->GetSelection(&from, &to);
    // Copy is enabled only while there is a non-empty selection.
    event.Enable(text_ && to > from);
    break;
  }
  case wxID_CUT:
  case wxID_PASTE: event.Enable(false); break;
  case wxID_CLEAR:
  // Clear and Select All are enabled only when there is some text.
  case wxID_SELECTALL: event.Enable(text_ && text_->GetLastPosition() > 0); break;
  default: break;
  }
}
