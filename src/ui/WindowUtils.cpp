/*
 * Wraps display, frame and path queries of wxWidgets. The display rectangle is always the client
 * display area, with its right and bottom turned into exclusive edges. Mini frame sizes are
 * measured on a throwaway probe frame that is destroyed once the decoration size has been read.
 */
#include "ui/WindowUtils.h"

#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/minifram.h>

#include <algorithm>

wxString FileNameFromPath(const wxString& path) { return wxFileName(path, wxPATH_NATIVE).GetFullName(); }

void GetWindowPositionBounds(int* left, int* top, int* right, int* bottom) {
  const wxRect area = wxGetClientDisplayRect();
  if (left) *left = area.GetLeft();
  if (top) *top = area.GetTop();
  // wxRect's right and bottom edges are inclusive, so one is added to give the first pixel past
  // the area.
  if (right) *right = area.GetRight() + 1;
  if (bottom) *bottom = area.GetBottom() + 1;
}

wxSize FittedMiniFrameSize(long style, const std::function<wxSize(wxWindow* frame)>& build) {
  auto* probe = new wxMiniFrame(nullptr, wxID_ANY, "probe", wxDefaultPosition, wxDefaultSize, style);
  const wxSize client = build(probe);
  // The decorations are the probe's outer size minus its client size; for example, a 210x130 frame
  // with a 200x100 client adds 10x30 to what build asked for.
  const wxSize size = client + (probe->GetSize() - probe->GetClientSize());
  probe->Destroy();
  return size;
}

void MoveOnScreen(wxWindow* window, int x, int y) {
  const wxRect area = wxGetClientDisplayRect();
  const wxSize size = window->GetSize();
  // The position is clamped to the area; a window larger than the area keeps its left and top
  // edges at the area's edges, because max is applied last.
  x = std::max(area.GetLeft(), std::min(x, area.GetRight() + 1 - size.x));
  y = std::max(area.GetTop(), std::min(y, area.GetBottom() + 1 - size.y));
  window->Move(x, y);
}
