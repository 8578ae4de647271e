/*
 * Shows a single, non-modal frame with two report lists: command-table shortcuts from
 * ListShortcuts followed by the keys the document window handles in code, then the modifier keys
 * from ZTModifiers::kModifierKeys. ShowWindow creates the frame on first call and afterwards just
 * shows and raises it. sInstance is cleared both when the window is closed and when it is
 * destroyed, so the next ShowWindow builds a fresh window. The Close button, the Close menu
 * command and Escape all go through OnCloseCommand to Close, and from there to OnCloseWindow.
 */
#include "ui/ShortcutsWindow.h"

#include "ui/Menus.h"
#include "ui/Modifiers.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// The one open window, or null; set only by ShowWindow and cleared on close or destruction.
ZTShortcutsWindow* ZTShortcutsWindow::sInstance = nullptr;

namespace {

// The keys the document window reads in its key handler rather than
// through the command table (OnKeyDown, HandlePlaybackKey and
// HandleNudgeKey of ZTDocument); keep this list with them.
struct CodeKey {
  const char* keys;
  const char* what;
};
// Appended after the command-table keys, each with "Document window" in the Where column.
const CodeKey kDocumentKeys[] = {
    {"Space", "Play from the playback marker, or stop"},
    {"Shift+Space", "Play the selected partials, or stop"},
    {"Alt+; / Alt+'", "Move the selection 4 pixels earlier / later (Shift: 20)"},
    {"Alt+- / Alt+=", "Lower / raise the selection's amplitude by 1.5 dB (Shift: 6 dB)"},
    {"Ctrl+Alt+- / Ctrl+Alt+=", "Move the selection 2 pixels down / up in frequency (Shift: 10)"},
    {"Esc", "Stop computing the spectrogram"},
};

// A single-selection report list with ruled rows and columns, one column per title in the order
// given; name becomes the control's window name.
wxListCtrl* MakeList(wxWindow* parent, const wxString& name, std::initializer_list<const char*> columns) {
  auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN,
                              wxDefaultValidator, name);
  for (const char* title : columns) list->AppendColumn(title);
  return list;
}

// Expects at least one cell: the first becomes the new row's item text at the end of the list, and
// the rest fill columns 1, 2 and so on.
void AddRow(wxListCtrl* list, std::initializer_list<wxString> cells) {
  const long row = list->InsertItem(list->GetItemCount(), *cells.begin());
  int column = 0;
  for (const wxString& cell : cells) {
    if (column > 0) list->SetItem(row, column, cell);
    ++column;
  }
}

// Each column gets the larger of its header width and its content width, e.g. a header needing 90
// px over cells needing 60 px stays at 90, so neither titles nor entries are cut off.
void FitColumns(wxListCtrl* list) {
  for (int c = 0; c < list->GetColumnCount(); ++c) {
    list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
    const int header = list->GetColumnWidth(c);
    list->SetColumnWidth(c, wxLIST_AUTOSIZE);
    if (list->GetColumnWidth(c) < header) list->SetColumnWidth(c, header);
  }
}

} // namespace

// The Close menu id and the Close button share one handler; closing the frame by any route goes to
// OnCloseWindow.
wxBEGIN_EVENT_TABLE(ZTShortcutsWindow, wxFrame)
  EVT_MENU(wxID_CLOSE, ZTShortcutsWindow::OnCloseCommand)
  EVT_BUTTON(wxID_CLOSE, ZTShortcutsWindow::OnCloseCommand)
  EVT_CLOSE(ZTShortcutsWindow::OnCloseWindow)
wxEND_EVENT_TABLE()

ZTShortcutsWindow* ZTShortcutsWindow::ShowWindow() {
  // Created only on the first call or after the previous window closed; later calls bring the same
  // window forward.
  if (!sInstance) sInstance = new ZTShortcutsWindow;
  sInstance->Show(true);
  sInstance->Raise();
  return sInstance;
}

ZTShortcutsWindow::ZTShortcutsWindow()
    : wxFrame(nullptr, wxID_ANY, "Keyboard Shortcuts", wxDefaultPosition, wxSize(720, 640),
              wxDEFAULT_FRAME_STYLE) {
  auto* panel = new wxPanel(this);
  auto* column = new wxBoxSizer(wxVERTICAL);

  column->Add(new wxStaticText(panel, wxID_ANY, "Keys (Ctrl, Alt and Shift as on the keyboard):"), 0,
              wxLEFT | wxRIGHT | wxTOP, 10);
  keys_ = MakeList(panel, "shortcuts", {"Keys", "Command", "Where"});
  for (const ZTShortcut& shortcut : ListShortcuts())
    AddRow(keys_, {shortcut.keys, shortcut.command, shortcut.where});
  for (const CodeKey& key : kDocumentKeys)
    AddRow(keys_, {wxString::FromUTF8(key.keys), wxString::FromUTF8(key.what), "Document window"});
  FitColumns(keys_);
  column->Add(keys_, 1, wxEXPAND | wxALL, 10);

  column->Add(
      new wxStaticText(panel, wxID_ANY,
                       "Modifier keys of the commands and mouse tools, held while choosing a command or "
                       "dragging:"),
      0, wxLEFT | wxRIGHT, 10);
  modifiers_ = MakeList(panel, "modifiers", {"Modifier", "Keys held", "What it does"});
  for (const ZTModifiers::ModifierKeys& m : ZTModifiers::kModifierKeys)
    AddRow(modifiers_, {wxString::FromUTF8(m.name), wxString::FromUTF8(m.keys), wxString::FromUTF8(m.use)});
  FitColumns(modifiers_);
  // The key list takes all spare height (proportion 1), while this one has proportion 0, so a
  // minimum height keeps its rows visible.
  modifiers_->SetMinSize(wxSize(-1, 130));
  column->Add(modifiers_, 0, wxEXPAND | wxALL, 10);

  column->Add(new wxButton(panel, wxID_CLOSE, "Close"), 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 10);
  panel->SetSizer(column);

  // Escape is sent as the wxID_CLOSE command, which the event table routes to OnCloseCommand.
  wxAcceleratorEntry escape(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CLOSE);
  SetAcceleratorTable(wxAcceleratorTable(1, &escape));
}

ZTShortcutsWindow::~ZTShortcutsWindow() {
  // Compares against this so that a window destroyed late does not clear a newer instance made by
  // ShowWindow in the meantime.
  if (sInstance == this) sInstance = nullptr;
}

// Close(true) cannot be vetoed and raises the close event handled by OnCloseWindow.
void ZTShortcutsWindow::OnCloseCommand(wxCommandEvent&) { Close(true); }

// The window goes at once from the show command's view: the toolkit
// deletes it only later.
void ZTShortcutsWindow::OnCloseWindow(wxCloseEvent&) {
  if (sInstance == this) sInstance = nullptr;
  // Destroy defers the deletion; the destructor then runs later with its own guard on sInstance.
  Destroy();
}
