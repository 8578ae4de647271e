#pragma once
// The transport window: four sliders that change realtime playback while it
// runs (speed, pitch, volume, noise). Each writes one control field of the
// process-wide synthesis model, which the audio thread reads at its next
// buffer. The values live in the model: the window shows what the model
// holds when it is made and follows the model after every command (the
// speed menu changes the model only). At most one exists
// (ZTWindowState::TransportWindow()).

#include <wx/minifram.h>
#include <wx/slider.h>
#include <wx/stattext.h>

class ZTTransportWindow : public wxMiniFrame {
public:
  ZTTransportWindow();
  ~ZTTransportWindow() override;

  // Shows a time scale (1/speed) on the speed slider and its text; writes
  // nothing to the model.
  void SpeedSet(float timeScale);

  // Shows the model's speed, pitch, volume and noise where they differ from
  // what the window shows; nothing without a model.
  void FollowModel();

  // One slider with its range and value text, in the order speed, pitch,
  // volume, noise (also the sliders' ids).
  enum Group { kSpeed = 0, kPitch = 1, kVolume = 2, kNoise = 3, kGroupCount = 4 };
  wxSlider* Slider(Group group) const { return groups_[group].slider; }
  wxString ValueText(Group group) const { return groups_[group].text->GetLabel(); }

private:
  struct ControlGroup {
    int range = 0;
    wxStaticText* text = nullptr;
    wxSlider* slider = nullptr;
  };

  // Puts the labels, sliders and value texts into frame; the client size
  // they need. groups (when not null) receives the controls.
  static wxSize BuildContents(wxWindow* frame, ControlGroup* groups);

  void OnScrollSpeed(wxScrollEvent& event);
  void OnScrollPitch(wxScrollEvent& event);
  void OnScrollAmp(wxScrollEvent& event);
  void OnScrollNoise(wxScrollEvent& event);
  // -24 .. +24 in steps of 0.5 for the pitch, volume and noise sliders.
  double SignedValue(Group group, int position) const;
  // The model's field behind a group (time scale, pitch ratio, linear
  // gains); NaN without a model, so that a value moved before the model
  // existed gives way to the model's.
  static float ModelValue(Group group);
  // Shows a pitch ratio or a linear gain on its slider (nearest step,
  // held to the slider's ends) and as semitones or dB in its text.
  void ShowRatio(Group group, float ratio);

  ControlGroup groups_[kGroupCount];
  // The model value each group shows; NaN when it shows none.
  float shown_[kGroupCount];
  wxDECLARE_EVENT_TABLE();
};
