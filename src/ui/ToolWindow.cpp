/*
 * Builds the tool palette from the shared tool list and keeps its highlight in step with
 * ZTToolModel::CurrentTool. Each button takes its tool's id, so the single EVT_BUTTON handler
 * learns the tool from the event id. Each button's pointer is also stored back in its toolInfo,
 * which is how DoToolSelected and DoEnableTool reach it.
 */
#include "ui/ToolWindow.h"

#include "ui/ToolModel.h"
#include "ui/WindowState.h"
#include "ui/WindowUtils.h"

#include <wx/settings.h>

wxBEGIN_EVENT_TABLE(ZTToolWindow, wxMiniFrame)
  EVT_ACTIVATE(ZTToolWindow::OnActivate)
  EVT_BUTTON(wxID_ANY, ZTToolWindow::OnToolSelected)
wxEND_EVENT_TABLE()

namespace {

constexpr long kPaletteStyle = wxCAPTION | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW;

// Two buttons a row, 32 x 30 pixels each.
wxSize PaletteClientSize() {
  // Needed because this runs for the base-class constructor, before the constructor body fills the
  // list. For example, 13 tools give (13 + 1) / 2 = 7 rows, 210 pixels high.
  InitToolList();
  return wxSize(64, 30 * static_cast<int>((gToolList.size() + 1) / 2));
}

} // namespace

ZTToolWindow::ZTToolWindow(wxWindow* parent)
    : wxMiniFrame(parent, wxID_ANY, "Tools", wxDefaultPosition,
                  FittedMiniFrameSize(kPaletteStyle, [](wxWindow*) { return PaletteClientSize(); }), kPaletteStyle,
                  "frame") {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  InitToolList();
  for (size_t p = 0; p < gToolList.size(); ++p) {
    toolInfo& tool = gToolList[p];
    // Index p goes to column p % 2 and row p / 2; for example, p = 5 lands at (32, 60).
    tool.button = new ZTNoFocusBitmapButton(this, tool.id, tool.picture,
                                            wxPoint(32 * static_cast<int>(p % 2), 30 * static_cast<int>(p / 2)),
                                            wxSize(32, 30), wxBU_AUTODRAW | wxBORDER_NONE,
                                            wxDefaultValidator, "button");
    tool.button->SetToolTip(tool.name);
  }
  DoEnableTool(kToolSpare1, false);
  DoEnableTool(kToolSpare2, false);
  int left = 0, top = 0;
  GetWindowPositionBounds(&left, &top, nullptr, nullptr);
  MoveOnScreen(this, left + 2, top + 2);
  DoToolSelected(ZTToolModel::CurrentTool);
  Show(true);
}

ZTToolWindow::~ZTToolWindow() {
  // The buttons are destroyed with this frame, so their stored pointers are cleared and later
  // FindTool callers see no button.
  for (toolInfo& tool : gToolList) tool.button = nullptr;
  if (ZTWindowState::ToolWindow() == this) ZTWindowState::SetToolWindow(nullptr);
}

void ZTToolWindow::DoToolSelected(int id) {
  // The old tool's plain picture is restored before CurrentTool changes, because the old id is
  // lost after the assignment.
  if (toolInfo* current = FindTool(ZTToolModel::CurrentTool); current && current->button) {
    current->button->SetBitmapLabel(current->picture);
    current->button->Refresh();
  }
  ZTToolModel::CurrentTool = id;
  if (toolInfo* next = FindTool(id); next && next->button) {
    next->button->SetBitmapLabel(next->highlighted);
    next->button->Refresh();
  }
  ZTToolModel::SetToolStatusText();
}

void ZTToolWindow::DoEnableTool(int id, bool enable) {
  if (toolInfo* tool = FindTool(id); tool && tool->button) {
    tool->button->Enable(enable);
    tool->button->Refresh();
  }
}

void ZTToolWindow::OnToolSelected(wxCommandEvent& event) {
  if (event.GetId() != ZTToolModel::CurrentTool) DoToolSelected(event.GetId());
}

void ZTToolWindow::OnActivate(wxActivateEvent&) {}
