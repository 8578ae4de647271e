#pragma once
// The floating tool palette: one picture button per tool, the current one
// highlighted. At most one exists (ZTWindowState::ToolWindow()).

#include <wx/bmpbuttn.h>
#include <wx/minifram.h>

// A picture button that never takes the keyboard focus from the view.
class ZTNoFocusBitmapButton : public wxBitmapButton {
public:
  using wxBitmapButton::wxBitmapButton;
  bool AcceptsFocus() const override { return false; }
};

class ZTToolWindow : public wxMiniFrame {
public:
  explicit ZTToolWindow(wxWindow* parent);
  ~ZTToolWindow() override;

  void DoToolSelected(int id);
  void DoEnableTool(int id, bool enable);
  bool AcceptsFocus() const override { return false; }
  bool ProcessEvent(wxEvent& event) override { return wxMiniFrame::ProcessEvent(event); }

private:
  void OnToolSelected(wxCommandEvent& event);
  void OnActivate(wxActivateEvent& event);
  wxDECLARE_EVENT_TABLE();
};
