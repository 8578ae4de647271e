/*
 * Builds the four-slider playback control window and keeps it in step with gSynthControl in both
 * directions. Slider moves are turned into a time scale, pitch ratio or linear gain and written
 * into the model when it exists. FollowModel goes the other way and redraws only groups whose
 * model value differs from the value recorded in shown_. Every write path records what it shows,
 * so a moved slider is not pulled back. Speed has its own mapping around the middle, while the
 * other three share a linear scale of plus or minus 24.
 */
#include "ui/TransportWindow.h"

#include "synthesis/SynthControls.h"
#include "synthesis/SynthModel.h"
#include "ui/WindowState.h"
#include "ui/WindowUtils.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {
// The speed slider runs 0..64 around 32. The level sliders run 0..96 around 48, which gives 24 /
// 48 = 0.5 per step.
constexpr int kSpeedRange = 64;
constexpr int kLevelRange = 96;
// The slider ends stand for 8 times (and 1/8) the speed.
constexpr double kSpeedSpan = 7.0;
// The slider ends stand for +-24 semitones or dB.
constexpr double kLevelSpan = 24.0;
constexpr long kTransportStyle = wxCAPTION | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(ZTTransportWindow, wxMiniFrame)
  EVT_COMMAND_SCROLL(ZTTransportWindow::kSpeed, ZTTransportWindow::OnScrollSpeed)
  EVT_COMMAND_SCROLL(ZTTransportWindow::kPitch, ZTTransportWindow::OnScrollPitch)
  EVT_COMMAND_SCROLL(ZTTransportWindow::kVolume, ZTTransportWindow::OnScrollAmp)
  EVT_COMMAND_SCROLL(ZTTransportWindow::kNoise, ZTTransportWindow::OnScrollNoise)
wxEND_EVENT_TABLE()
// clang-format on

wxSize ZTTransportWindow::BuildContents(wxWindow* frame, ControlGroup* groups) {
  frame->SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  frame->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  static const char* const kLabels[kGroupCount] = {"Speed: ", "Pitch: ", "Volume: ", "Noise: "};
  static const int kRanges[kGroupCount] = {kSpeedRange, kLevelRange, kLevelRange, kLevelRange};

  // The labels' column is 48 pixels wide, or as wide as the longest label
  // in the desktop's font, which some desktops draw larger.
  int labelWidth = 48;
  for (const char* label : kLabels) labelWidth = std::max(labelWidth, frame->GetTextExtent(label).x + 2);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->AddSpacer(4);
  for (int g = 0; g < kGroupCount; ++g) {
    ControlGroup group;
    group.range = kRanges[g];
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(8);
    row->Add(new wxStaticText(frame, wxID_ANY, kLabels[g], wxDefaultPosition, wxSize(labelWidth, -1), wxALIGN_RIGHT),
             0, wxALIGN_CENTER_VERTICAL);
    // The slider's id is its group index, which the event table's kSpeed..kNoise ids rely on. Each
    // slider starts at its middle.
    group.slider = new wxSlider(frame, g, group.range / 2, 0, group.range, wxDefaultPosition, wxSize(390, -1),
                                wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    row->Add(group.slider, 0, wxLEFT | wxRIGHT, 8);
    group.text = new wxStaticText(frame, wxID_ANY, wxString(' ', 25), wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE);
    // Room for the widest text the value can take.
    group.text->SetMinSize(wxSize(frame->GetTextExtent("-24.00 semitones").x + 8, -1));
    row->Add(group.text, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    row->AddSpacer(8);
    column->Add(row);
    // With groups null, as in the size calculation passed to the base constructor, the controls
    // are only measured and not kept.
    if (groups) groups[g] = group;
  }
  column->AddSpacer(4);
  frame->SetSizer(column);
  return column->GetMinSize();
}

// A mini frame that cannot be resized keeps the size it is created with on
// this desktop, so it is created at the size of its contents.
ZTTransportWindow::ZTTransportWindow()
    : wxMiniFrame(
          nullptr, wxID_ANY, "Controls", wxDefaultPosition,
          FittedMiniFrameSize(kTransportStyle, [](wxWindow* frame) { return BuildContents(frame, nullptr); }),
          kTransportStyle, "frame") {
  BuildContents(this, groups_);
  Layout();

  int right = 0, bottom = 0;
  GetWindowPositionBounds(nullptr, nullptr, &right, &bottom);
  // Placed at the bottom of the bounds, 120 pixels in from the right edge.
  MoveOnScreen(this, right - GetSize().x - 120, bottom - GetSize().y);
  Show(true);

  // Neutral until there is a model to follow.
  SpeedSet(1.0f);
  for (Group g : {kPitch, kVolume, kNoise}) ShowRatio(g, 1.0f);
  // NaN must go in after the neutral values, because SpeedSet and ShowRatio record what they show.
  // Since NaN equals nothing, FollowModel then redraws every group from the model. Without a
  // model, the neutral values stay.
  std::fill(std::begin(shown_), std::end(shown_), std::numeric_limits<float>::quiet_NaN());
  FollowModel();
}

ZTTransportWindow::~ZTTransportWindow() {
  if (ZTWindowState::TransportWindow() == this) ZTWindowState::SetTransportWindow(nullptr);
}

void ZTTransportWindow::SpeedSet(float timeScale) {
  // s is the speed. Slower than 1 moves the slider left of the middle by (timeScale - 1) / 7 of a
  // half, and faster moves it right by (s - 1) / 7. For example, timeScale 8 gives 32 - 32 = 0,
  // and timeScale 0.5 gives speed 2 and 32 + 4.57, truncated to 36.
  const float s = 1.0f / timeScale;
  const float h = kSpeedRange / 2;
  float position = h;
  if (s < 1.0f)
    position = h - static_cast<float>((timeScale - 1.0) / kSpeedSpan) * h;
  else if (s > 1.0f)
    position = static_cast<float>((s - 1.0) / kSpeedSpan) * h + h;
  // Truncated, not clamped: a speed beyond the ends shows beyond them.
  groups_[kSpeed].slider->SetValue(static_cast<int>(position));
  groups_[kSpeed].text->SetLabel(wxString::Format("%.3fx", s));
  // Records the time scale rather than the speed, matching what ModelValue(kSpeed) returns.
  shown_[kSpeed] = timeScale;
}

float ZTTransportWindow::ModelValue(Group group) {
  if (!gSynthControl) return std::numeric_limits<float>::quiet_NaN();
  switch (group) {
  case kSpeed: return gSynthControl->timeScale;
  case kPitch: return gSynthControl->pitchRatio;
  case kVolume: return gSynthControl->ampGain;
  case kNoise: return gSynthControl->noiseGain;
  default: return std::numeric_limits<float>::quiet_NaN();
  }
}

void ZTTransportWindow::FollowModel() {
  if (!gSynthControl) return;
  for (int i = 0; i < kGroupCount; ++i) {
    const Group g = static_cast<Group>(i);
    const float value = ModelValue(g);
    // Skips groups that already show the model's value, so unchanged sliders are not reset.
    if (value == shown_[g]) continue;
    if (g == kSpeed)
      SpeedSet(value);
    else
      ShowRatio(g, value);
  }
}

void ZTTransportWindow::ShowRatio(Group group, float ratio) {
  double v = group == kPitch ? SemitonesForPitchRatio(ratio) : DecibelsForGain(ratio);
  if (std::fabs(v) < 0.005) v = 0.0; // a ratio a rounding away from 1 shows 0.00, not -0.00
  const int h = groups_[group].range / 2;
  // A ratio of 0 (silence) or one beyond the ends stops at the ends.
  const double position = std::clamp(v / kLevelSpan * h + h, 0.0, double(groups_[group].range));
  groups_[group].slider->SetValue(static_cast<int>(std::lround(position)));
  groups_[group].text->SetLabel(wxString::Format(group == kPitch ? "%.2f semitones" : "%.2f dB", v));
  // Records the ratio rather than v, so it compares directly with ModelValue.
  shown_[group] = ratio;
}

void ZTTransportWindow::OnScrollSpeed(wxScrollEvent& event) {
  const int p = event.GetPosition();
  const int h = kSpeedRange / 2;
  float speed = 1.0f;
  if (p > h)
    speed = static_cast<float>(static_cast<float>(p - h) / h * kSpeedSpan + 1.0);
  else if (p < h)
    speed = 1.0f / static_cast<float>(static_cast<float>(h - p) / h * kSpeedSpan + 1.0);
  groups_[kSpeed].text->SetLabel(wxString::Format("%.3fx", speed));
  if (gSynthControl) gSynthControl->SetTimeScale(TimeScaleForSpeed(speed));
  // Reads back what the model now holds so the next FollowModel leaves this slider alone. With no
  // model it records NaN, so the model's values take over once it exists.
  shown_[kSpeed] = ModelValue(kSpeed);
}

double ZTTransportWindow::SignedValue(Group group, int position) const {
  const int h = groups_[group].range / 2;
  // Position 60 on the 96 range gives (60 - 48) / 48 * 24 = 6.0. The two ends give -24 and +24.
  return static_cast<double>(position - h) / h * kLevelSpan;
}

void ZTTransportWindow::OnScrollPitch(wxScrollEvent& event) {
  const double v = SignedValue(kPitch, event.GetPosition());
  groups_[kPitch].text->SetLabel(wxString::Format("%.2f semitones", v));
  // Pitch, volume and noise write their model fields directly, while speed goes through
  // SetTimeScale.
  if (gSynthControl) gSynthControl->pitchRatio = PitchRatioForSemitones(v);
  shown_[kPitch] = ModelValue(kPitch);
}

void ZTTransportWindow::OnScrollAmp(wxScrollEvent& event) {
  const double v = SignedValue(kVolume, event.GetPosition());
  groups_[kVolume].text->SetLabel(wxString::Format("%.2f dB", v));
  if (gSynthControl) gSynthControl->ampGain = GainForDecibels(v);
  shown_[kVolume] = ModelValue(kVolume);
}

void ZTTransportWindow::OnScrollNoise(wxScrollEvent& event) {
  const double v = SignedValue(kNoise, event.GetPosition());
  groups_[kNoise].text->SetLabel(wxString::Format("%.2f dB", v));
  if (gSynthControl) gSynthControl->noiseGain = GainForDecibels(v);
  shown_[kNoise] = ModelValue(kNoise);
}
