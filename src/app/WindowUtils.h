#pragma once
// Small window-level utilities (main thread).

#include <wx/string.h>

// The last path component with its extension.
wxString FileNameFromPath(const wxString& path);

// The rectangle of the main display in which windows can be placed (the
// display less panels and docks), in screen pixels. Each non-null pointer
// receives one edge.
void GetWindowPositionBounds(int* left, int* top, int* right, int* bottom);
