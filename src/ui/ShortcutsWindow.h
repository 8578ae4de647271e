#pragma once
// Help > Keyboard Shortcuts: a window listing every key of the command
// table (ListShortcuts, ui/Menus.h), the keys the document window handles
// itself, and how the commands' four modifiers map to this keyboard
// (ui/Modifiers.h). At most one exists; it is not modal.

#include <wx/frame.h>

class wxListCtrl;

class ZTShortcutsWindow : public wxFrame {
public:
  // Shows the window, made on first use, in front; returns it.
  static ZTShortcutsWindow* ShowWindow();
  // The window, or none.
  static ZTShortcutsWindow* Instance() { return sInstance; }
  ~ZTShortcutsWindow() override;

  // The lists: keys (columns keys, command, where) and modifiers (name,
  // keys held, what it does).
  wxListCtrl* KeyList() const { return keys_; }
  wxListCtrl* ModifierList() const { return modifiers_; }

private:
  ZTShortcutsWindow();
  void OnCloseCommand(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);

  wxListCtrl* keys_ = nullptr;
  wxListCtrl* modifiers_ = nullptr;
  static ZTShortcutsWindow* sInstance;
  wxDECLARE_EVENT_TABLE();
};
