#pragma once
// Small window-level utilities (main thread).

#include <wx/string.h>

// The last path component with its extension.
wxString FileNameFromPath(const wxString& path);

// The rectangle of the main display in which windows can be placed (the
// display less panels and docks), in screen pixels. Each non-null pointer
// receives one edge.
void GetWindowPositionBounds(int* left, int* top, int* right, int* bottom);

#include <wx/gdicmn.h>

#include <functional>

class wxWindow;

// The size for a mini frame of style whose client area just holds the
// contents that build puts into a frame; build returns the client size
// those contents need. A mini frame that cannot be resized keeps the size it
// is created with on this desktop (later resizing is ignored), so it must be
// created at this size. Measured on a hidden frame of the same style.
wxSize FittedMiniFrameSize(long style, const std::function<wxSize(wxWindow* frame)>& build);

// Moves window to (x, y), or as near as keeps it inside the usable area of
// the display.
void MoveOnScreen(wxWindow* window, int x, int y);
