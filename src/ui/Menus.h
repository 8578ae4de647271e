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
