#pragma once
// The dialogs of the harmonic commands: Edit > Select Harmonic Number...
// (a harmonic number and a selection mode) and Edit > Distill Harmonics...
// (the fundamental's range, the tolerance and where the fundamental comes
// from). Each remembers what was last confirmed for the run of the program,
// shared by every document window, and refuses values the edit would
// refuse, with the edit's own sentence, before it closes.

#include "editing/HarmonicEdits.h"
#include "ui/ModalDialog.h"

#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/string.h>

class ZTSelectHarmonicDialog : public ZTModalDialog {
public:
  // mode: the selection mode offered (ZTSelectMode), as the keys held when
  // the command ran choose it.
  explicit ZTSelectHarmonicDialog(int mode);
  ~ZTSelectHarmonicDialog() override = default;

  // False, with the reason shown, unless the number is a whole number from
  // 0 to kMaxHarmonicNumber.
  bool Validate() override;
  // The confirmed number and mode (after OK).
  int Number() const;
  int Mode() const;

  wxTextCtrl* NumberField() const { return number_; }
  wxRadioBox* ModeBox() const { return modes_; }

  // The number last confirmed, as typed.
  static wxString numberStr;

private:
  void OnInitDialog(wxInitDialogEvent& event);

  wxTextCtrl* number_ = nullptr;
  wxRadioBox* modes_ = nullptr;
  wxDECLARE_EVENT_TABLE();
};

class ZTDistillDialog : public ZTModalDialog {
public:
  // soundName: the document's source sound (shown by its file name), empty
  // when it has none, and then only the estimate from the partials is
  // offered. sampleRate: the rate of that sound, which bounds the range.
  ZTDistillDialog(const wxString& soundName, double sampleRate);
  ~ZTDistillDialog() override = default;

  // False, with the reason shown, for a range or tolerance the edit (or
  // the tracking of the sound) refuses.
  bool Validate() override;
  // The range and tolerance last confirmed; no fundamental set.
  static ZTDistillSettings Settings();
  // The fundamental is to be tracked in the source sound.
  bool FromSound() const;

  wxTextCtrl* MinField() const { return fmin_; }
  wxTextCtrl* MaxField() const { return fmax_; }
  wxTextCtrl* ToleranceField() const { return tolerance_; }
  wxRadioButton* FromPartialsButton() const { return fromPartials_; }
  wxRadioButton* FromSoundButton() const { return fromSound_; }

  static wxString fminStr, fmaxStr, toleranceStr;
  static bool fromSoundChosen; // the source sound when the document has one

private:
  void OnInitDialog(wxInitDialogEvent& event);
  // The range and tolerance as the fields read now.
  ZTDistillSettings FieldSettings() const;

  double sampleRate_;
  bool haveSound_;
  wxTextCtrl* fmin_ = nullptr;
  wxTextCtrl* fmax_ = nullptr;
  wxTextCtrl* tolerance_ = nullptr;
  wxRadioButton* fromPartials_ = nullptr;
  wxRadioButton* fromSound_ = nullptr;
  wxDECLARE_EVENT_TABLE();
};

// The harmonic number texts a user types: a whole number, else -1.
long ParseHarmonicNumber(const wxString& text);
