/*
 * Builds the menu bar and the accelerator table for either a document window or a window with no
 * document, and lists every keyboard shortcut for a reference window. Menus are filled from tables
 * of label, id and kind, where the text after a tab in a label becomes that item's accelerator.
 * Keys that no menu item shows come from kAccelerators, which both ZTMakeMenus and ListShortcuts
 * read. ListShortcuts builds a throwaway document menu bar, walks its items and submenus, and then
 * adds the table entries whose key and modifiers no menu item already showed.
 */
#include "ui/Menus.h"

#include "ui/CommandIds.h"

#include <wx/defs.h>

#include <algorithm>
#include <memory>

// Holds the largest item count of any Window menu built so far: 4 without a document, and 5 with
// the separator a document window adds. It only ever grows.
int gWindowMenuTrailingCount = 0;

namespace {

// Separator items ignore their label and id, which is why kSep can hold nulls.
enum class Kind { Normal, Check, Separator };

struct Item {
  const char* label;
  int id;
  Kind kind;
};

const Item kSep{nullptr, 0, Kind::Separator};

// Labels are UTF-8 literals; any text after a tab becomes the item's accelerator.
void Fill(wxMenu* menu, std::initializer_list<Item> items) {
  for (const Item& item : items) {
    switch (item.kind) {
    case Kind::Separator: menu->AppendSeparator(); break;
    case Kind::Normal: menu->Append(item.id, wxString::FromUTF8(item.label)); break;
    case Kind::Check: menu->AppendCheckItem(item.id, wxString::FromUTF8(item.label)); break;
    }
  }
}

// Disables every item first, then re-enables only the listed ids; ids that are not in this menu
// have no effect.
void EnableOnly(wxMenu* menu, std::initializer_list<int> ids) {
  DisableAllItems(menu);
  for (int id : ids) menu->Enable(id, true);
}

wxMenu* MakeFileMenu() {
  auto* menu = new wxMenu;
  Fill(menu, {{"&New\tCtrl+N", wxID_NEW, Kind::Normal},
              {"New &From Selection\tCtrl+Alt+N", kCmdNewFromSelection, Kind::Normal},
              {"&Open...\tCtrl+O", wxID_OPEN, Kind::Normal},
              {"&Close\tCtrl+W", wxID_CLOSE, Kind::Normal},
              {"Close All", wxID_CLOSE_ALL, Kind::Normal},
              kSep,
              {"&Save\tCtrl+S", wxID_SAVE, Kind::Normal},
              {"Save &As...\tCtrl+Shift+S", wxID_SAVEAS, Kind::Normal},
              {"Save A Copy As...\tCtrl+Alt+S", kCmdSaveCopy, Kind::Normal},
              {"&Revert...", wxID_REVERT, Kind::Normal},
              kSep,
              {"&Import From...", kCmdImportFrom, Kind::Normal},
              {"Import\tCtrl+Shift+I", kCmdImport, Kind::Normal},
              kSep,
              {"&Export\tCtrl+R", kCmdExport, Kind::Normal},
              {"Export As...\tCtrl+Shift+R", kCmdExportAs, Kind::Normal}});
  auto* formats = new wxMenu;
  // These are independent check items, not radio items; nothing here checks any of them.
  Fill(formats, {{"Text - Resampled Frames", kCmdExportTextFrames, Kind::Check},
                 {"Text - Partials", kCmdExportTextPartials, Kind::Check},
                 {"SDIF 1TRC - Resampled Frames", kCmdExportSDIFResampled, Kind::Check},
                 {"SDIF 1TRC - Exact Interpolated", kCmdExportSDIFExact, Kind::Check},
                 {"SDIF RBEP", kCmdExportSDIFRBEP, Kind::Check},
                 {"SDIF 1HRM - Harmonic Partials", kCmdExportSDIF1HRM, Kind::Check}});
  // The submenu entry has its own id, kCmdExportFormatMenu, separate from the format items.
  menu->Append(kCmdExportFormatMenu, "Export Format", formats);
  // Exit is appended after the submenu, so it stays last in the File menu.
  Fill(menu, {kSep, {"E&xit", wxID_EXIT, Kind::Normal}});
  return menu;
}

wxMenu* MakeEditMenu() {
  auto* menu = new wxMenu;
  Fill(menu, {{"&Undo\tCtrl+Z", wxID_UNDO, Kind::Normal},
              {"&Redo\tCtrl+Shift+Z", wxID_REDO, Kind::Normal},
              kSep,
              {"Cu&t\tCtrl+X", wxID_CUT, Kind::Normal},
              {"&Copy\tCtrl+C", wxID_COPY, Kind::Normal},
              {"&Paste\tCtrl+V", wxID_PASTE, Kind::Normal},
              {"Clear\tDelete", wxID_CLEAR, Kind::Normal},
              {"Select &All\tCtrl+A", wxID_SELECTALL, Kind::Normal},
              {"Select &None", kCmdSelectNone, Kind::Normal},
              {"&Invert Selection", kCmdSelectInverse, Kind::Normal},
              {"Area Tools Take &Whole Partials\tCtrl+Alt+W", kCmdAreaWholePartials, Kind::Check},
              kSep,
              {"Insert\tCtrl+Alt+V", kCmdInsert, Kind::Normal},
              {"Split\tCtrl+Alt+B", kCmdSplit, Kind::Normal},
              {"Slice\tCtrl+Alt+X", kCmdSlice, Kind::Normal},
              {"Join\tCtrl+J", kCmdJoin, Kind::Normal},
              kSep,
              {"Select Partials Below Threshold...", kCmdSelectBelowThreshold, Kind::Normal},
              {"Select Partials Below Duration...", kCmdSelectBelowDuration, Kind::Normal},
              kSep,
              {"Select C&omplete Partials", kCmdSelectComplete, Kind::Normal},
              {"Select Harmonics", kCmdSelectHarmonics, Kind::Normal},
              {"Select By Rule...", kCmdSelectByRule, Kind::Normal},
              kSep,
              {"Select Harmonic &Number...", kCmdSelectHarmonicNumber, Kind::Normal},
              {"&Distill Harmonics...", kCmdDistillHarmonics, Kind::Normal},
              kSep,
              {"Preferences...\tCtrl+;", wxID_PREFERENCES, Kind::Normal}});
  // Ctrl alone with the mouse is the only key for whole partials, so this
  // item is how whole partials combine with adding, removing and
  // intersecting.
  menu->SetHelpString(kCmdSelectHarmonicNumber, "Select the partials that follow one harmonic of the fundamental");
  // Help strings are what the frame's status bar shows while an item is highlighted.
  menu->SetHelpString(kCmdDistillHarmonics,
                      "Join the fragments lying on each harmonic of the fundamental into one partial per harmonic");
  menu->SetHelpString(kCmdAreaWholePartials,
                      "The area selection tools select or de-select whole partials, with any modifier held");
  return menu;
}

wxMenu* MakeSoundMenu() {
  auto* menu = new wxMenu;
  Fill(menu, {{"&Analyze...\tCtrl+L", kCmdAnalyze, Kind::Normal},
              {"Phase &Vocoder Analysis...", kCmdAnalyzePVOC, Kind::Normal},
              {"Phase Vocoder Synthesis...", kCmdPVOCSynthesis, Kind::Normal},
              kSep,
              {"&Synthesize To File\tCtrl+Y", kCmdSynthToFile, Kind::Normal},
              {"Synthesize To &New File...\tCtrl+Shift+Y", kCmdSynthToNewFile, Kind::Normal}});
  auto* methods = new wxMenu;
  // Check items like the export formats; none is checked when the menu is built.
  Fill(methods, {{"&Oscillators", kCmdSynthOscillators, Kind::Check},
                 {"Oscillators with &Phase", kCmdSynthOscillatorsPhase, Kind::Check},
                 {"&Inverse FFT", kCmdSynthInverseFFT, Kind::Check}});
  // This submenu hangs between the synthesis commands and the Selection Only check item.
  menu->Append(kCmdSynthMethodMenu, "Synthesis &Method", methods);
  Fill(menu, {{"S&election Only", kCmdSynthSelectionOnly, Kind::Check},
              {"Apply &Controls to Synthesis", kCmdSynthApplyControls, Kind::Check},
              kSep,
              {"S&ubtract Sound Files...", kCmdSubtractSounds, Kind::Normal},
              kSep,
              {"Synthesize Realtime\tCtrl+Space", kCmdSynthRealtime, Kind::Normal}});
  auto* speeds = new wxMenu;
  Fill(speeds, {{"1x", kCmdSpeed1x, Kind::Check},
                {"2x", kCmdSpeed2x, Kind::Check},
                {"0.5x", kCmdSpeedHalf, Kind::Check},
                {"0.25x", kCmdSpeedQuarter, Kind::Check},
                {"0.125x", kCmdSpeedEighth, Kind::Check},
                {"Other...", kCmdSpeedOther, Kind::Check}});
  // The submenu entry shares id 46 with "Other...", so one update-UI answer
  // enables or disables both.
  menu->Append(kCmdSpeedOther, "Playback Speed", speeds);
  return menu;
}

wxMenu* MakeViewMenu() {
  auto* menu = new wxMenu;
  Fill(menu, {{"Zoom &In\tCtrl+]", kCmdZoomIn, Kind::Normal},
              {"Zoom &Out\tCtrl+[", kCmdZoomOut, Kind::Normal},
              {"Zoom In Time\tCtrl+Right", kCmdZoomInTime, Kind::Normal},
              {"Zoom Out Time\tCtrl+Left", kCmdZoomOutTime, Kind::Normal},
              {"Zoom In Frequency\tCtrl+Up", kCmdZoomInFreq, Kind::Normal},
              {"Zoom Out Frequency\tCtrl+Down", kCmdZoomOutFreq, Kind::Normal},
              {"Zoom To &Fit\tCtrl+F", kCmdZoomToFit, Kind::Normal},
              kSep,
              {"Return Mark to &Zero\tCtrl+0", kCmdRewindMark, Kind::Normal},
              {"Print &Average Frequencies", kCmdAverageFrequencies, Kind::Normal},
              kSep,
              {"Show &Spectrogram", kCmdShowSpectrogram, Kind::Check},
              {"Show &Residual", kCmdShowResidual, Kind::Check},
              {"&Update Residual", kCmdUpdateResidual, Kind::Normal},
              {"&Choose Spectrogram Sound...", kCmdChooseSpectrogramSound, Kind::Normal},
              kSep,
              {"Show &Fundamental", kCmdShowFundamental, Kind::Check}});
  menu->SetHelpString(kCmdZoomToFit, "Zoom so that the partials fill the view");
  menu->SetHelpString(kCmdShowFundamental, "Draw the fundamental of the source sound over the partials");
  menu->SetHelpString(kCmdShowSpectrogram, "Show the spectrogram of the source sound under the partials");
  menu->SetHelpString(kCmdShowResidual,
                      "Show the spectrogram of the source minus the resynthesised partials instead of the source");
  menu->SetHelpString(kCmdUpdateResidual, "Resynthesise the partials and subtract them from the source again");
  menu->SetHelpString(kCmdChooseSpectrogramSound, "Choose the sound file whose spectrogram is shown");
  return menu;
}

wxMenu* MakeTransformMenu() {
  auto* menu = new wxMenu;
  Fill(menu, {{"&Transpose...\tCtrl+T", kCmdTranspose, Kind::Normal},
              {"Change &Amplitude...\tCtrl+M", kCmdScaleAmp, Kind::Normal},
              {"Fade &In...\t", kCmdFadeIn, Kind::Normal},
              {"Fade &Out...\t", kCmdFadeOut, Kind::Normal},
              kSep,
              {"Time &Stretch...\tCtrl+E", kCmdTimeStretch, Kind::Normal},
              {"Time O&ffset...", kCmdTimeOffset, Kind::Normal},
              kSep,
              {"Frequency &Warp...", kCmdFrequencyWarp, Kind::Normal},
              {"Frequency S&hift...", kCmdFrequencyShift, Kind::Normal},
              {"Frequency F&lip", kCmdFrequencyFlip, Kind::Normal}});
  return menu;
}

wxMenu* MakeWindowMenu(bool forDocument) {
  auto* menu = new wxMenu;
  // In a document window the separator comes first, which is why that window's menu counts 5 items
  // rather than 4.
  if (forDocument) menu->AppendSeparator();
  Fill(menu, {{"&Tools\tShift-T", kCmdShowTools, Kind::Normal},
              {"&Controls\tShift-R", kCmdShowControls, Kind::Normal},
              {"C&ursor\tShift-S", kCmdShowCursor, Kind::Normal},
              {"C&onsole\tShift-C", kCmdShowConsole, Kind::Normal}});
  // Counted after filling, so the separator is included when there is one.
  gWindowMenuTrailingCount = std::max(gWindowMenuTrailingCount, static_cast<int>(menu->GetMenuItemCount()));
  return menu;
}

// The accelerators no menu item shows, with what each does for the
// keyboard shortcuts window. Letter keys are matched by their upper-case
// key code, as the toolkit reports them in key-down events.
struct Accel {
  // flags are the modifier keys and key is the key code; command is the id sent, which may also
  // belong to a menu item or a tool.
  int flags, key, command;
  // True for entries that go only into a document window's table, as AddAccelerators checks.
  bool documentOnly;
  const char* what;
};
// Some entries repeat a menu item's key, such as Delete for Clear or Ctrl+] for Zoom In;
// ListShortcuts skips those because the menu item already shows them. Backspace for Clear appears
// in no menu and so is listed from here.
const Accel kAccelerators[] = {
    {wxACCEL_NORMAL, WXK_DELETE, wxID_CLEAR, false, "Clear"},
    {wxACCEL_NORMAL, WXK_BACK, wxID_CLEAR, false, "Clear"},
    {wxACCEL_CMD, ']', kCmdZoomIn, false, "Zoom In"},
    {wxACCEL_CMD, '[', kCmdZoomOut, false, "Zoom Out"},
    {wxACCEL_CMD, WXK_RIGHT, kCmdZoomInTime, false, "Zoom In Time"},
    {wxACCEL_CMD, WXK_LEFT, kCmdZoomOutTime, false, "Zoom Out Time"},
    {wxACCEL_CMD, WXK_UP, kCmdZoomInFreq, false, "Zoom In Frequency"},
    {wxACCEL_CMD, WXK_DOWN, kCmdZoomOutFreq, false, "Zoom Out Frequency"},
    {wxACCEL_NORMAL, WXK_LEFT, kCmdScrollLeft, true, "Scroll left"},
    {wxACCEL_NORMAL, WXK_RIGHT, kCmdScrollRight, true, "Scroll right"},
    {wxACCEL_NORMAL, WXK_UP, kCmdScrollUp, true, "Scroll up"},
    {wxACCEL_NORMAL, WXK_DOWN, kCmdScrollDown, true, "Scroll down"},
    {wxACCEL_ALT, WXK_LEFT, kCmdPageLeft, true, "Scroll left by a page"},
    {wxACCEL_ALT, WXK_RIGHT, kCmdPageRight, true, "Scroll right by a page"},
    {wxACCEL_ALT, WXK_UP, kCmdPageUp, true, "Scroll up by a page"},
    {wxACCEL_ALT, WXK_DOWN, kCmdPageDown, true, "Scroll down by a page"},
    {wxACCEL_NORMAL, WXK_PAGEUP, kCmdPageUp, true, "Scroll up by a page"},
    {wxACCEL_NORMAL, WXK_PAGEDOWN, kCmdPageDown, true, "Scroll down by a page"},
    {wxACCEL_NORMAL, WXK_HOME, kCmdScrollHome, true, "Scroll to the start"},
    {wxACCEL_NORMAL, WXK_END, kCmdScrollEnd, true, "Scroll to the end"},
    {wxACCEL_NORMAL, 'A', kToolSelectPartial, true, "Select Partial tool"},
    {wxACCEL_NORMAL, 'D', kToolMoveDisplay, true, "Move Display tool"},
    {wxACCEL_NORMAL, 'I', kToolTimeRegion, true, "Time Region Selection + Playback Marker tool"},
    {wxACCEL_NORMAL, 'H', kToolFrequencyRegion, true, "Frequency Region Selection tool"},
    {wxACCEL_NORMAL, 'S', kToolRectangle, true, "Rectangular Selection tool"},
    {wxACCEL_NORMAL, 'O', kToolLasso, true, "Lasso Selection tool"},
    {wxACCEL_NORMAL, 'F', kToolFrequencyShift, true, "Frequency Shift tool"},
    {wxACCEL_NORMAL, 'T', kToolTranspose, true, "Frequency Transpose tool"},
    {wxACCEL_NORMAL, 'M', kToolMove, true, "Move tool"},
    {wxACCEL_NORMAL, 'L', kToolTimeOffset, true, "Time Offset tool"},
    {wxACCEL_NORMAL, 'E', kToolTimeStretch, true, "Time Stretch tool"},
    {wxACCEL_NORMAL, 'B', kToolScrub, true, "Playback Scrub tool"},
    {wxACCEL_NORMAL, 'P', kToolDrawPartial, true, "Draw Partial tool"},
    // The floating windows' keys shown in the Window menu.
    {wxACCEL_SHIFT, 'T', kCmdShowTools, false, "Tools"},
    {wxACCEL_SHIFT, 'R', kCmdShowControls, false, "Controls"},
    {wxACCEL_SHIFT, 'S', kCmdShowCursor, false, "Cursor"},
    {wxACCEL_SHIFT, 'C', kCmdShowConsole, false, "Console"},
};

// Appends to out without clearing it, so the caller's existing entries are kept.
void AddAccelerators(bool forDocument, std::vector<wxAcceleratorEntry>& out) {
  for (const Accel& a : kAccelerators)
    if (forDocument || !a.documentOnly) out.emplace_back(a.flags, a.key, a.command);
}

// The menu items of menu (and its submenus) that carry a shortcut.
void CollectMenuShortcuts(wxMenu* menu, const wxString& where, std::vector<ZTShortcut>& out) {
  // Submenus are walked recursively, and their label is added to the path, for example "File menu
  // ▸ Export Format".
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    if (wxMenu* sub = item->GetSubMenu()) {
      CollectMenuShortcuts(sub, where + wxString(L" \u25B8 ") + item->GetItemLabelText(), out);
      continue;
    }
    // GetAccel returns a new entry the caller owns, or null when the label has no accelerator; the
    // unique_ptr frees it.
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (!accel || !accel->IsOk()) continue;
    out.push_back({accel->ToString(), item->GetItemLabelText(), where, accel->GetFlags(), accel->GetKeyCode()});
  }
}

} // namespace

void DisableAllItems(wxMenu* menu) {
  // Only this menu's own items are disabled. An item that opens a submenu is disabled too, which
  // greys out the whole submenu.
  for (wxMenuItem* item : menu->GetMenuItems())
    if (!item->IsSeparator()) item->Enable(false);
}

wxMenuBar* ZTMakeMenus(bool forDocument, wxMenu*& windowMenu, std::vector<wxAcceleratorEntry>& accelerators) {
  auto* bar = new wxMenuBar;

  wxMenu* file = MakeFileMenu();
  // With no document, File offers only New, Open and Exit, Edit only Preferences, and Sound only
  // the two analysis commands. View and Transform are disabled entirely, while Window and Help
  // stay fully enabled.
  if (!forDocument) EnableOnly(file, {wxID_NEW, wxID_OPEN, wxID_EXIT});
  bar->Append(file, "&File");

  wxMenu* edit = MakeEditMenu();
  if (!forDocument) EnableOnly(edit, {wxID_PREFERENCES});
  bar->Append(edit, "&Edit");

  wxMenu* sound = MakeSoundMenu();
  if (!forDocument) EnableOnly(sound, {kCmdAnalyze, kCmdAnalyzePVOC});
  bar->Append(sound, "&Sound");

  wxMenu* view = MakeViewMenu();
  if (!forDocument) DisableAllItems(view);
  bar->Append(view, "&View");

  wxMenu* transform = MakeTransformMenu();
  if (!forDocument) DisableAllItems(transform);
  bar->Append(transform, "&Transform");

  // windowMenu is an output parameter; it points into the bar and is owned by it.
  windowMenu = MakeWindowMenu(forDocument);
  bar->Append(windowMenu, "&Window");

  auto* help = new wxMenu;
  Fill(help, {{"ZOLTA &Help\tF1", wxID_HELP, Kind::Normal},
              {"&Keyboard Shortcuts", wxID_HELP_COMMANDS, Kind::Normal},
              kSep,
              {"&About ZOLTA...", wxID_ABOUT, Kind::Normal}});
  help->SetHelpString(wxID_HELP, "Open the user guide in the web browser");
  help->SetHelpString(wxID_HELP_COMMANDS, "List the keys of every command and the modifier keys");
  bar->Append(help, "&Help");

  // Appended to the caller's vector, which is not cleared first.
  AddAccelerators(forDocument, accelerators);
  // Exit is enabled in both cases.
  bar->Enable(wxID_EXIT, true);
  return bar;
}

std::vector<ZTShortcut> ListShortcuts() {
  std::vector<ZTShortcut> shortcuts;
  wxMenu* windowMenu = nullptr;
  std::vector<wxAcceleratorEntry> accelerators;
  // A full document menu bar is built only to be read; it is never attached to a frame, and the
  // unique_ptr deletes it along with its menus. The accelerators it returns are discarded.
  std::unique_ptr<wxMenuBar> bar(ZTMakeMenus(true, windowMenu, accelerators));
  for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    CollectMenuShortcuts(bar->GetMenu(i), bar->GetMenuLabelText(i) + " menu", shortcuts);
  // The accelerators a menu item already shows are listed once, there.
  for (const Accel& a : kAccelerators) {
    const wxAcceleratorEntry entry(a.flags, a.key, a.command);
    const bool shown = std::any_of(shortcuts.begin(), shortcuts.end(), [&](const ZTShortcut& s) {
      // Two entries match when both the modifiers and the key code are equal; the command and the
      // label are not compared.
      return s.flags == entry.GetFlags() && s.keyCode == entry.GetKeyCode();
    });
    // Entries no menu shows are labelled by where they apply: "Document window" for documentOnly
    // entries and "Every window" for the rest.
    if (!shown)
      shortcuts.push_back({entry.ToString(), a.what, a.documentOnly ? "Document window" : "Every window",
                           entry.GetFlags(), entry.GetKeyCode()});
  }
  return shortcuts;
}
