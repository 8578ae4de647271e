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
  // Each value reserves the width of its widest text (the blanks of a
  // proportional font would not).
  auto value = [&](int blanks, const char* widest) {
    auto* t = new wxStaticText(this, wxID_ANY, wxString(' ', blanks), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE);
    t->SetMinSize(wxSize(GetTextExtent(widest).x + 12, -1));
    grid->Add(t);
    return t;
  };
  label("Time: ");
  time_ = value(20, "99999.999 sec.");
  label("Frequency: ");
  frequency_ = value(23, "99999.999 Hz");
  label("Keynumber: ");
  key_ = value(18, "-999.999");
  label("Note: ");
  note_ = value(10, "C#10");
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxALL, 8);
  SetSizerAndFit(column);
  int left = 0, bottom = 0;
  GetWindowPositionBounds(&left, nullptr, nullptr, &bottom);
  Move(left + 20, bottom - GetSize().y - 20);
  Show(true);
  // The desktop may map a mini frame at its default size: size it again.
  SetClientSize(GetSizer()->GetMinSize());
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
