// ZTView: the cursor of each mouse tool. Stock cursors where the toolkit
// has a fitting one; the others are the program's own pictures in the
// data folder's cursors/ (NAME.png, and NAME@2x.png for screens of double
// density), found once and shared by every view.

#include "host/DataFolders.h"
#include "ui/CommandIds.h"
#include "ui/ToolModel.h"
#include "ui/View.h"

#include <wx/cursor.h>
#include <wx/image.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct CursElem {
  int tool;
  std::shared_ptr<wxCursor> cursor;
};

bool CursComp(const CursElem& a, const CursElem& b) { return a.tool < b.tool; }

// A picture's hot spot on its 16-pixel grid.
struct NamedCursor {
  int tool;
  const char* name;
  int hotX, hotY;
};

constexpr NamedCursor kNamed[] = {
    {kToolFrequencyRegion, "hibeam", 8, 8}, {kToolMoveDisplay, "hand", 8, 8},
    {kToolLasso, "lasso", 1, 14},           {kToolFrequencyShift, "shift", 8, 8},
    {kToolTranspose, "transpose", 8, 8},    {kToolTimeOffset, "slide", 8, 8},
    {kToolTimeStretch, "stretch", 8, 8},    {kToolScrub, "scrub", 8, 8},
    {kToolDrawPartial, "pencil", 1, 15},
};

std::shared_ptr<wxCursor> LoadNamed(const NamedCursor& named, double scale) {
  const bool dense = scale >= 1.5;
  wxString path = dense ? FindDataFile(wxString("cursors/") + named.name + "@2x.png") : wxString();
  int factor = 2;
  if (path.empty()) {
    path = FindDataFile(wxString("cursors/") + named.name + ".png");
    factor = 1;
  }
  wxImage image;
  if (path.empty() || !image.LoadFile(path, wxBITMAP_TYPE_PNG))
    return std::make_shared<wxCursor>(wxCURSOR_ARROW);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, named.hotX * factor);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, named.hotY * factor);
  return std::make_shared<wxCursor>(image);
}

} // namespace

void ZTView::AdjustCursor() {
  const int tool = ZTToolModel::CurrentTool;
  if (tool == cursorTool_) return;
  static std::vector<CursElem> cursList;
  if (cursList.empty()) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const double scale = GetContentScaleFactor();
    cursList.push_back({kToolTimeRegion, std::make_shared<wxCursor>(wxCURSOR_IBEAM)});
    cursList.push_back({kToolRectangle, std::make_shared<wxCursor>(wxCURSOR_CROSS)});
    cursList.push_back({kToolMove, std::make_shared<wxCursor>(wxCURSOR_SIZING)});
    for (const NamedCursor& named : kNamed) cursList.push_back({named.tool, LoadNamed(named, scale)});
    std::sort(cursList.begin(), cursList.end(), CursComp);
  }
  const CursElem key{tool, nullptr};
  const auto it = std::lower_bound(cursList.begin(), cursList.end(), key, CursComp);
  SetCursor(it != cursList.end() && it->tool == tool ? *it->cursor : wxNullCursor);
  cursorTool_ = tool;
}
