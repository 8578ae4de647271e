/*
 * A small frame that carries the menus while no document exists. It quits the program when closed,
 * and it clears ZTApp::sMenuWindow when it is destroyed.
 */
#include "app/MenuWindow.h"

#include "app/ZTApp.h"
#include "ui/Document.h"
#include "ui/Menus.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(ZTMenuWindow, wxFrame)
  EVT_CLOSE(ZTMenuWindow::OnCloseWindow)
wxEND_EVENT_TABLE()

ZTMenuWindow::ZTMenuWindow()
    : wxFrame(nullptr, wxID_ANY, "ZOLTA", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE & ~(wxMAXIMIZE_BOX)) {
  auto* panel = new wxPanel(this);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(panel, wxID_ANY,
                               "No document is open.\n\nChoose New, Open... or Analyze... to begin."),
              1, wxALL | wxEXPAND, 24);
  panel->SetSizer(column);
  wxMenu* windowMenu = nullptr;
  std::vector<wxAcceleratorEntry> unused;
  // The window menu and accelerator list that the builder fills are not needed here and are
  // dropped.
  SetMenuBar(ZTMakeMenus(false, windowMenu, unused));
  SetClientSize(420, 140);
}

ZTMenuWindow::~ZTMenuWindow() {
  // The pointer is cleared only if it still points here, so a newer menu window stays known.
  if (ZTApp::sMenuWindow == this) ZTApp::sMenuWindow = nullptr;
}

void ZTMenuWindow::OnCloseWindow(wxCloseEvent&) {
  // Closing the last window of the program quits it.
  ZTDocument::DoQuit(true);
}
