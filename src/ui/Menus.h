#pragma once
// The command table: every menu, label, accelerator and id of the program,
// built into a menu bar for a document window or for the window shown when
// no document is open.

#include <wx/accel.h>
#include <wx/menu.h>

#include <vector>

// Number of fixed items of the largest "&Window" menu built so far; the
// document list sits above them (ZTDocument::UpdateWindowMenu).
extern int gWindowMenuTrailingCount;

// Builds a complete menu bar; the caller owns it. windowMenu receives the
// new "&Window" menu; the extra keyboard accelerators are appended to
// accelerators (those for the graph view only when forDocument).
wxMenuBar* ZTMakeMenus(bool forDocument, wxMenu*& windowMenu, std::vector<wxAcceleratorEntry>& accelerators);

// Disables every item of menu (submenus' own items are untouched).
void DisableAllItems(wxMenu* menu);

// One key of the command table, for the keyboard shortcuts window: the
// keys as the menus write them ("Ctrl+F"), the command, and where it
// applies (its menu, or the windows an accelerator without a menu item
// serves); flags and keyCode as the accelerator has them.
struct ZTShortcut {
  wxString keys;
  wxString command;
  wxString where;
  int flags = 0;
  int keyCode = 0;
};
// Every key of the command table: the menu items that show one, menu by
// menu, then the accelerators no menu item shows. Built from the same
// tables as the menus, so it lists what the program does.
std::vector<ZTShortcut> ListShortcuts();
