#pragma once
// The analysis dialog: the user picks a sound file and the analysis
// parameters (sinusoidal or phase-vocoder mode); the dialog shows the
// file's description and the window, FFT and hop sizes that follow.
//
// The numeric fields keep their confirmed values for the life of the
// process (class statics), so the dialog reopens as it was last confirmed.

#include "model/PropertyMap.h"
#include "ui/ModalDialog.h"

#include <sndfile.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>

class ZTAnalyzeDialog : public ZTModalDialog {
public:
  // path: a sound file to open at once, or empty.
  ZTAnalyzeDialog(const wxString& path, bool phaseVocoder);
  ~ZTAnalyzeDialog() override = default;

  // Fills params with every key of the parameter map.
  void GetAnalysisParams(ZTPropertyMap& params) const;
  // False while no file is chosen, else the fields' validation; a start
  // time after the end time is refused with the analysis's own message.
  bool Validate() override;
  // Opens path as the dialog's sound file; shows an error and keeps the
  // previous file when it is not a readable sound file.
  bool DoOpenFile(const wxString& path);

  const wxString& SoundPath() const { return path_; }
  bool PhaseVocoderMode() const { return phaseVocoder_; }

  // Controls, for tests.
  wxTextCtrl* SizeField() const { return sizeField_; }
  wxTextCtrl* HopField() const { return hopField_; }
  wxTextCtrl* StartField() const { return startField_; }
  wxTextCtrl* EndField() const { return endField_; }
  wxChoice* ChannelChoice() const { return channels_; }
  wxStaticText* SizesLabel() const { return sizesLabel_; }
  wxStaticText* KeyLabel() const { return keyLabel_; }
  wxButton* AnalyzeButton() const { return analyze_; }
  wxString DurationText() const { return durationValue_->GetLabel(); }

  // The harmonic mode's controls (sinusoidal mode only).
  wxCheckBox* HarmonicCheck() const { return harmonicCheck_; }
  wxTextCtrl* FundamentalMinField() const { return fminField_; }
  wxTextCtrl* FundamentalMaxField() const { return fmaxField_; }
  wxTextCtrl* ToleranceField() const { return toleranceField_; }
  wxCheckBox* KeepInharmonicCheck() const { return keepInharmonicCheck_; }

  static wxString ampMinStr, ampThreshStr, minFreqStr, pvocWindowStr, hopSizeStr;
  static bool timeReassign;
  // The harmonic mode: on or off, the fundamental range (Hz), the
  // tolerance (cents) and whether peaks off the harmonics stay as ordinary
  // partials.
  static wxString harmonicFminStr, harmonicFmaxStr, harmonicToleranceStr;
  static bool harmonicMode, keepInharmonic;

private:
  void OnOpen(wxCommandEvent& event);
  void OnSetResolution(wxCommandEvent& event);
  void OnInitDialog(wxInitDialogEvent& event);
  void OnHarmonicMode(wxCommandEvent& event);
  void UpdateWindowSize();
  bool CheckTimes();
  // The harmonic fields read as the run will read them; refused with the
  // run's own sentence while the harmonic mode is on.
  bool CheckHarmonicSettings();
  void EnableHarmonicFields(bool on);

  bool phaseVocoder_;
  wxString path_;
  double sampleRate_ = 44100.0;
  double duration_ = 0.0;
  int channelCount_ = 0;
  sf_count_t fileFrames_ = 0;
  wxString startStr_ = "0.0";
  wxString endStr_ = "0.0";

  wxStaticText* pathValue_ = nullptr;
  wxStaticText* formatValue_ = nullptr;
  wxStaticText* rateValue_ = nullptr;
  wxStaticText* channelsValue_ = nullptr;
  wxStaticText* durationValue_ = nullptr;
  wxTextCtrl* sizeField_ = nullptr;
  wxTextCtrl* hopField_ = nullptr;
  wxTextCtrl* startField_ = nullptr;
  wxTextCtrl* endField_ = nullptr;
  wxStaticText* keyLabel_ = nullptr;
  wxStaticText* sizesLabel_ = nullptr;
  wxChoice* channels_ = nullptr;
  wxButton* analyze_ = nullptr;
  wxCheckBox* harmonicCheck_ = nullptr;
  wxTextCtrl* fminField_ = nullptr;
  wxTextCtrl* fmaxField_ = nullptr;
  wxTextCtrl* toleranceField_ = nullptr;
  wxCheckBox* keepInharmonicCheck_ = nullptr;
  wxDECLARE_EVENT_TABLE();
};
