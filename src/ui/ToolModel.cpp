/*
 * Holds the tool state that every document window shares: the tool list, the current tool id and
 * the area-tools check item. InitToolList builds the list once from a fixed table, drawing two
 * pictures per tool. FindTool then serves both the palette and the status text. DoSetTool sends a
 * tool change through the palette when one exists so that its highlight follows, and
 * SetToolStatusText shows the current tool's joined help texts.
 */
#include "ui/ToolModel.h"

#include "ui/Modifiers.h"
#include "ui/ToolPictures.h"
#include "ui/ToolWindow.h"
#include "ui/WindowState.h"

// Filled only by InitToolList, in table order. FindTool hands out pointers into it, and these stay
// valid only while the vector does not grow.
std::vector<toolInfo> gToolList;
// Static, so the chosen tool outlives any palette and is the tool a new palette highlights first.
int ZTToolModel::CurrentTool = kToolSelectPartial;
bool ZTToolModel::AreaWholePartials = false;

bool ZTToolModel::AreaTakesWholePartials(const wxKeyboardState& keys) {
  return AreaWholePartials || ZTModifiers::ControlDown(keys);
}

void InitToolList() {
  // The flag makes repeat calls do nothing, so the palette's size helper and its constructor can
  // both call this without doubling the list.
  static bool sInited = false;
  if (sInited) return;
  sInited = true;
  struct Row {
    int id;
    const char *name, *help, *second;
  };
  // Every help text that has a second part ends in a space, because SetToolStatusText joins help
  // and second with nothing between them.
  static const Row kRows[] = {
      {kToolSelectPartial, "Select Partial (A)",
       "Click to select partials or click and drag to move individual breakpoints. Hold down shift to extend the "
       "selection. ",
       "Hit <space> to playback, <shift>-<space> to play selection."},
      {kToolMoveDisplay, "Move Display (D)", "Click and drag to move the display area.", ""},
      {kToolTimeRegion, "Time Region Selection + Playback Marker (I)",
       "Click and drag to select a region of time. Click to set playback start time. Hold down ctrl, or check "
       "Edit > Area Tools Take Whole Partials, to select entire partials. ",
       "Hold down shift to extend the selection, ctrl+alt to remove from it, ctrl+shift to keep only what lies "
       "in both."},
      {kToolFrequencyRegion, "Frequency Region Selection (H)",
       "Click and drag to select a region of frequencies. Hold down ctrl, or check Edit > Area Tools Take Whole "
       "Partials, to select entire partials. ",
       "Hold down shift to extend the selection, ctrl+alt to remove from it, ctrl+shift to keep only what lies "
       "in both."},
      {kToolRectangle, "Rectangular Selection (S)",
       "Click and drag to select a rectangular region. Hold down ctrl, or check Edit > Area Tools Take Whole "
       "Partials, to select entire partials. ",
       "Hold down shift to extend the selection, ctrl+alt to remove from it, ctrl+shift to keep only what lies "
       "in both."},
      {kToolLasso, "Lasso Selection (O)",
       "Click and drag to select an arbitrary region. Hold down ctrl, or check Edit > Area Tools Take Whole "
       "Partials, to select entire partials. ",
       "Hold down shift to extend the selection, ctrl+alt to remove from it, ctrl+shift to keep only what lies "
       "in both."},
      {kToolFrequencyShift, "Frequency Shift (F)", "Click and drag to frequency shift the selected breakpoints.", ""},
      {kToolTranspose, "Frequency Transpose (T)", "Click and drag to transpose the selected breakpoints.", ""},
      {kToolMove, "Move (M)", "Click and drag to move the selected breakpoints.", ""},
      {kToolTimeOffset, "Time Offset (L)", "Click and drag to move the selection forward or back in time.", ""},
      {kToolTimeStretch, "Time Stretch (E)",
       "Click and drag to time stretch or compress the selection. Hold down ctrl+shift for a proportional stretch of "
       "the entire time region.",
       ""},
      {kToolScrub, "Playback Scrub (B)", "During playback, click and drag to scrub the playback through the sound. ",
       "Hold down ctrl+shift to set the pitch by the height: higher up plays higher."},
      {kToolDrawPartial, "Draw Partial (P)", "Click and drag to draw a new partial.", ""},
  };
  // Both pictures are drawn here, once per tool. The button pointer stays null until a palette
  // creates its buttons.
  for (const Row& row : kRows)
    gToolList.push_back({row.id, row.name, row.help, row.second, MakeToolPicture(row.id, false),
                         MakeToolPicture(row.id, true), nullptr});
}

// Linear search by id. An id missing from the table, or any call made before InitToolList, gives
// nullptr.
toolInfo* FindTool(int id) {
  for (toolInfo& tool : gToolList)
    if (tool.id == id) return &tool;
  return nullptr;
}

void ZTToolModel::DoSetTool(int id, bool updatePalette) {
  // Going through the palette lets it restore the old tool's picture, highlight the new one and
  // update the status text. Without a palette only the id changes, and the status text is left as
  // it was.
  if (updatePalette && ZTWindowState::ToolWindow()) ZTWindowState::ToolWindow()->DoToolSelected(id);
  else CurrentTool = id;
}

void ZTToolModel::SetToolStatusText() {
  const toolInfo* tool = FindTool(CurrentTool);
  // An unknown current id clears the status text instead of leaving the previous tool's help.
  ZTWindowState::SetCurrentStatusText(tool ? tool->help + tool->secondHelp : wxString());
}
