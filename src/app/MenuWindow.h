#pragma once
// The window that carries the no-document menu bar while no document
// window is open. On this desktop a menu bar belongs to a window, so
// closing the last document shows this small window instead of leaving the
// program without menus; closing it quits.

#include <wx/frame.h>

class ZTMenuWindow : public wxFrame {
public:
  ZTMenuWindow();
  ~ZTMenuWindow() override;

private:
  void OnCloseWindow(wxCloseEvent& event);
  wxDECLARE_EVENT_TABLE();
};
