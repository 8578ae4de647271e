#include "ui/StatusWindow.h"

#include "render/ViewMath.h"
#include "ui/WindowState.h"
#include "ui/WindowUtils.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

constexpr long kCursorStyle = wxCAPTION | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW;

struct CursorTexts {
  wxStaticText *time, *frequency, *key, *note, *harmonic;
};

// Puts the labels and value texts into frame; returns the client size they
// need.
wxSize BuildCursorContents(wxWindow* frame, CursorTexts* texts) {
  frame->SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  frame->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  auto* grid = new wxFlexGridSizer(4, 6, 0);
  // Every text is sized from the frame's font: the toolkit measures a
  // text in its small variant only once the window is on screen, too late
  // for a frame that keeps its first size.
  auto label = [&](const char* text) {
    auto* t = new wxStaticText(frame, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    t->SetMinSize(frame->GetTextExtent(text));
    grid->Add(t, 0, wxALIGN_RIGHT);
  };
  // Each value reserves the width of its widest text (the blanks of a
  // proportional font would not).
  auto value = [&](int blanks, const char* widest) {
    auto* t = new wxStaticText(frame, wxID_ANY, wxString(' ', blanks), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE);
    const wxSize extent = frame->GetTextExtent(widest);
    t->SetMinSize(wxSize(extent.x + 12, extent.y));
    grid->Add(t);
    return t;
  };
  CursorTexts made{};
  label("Time: ");
  made.time = value(20, "99999.999 sec.");
  label("Frequency: ");
  made.frequency = value(23, "99999.999 Hz");
  label("Keynumber: ");
  made.key = value(18, "-999.999");
  label("Note: ");
  made.note = value(10, "C#10");
  label("Harmonic: ");
  made.harmonic = value(10, "9999");
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxALL, 8);
  frame->SetSizer(column);
  if (texts) *texts = made;
  return column->GetMinSize();
}

} // namespace

ZTStatusWindow::ZTStatusWindow()
    : wxMiniFrame(nullptr, wxID_ANY, "Cursor", wxDefaultPosition,
                  FittedMiniFrameSize(kCursorStyle,
                                      [](wxWindow* frame) { return BuildCursorContents(frame, nullptr); }),
                  kCursorStyle, "frame") {
  CursorTexts texts{};
  BuildCursorContents(this, &texts);
  time_ = texts.time;
  frequency_ = texts.frequency;
  key_ = texts.key;
  note_ = texts.note;
  harmonic_ = texts.harmonic;
  Layout();
  int left = 0, bottom = 0;
  GetWindowPositionBounds(&left, nullptr, nullptr, &bottom);
  MoveOnScreen(this, left + 20, bottom - GetSize().y - 20);
  Show(true);
}

ZTStatusWindow::~ZTStatusWindow() {
  if (ZTWindowState::StatusWindow() == this) ZTWindowState::SetStatusWindow(nullptr);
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
  harmonic_->SetLabel("-");
}

void ZTStatusWindow::SetCursorHarmonic(int harmonic) {
  const wxString text = harmonic < 0    ? wxString("-")
                        : harmonic == 0 ? wxString("none")
                                        : wxString::Format("%d", harmonic);
  if (harmonic_->GetLabel() != text) harmonic_->SetLabel(text);
}
