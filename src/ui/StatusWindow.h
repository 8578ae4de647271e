#pragma once
// The floating cursor window: time, frequency, key number and note under
// the mouse in the graph view, and the harmonic number of the partial
// under it. At most one exists (ZTWindowState::StatusWindow()).

#include <wx/minifram.h>
#include <wx/stattext.h>

class ZTStatusWindow : public wxMiniFrame {
public:
  ZTStatusWindow();
  ~ZTStatusWindow() override;

  // time in seconds, frequency in Hz (negative values shown as 0).
  void SetCursorLoc(float time, float frequency);
  void ClearCursorLoc();
  // The harmonic number of the partial under the mouse: kNoPartial when
  // there is none ("-"), 0 when it follows no harmonic ("none").
  static constexpr int kNoPartial = -1;
  void SetCursorHarmonic(int harmonic);

  wxString TimeText() const { return time_->GetLabel(); }
  wxString FrequencyText() const { return frequency_->GetLabel(); }
  wxString KeyText() const { return key_->GetLabel(); }
  wxString NoteText() const { return note_->GetLabel(); }
  wxString HarmonicText() const { return harmonic_->GetLabel(); }

private:
  wxStaticText* time_;
  wxStaticText* frequency_;
  wxStaticText* key_;
  wxStaticText* note_;
  wxStaticText* harmonic_;
};
