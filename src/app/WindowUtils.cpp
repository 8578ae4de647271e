/*
 * Helpers for file names and for the screen area where windows may be placed.
 */
#include "app/WindowUtils.h"

#include <wx/filename.h>
#include <wx/gdicmn.h>

wxString FileNameFromPath(const wxString& path) { return wxFileName(path, wxPATH_NATIVE).GetFullName(); }

void GetWindowPositionBounds(int* left, int* top, int* right, int* bottom) {
  const wxRect area = wxGetClientDisplayRect();
  if (left) *left = area.GetLeft();
  if (top) *top = area.GetTop();
  // wxRect's right and bottom are the last pixels inside, so one is added to give exclusive edges:
  // left 0 with width 1920 gives right 1920.
  if (right) *right = area.GetRight() + 1;
  if (bottom) *bottom = area.GetBottom() + 1;
}
