#include "ui/StatusWindow.h"

#include "app/WindowUtils.h"
#include "app/ZTApp.h"
#include "ui/ViewMath.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

ZTStatusWindow::ZTStatusWindow()
    : wxMiniFrame(nullptr, wxID_ANY, "Cursor", wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW, "frame") {
  SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  auto* grid = new wxFlexGridSizer(4, 6, 0);
  auto label = [&](const char* text) {
    auto* t = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    grid->Add(t, 0, wxALIGN_RIGHT);
  };
  auto value = [&](int blanks) {
    auto* t = new wxStaticText(this, wxID_ANY, wxString(' ', blanks), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE);
    grid->Add(t);
    return t;
  };
  label("Time: ");
  time_ = value(20);
  label("Frequency: ");
  frequency_ = value(23);
  label("Keynumber: ");
  key_ = value(18);
  label("Note: ");
  note_ = value(10);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxALL, 8);
  SetSizerAndFit(column);
  int left = 0, bottom = 0;
  GetWindowPositionBounds(&left, nullptr, nullptr, &bottom);
  Move(left + 20, bottom - GetSize().y - 20);
  Show(true);
}

ZTStatusWindow::~ZTStatusWindow() {
  if (ZTApp::sStatusWindow == this) ZTApp::sStatusWindow = nullptr;
}

void ZTStatusWindow::SetCursorLoc(float time, float frequency) {
  time = std::max(0.0f, time);
  if (frequency < 0.0f) frequency = 0.0f;
  wxString key, note;
  PitchLabels(frequency, key, note);
  time_->SetLabel(wxString::Format("%.3f sec.", time));
  frequency_->SetLabel(wxString::Format("%.3f Hz", frequency));
  key_->SetLabel(key);
  note_->SetLabel(note);
}

void ZTStatusWindow::ClearCursorLoc() {
  time_->SetLabel("-");
  frequency_->SetLabel("-");
  key_->SetLabel("-");
  note_->SetLabel("-");
}
