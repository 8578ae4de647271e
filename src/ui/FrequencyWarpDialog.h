#pragma once
// The Frequency Warp dialog: map the selected frequencies (or all) either
// through a curve, typed as one "FROM TO" pair of frequencies per line
// ("100 110", "100 -> 110", "100 → 110" or "100:110"), or to a scale:
// equal temperament (steps per octave, the pitch of A4) or a Scala file
// (.scl, with the frequency of its 1/1). A strength from 0 to 100 % and
// whether each breakpoint moves on its own or each partial by its mean
// apply to both.
//
// OK reads everything, and a Scala file is read there too: a field that is
// not a number, a curve line that is not a pair, a file that cannot be read
// or is not a Scala tuning (the line and the reason), or a warp the core
// refuses keeps the dialog open with the reason shown in it; nothing is
// changed. The settings last confirmed are offered again for the rest of
// the run.

#include "editing/FrequencyWarp.h"
#include "ui/ModalDialog.h"

#include <wx/radiobut.h>
#include <wx/stattext.h>

class ZTFrequencyWarpDialog : public ZTModalDialog {
public:
  ZTFrequencyWarpDialog();

  // The warp read by OK.
  const ZTFrequencyWarp& Warp() const { return warp_; }
  // What the fields say: true with the warp (a Scala file read), false
  // with the reason.
  bool ReadWarp(ZTFrequencyWarp& warp, wxString& problem) const;
  bool TransferDataFromWindow() override;

  wxRadioButton* CurveChoice() const { return curve_; }
  wxRadioButton* EqualChoice() const { return equal_; }
  wxRadioButton* ScalaChoice() const { return scala_; }
  wxTextCtrl* CurveField() const { return curveText_; }
  wxTextCtrl* DivisionsField() const { return divisions_; }
  wxTextCtrl* A4Field() const { return a4_; }
  wxTextCtrl* ScalaPathField() const { return scalaPath_; }
  wxTextCtrl* ScalaReferenceField() const { return scalaReference_; }
  wxTextCtrl* StrengthField() const { return strength_; }
  wxRadioButton* EachChoice() const { return each_; }
  wxRadioButton* MeanChoice() const { return mean_; }
  // The reason OK was last refused (shown wrapped in the dialog).
  const wxString& ProblemText() const { return problemText_; }

private:
  void OnChooseScala(wxCommandEvent& event);
  void Remember() const;

  ZTFrequencyWarp warp_;
  wxRadioButton* curve_ = nullptr;
  wxRadioButton* equal_ = nullptr;
  wxRadioButton* scala_ = nullptr;
  wxTextCtrl* curveText_ = nullptr;
  wxTextCtrl* divisions_ = nullptr;
  wxTextCtrl* a4_ = nullptr;
  wxTextCtrl* scalaPath_ = nullptr;
  wxTextCtrl* scalaReference_ = nullptr;
  wxTextCtrl* strength_ = nullptr;
  wxRadioButton* each_ = nullptr;
  wxRadioButton* mean_ = nullptr;
  wxStaticText* problem_ = nullptr;
  wxString problemText_;
};
