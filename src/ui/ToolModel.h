#pragma once
// The mouse tools of the graph view: the tool list (names, help texts,
// pictures) and the current tool, shared by every document window.

#include "ui/CommandIds.h"

#include <wx/bitmap.h>
#include <wx/kbdstate.h>
#include <wx/string.h>

#include <vector>

class wxBitmapButton;

struct toolInfo {
  int id;
  wxString name;       // the button's tooltip, with the tool's key letter
  wxString help;       // shown in the document's status bar
  wxString secondHelp; // appended to help; may be empty
  wxBitmap picture;
  wxBitmap highlighted;
  wxBitmapButton* button; // the palette's button, or none
};

// The tool list in palette order; filled by InitToolList.
extern std::vector<toolInfo> gToolList;
// Builds the tool list once; later calls do nothing.
void InitToolList();
// The tool with id, or none.
toolInfo* FindTool(int id);

class ZTToolModel {
public:
  static int CurrentTool;
  // The Edit menu's check item: the area selection tools (time band,
  // frequency band, rectangle, lasso) take whole partials whatever keys
  // are held, so whole partials combine with add, remove and intersect.
  static bool AreaWholePartials;
  // Whether an area selection started with keys takes whole partials: the
  // check item is on, or Control is held.
  static bool AreaTakesWholePartials(const wxKeyboardState& keys);
  // With updatePalette and a palette, selects the tool there (highlight
  // and help text); otherwise only changes CurrentTool.
  static void DoSetTool(int id, bool updatePalette);
  // Shows the current tool's help in the active document's status bar.
  static void SetToolStatusText();
};
