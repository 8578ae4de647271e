/*
 * Builds the two modal dialogs of the harmonic commands and keeps their last confirmed values in
 * static strings and a flag, which the validators load into the controls when a dialog opens and
 * write back when it is confirmed. Each Validate parses the live field text, refuses bad input
 * through Refuse, which moves the focus to the field at fault, and only then lets the base class
 * run the validators. Results are read after the dialog closes: Number and Settings from the
 * remembered strings, Mode and FromSound from the controls themselves.
 */
#include "ui/HarmonicDialogs.h"

#include "analysis/FundamentalTracker.h"
#include "editing/SelectionCommands.h"
#include "host/HostServices.h"
#include "model/Partial.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include <cstdlib>

// Static, so the value outlives each dialog and the next one opens with it; "1" means the
// fundamental is offered the first time.
wxString ZTSelectHarmonicDialog::numberStr = "1";
// The starting texts come from a default ZTDistillSettings printed with %g, which drops trailing
// zeros, so a default of 80.0 would show as "80".
wxString ZTDistillDialog::fminStr = wxString::Format("%g", ZTDistillSettings().fminHz);
wxString ZTDistillDialog::fmaxStr = wxString::Format("%g", ZTDistillSettings().fmaxHz);
wxString ZTDistillDialog::toleranceStr = wxString::Format("%g", ZTDistillSettings().toleranceCents);
// Starts true, so tracking in the sound is preselected the first time a document that has a sound
// opens the dialog.
bool ZTDistillDialog::fromSoundChosen = true;

namespace {

// strtod stops at the first character it cannot read and gives 0 when nothing could be read, so
// "abc" becomes 0 and "12x" becomes 12; the range checks then catch such values.
double ToNumber(const wxString& text) { return std::strtod(text.utf8_str().data(), nullptr); }

// Shows why a field's value is refused and gives that field the keyboard,
// its text selected for typing over.
bool Refuse(const wxString& problem, wxTextCtrl* field) {
  // Returning false lets each Validate end with `return Refuse(...)`.
  ShowErrorDialog(problem, " ");
  field->SetFocus();
  field->SetSelection(-1, -1);
  return false;
}

} // namespace

long ParseHarmonicNumber(const wxString& text) {
  long k = -1;
  wxString trimmed = text;
  trimmed.Trim(true).Trim(false);
  // Trimming allows " 7 " to parse as 7. An empty string, text that is not a whole number such as
  // "3.5", and any negative number all give -1. The upper bound is left to the caller.
  if (trimmed.empty() || !trimmed.ToLong(&k) || k < 0) return -1;
  return k;
}

wxBEGIN_EVENT_TABLE(ZTSelectHarmonicDialog, ZTModalDialog)
  EVT_INIT_DIALOG(ZTSelectHarmonicDialog::OnInitDialog)
wxEND_EVENT_TABLE()

ZTSelectHarmonicDialog::ZTSelectHarmonicDialog(int mode) {
  // The variant and extra style are set before the two-step Create, so they are in effect from the
  // moment the window exists.
  SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
  Create(nullptr, wxID_ANY, "Select Harmonic Number");

  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Select the partials of harmonic number:"), 0,
           wxALIGN_CENTER_VERTICAL);
  // The digits filter keeps a minus sign or a point from being typed. The field starts empty and
  // is filled from numberStr when the dialog initialises.
  number_ = new ZTDialogTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, -1), wxTE_RIGHT,
                                 wxTextValidator(wxFILTER_DIGITS, &numberStr));
  row->Add(number_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  column->Add(row, 0, wxLEFT | wxRIGHT | wxTOP, 16);
  column->Add(new wxStaticText(this, wxID_ANY, "1 is the fundamental, 2 the octave above; 0 the partials on no "
                                               "harmonic."),
              0, wxLEFT | wxRIGHT | wxTOP, 16);
  const wxString modes[] = {"Replace the selection", "Add to the selection", "Remove from the selection",
                            "Intersect with the selection"};
  modes_ = new wxRadioBox(this, wxID_ANY, "Selection", wxDefaultPosition, wxDefaultSize, 4, modes, 1,
                          wxRA_SPECIFY_COLS);
  // The mode is used directly as the radio index, so the four labels must stay in ZTSelectMode
  // order. Any value outside replace..intersect, such as 9, falls back to Replace.
  modes_->SetSelection(mode >= kSelectReplace && mode <= kSelectIntersect ? mode : kSelectReplace);
  column->Add(modes_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);
  column->Add(MakeOkCancelButtons(this, "Select"), 0, wxALIGN_RIGHT | wxALL, 16);
  SetSizerAndFit(column);
  InstallDefaultAccelerators();
}

void ZTSelectHarmonicDialog::OnInitDialog(wxInitDialogEvent&) {
  // Because this handler takes the init event, the toolkit's default transfer does not run, so the
  // call is made here to fill the field from numberStr.
  TransferDataToWindow();
  number_->SetFocus();
  number_->SetSelection(-1, -1);
}

bool ZTSelectHarmonicDialog::Validate() {
  // The live text is checked, not numberStr, because the validator writes numberStr back only
  // after this check passes. An empty field parses as -1 and is refused.
  const long k = ParseHarmonicNumber(number_->GetValue());
  if (k < 0 || k > kMaxHarmonicNumber)
    return Refuse(wxString::Format("The harmonic number must be a whole number from 0 to %d.", kMaxHarmonicNumber),
                  number_);
  return ZTModalDialog::Validate();
}

// Reads the remembered string, so it is meaningful only after OK. An unparsable string would give
// -1.
int ZTSelectHarmonicDialog::Number() const { return static_cast<int>(ParseHarmonicNumber(numberStr)); }

int ZTSelectHarmonicDialog::Mode() const { return modes_->GetSelection(); }

wxBEGIN_EVENT_TABLE(ZTDistillDialog, ZTModalDialog)
  EVT_INIT_DIALOG(ZTDistillDialog::OnInitDialog)
wxEND_EVENT_TABLE()

ZTDistillDialog::ZTDistillDialog(const wxString& soundName, double sampleRate)
    : sampleRate_(sampleRate), haveSound_(!soundName.empty()) {
  SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
  Create(nullptr, wxID_ANY, "Distill Harmonics");

  // The numeric filter still allows characters such as '-', '.' and 'e', so the text may not be a
  // valid number; ToNumber and Validate deal with that.
  auto field = [&](wxString* value) {
    return new ZTDialogTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, -1), wxTE_RIGHT,
                                wxTextValidator(wxFILTER_NUMERIC, value));
  };
  auto text = [&](const wxString& label) { return new wxStaticText(this, wxID_ANY, label); };

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(text("Join the fragments on each harmonic of the fundamental into one partial\n"
                   "per harmonic and voiced stretch."),
              0, wxLEFT | wxRIGHT | wxTOP, 16);

  // Three columns per row (label, field, unit), with 6 pixels between rows and 4 between columns.
  auto* grid = new wxFlexGridSizer(3, 6, 4);
  grid->Add(text("Lowest Fundamental:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  fmin_ = field(&fminStr);
  grid->Add(fmin_);
  grid->Add(text("Hz"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(text("Highest Fundamental:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  fmax_ = field(&fmaxStr);
  grid->Add(fmax_);
  grid->Add(text("Hz"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(text("Harmonic Tolerance:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  tolerance_ = field(&toleranceStr);
  grid->Add(tolerance_);
  grid->Add(text("cents"), 0, wxALIGN_CENTER_VERTICAL);
  column->Add(grid, 0, wxLEFT | wxRIGHT | wxTOP, 16);

  auto* source = new wxStaticBoxSizer(wxVERTICAL, this, "Fundamental");
  // wxRB_GROUP starts the group that fromSound_ joins, so the two buttons exclude each other. This
  // button has no validator; OnInitDialog sets its state as the opposite of the other.
  fromPartials_ = new wxRadioButton(this, wxID_ANY, "Estimated from the partials", wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
  source->Add(fromPartials_, 0, wxALL, 4);
  const wxString soundLabel =
      haveSound_ ? "Tracked in the source sound \"" + soundName + "\"" : wxString("Tracked in the source sound (none)");
  // The button is bound to the remembered choice only when it can be
  // taken: a document without a sound leaves the choice as it was.
  fromSound_ = haveSound_ ? new wxRadioButton(this, wxID_ANY, soundLabel, wxDefaultPosition, wxDefaultSize, 0,
                                              wxGenericValidator(&fromSoundChosen))
                          : new wxRadioButton(this, wxID_ANY, soundLabel);
  // Without a sound the button is shown but disabled.
  fromSound_->Enable(haveSound_);
  source->Add(fromSound_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 4);
  column->Add(source, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);

  column->Add(MakeOkCancelButtons(this, "Distill"), 0, wxALIGN_RIGHT | wxALL, 16);
  SetSizerAndFit(column);
  InstallDefaultAccelerators();
}

void ZTDistillDialog::OnInitDialog(wxInitDialogEvent&) {
  TransferDataToWindow();
  // Both buttons are set explicitly. If the last choice was the sound but this document has none,
  // the partials button is selected while fromSoundChosen stays true for the next document that
  // does have a sound.
  const bool sound = haveSound_ && fromSoundChosen;
  fromSound_->SetValue(sound);
  fromPartials_->SetValue(!sound);
  fmin_->SetFocus();
  fmin_->SetSelection(-1, -1);
}

// Reads the fields as they are now, before any transfer, which is what Validate needs.
ZTDistillSettings ZTDistillDialog::FieldSettings() const {
  ZTDistillSettings s;
  s.fminHz = ToNumber(fmin_->GetValue());
  s.fmaxHz = ToNumber(fmax_->GetValue());
  s.toleranceCents = ToNumber(tolerance_->GetValue());
  return s;
}

bool ZTDistillDialog::Validate() {
  const ZTDistillSettings s = FieldSettings();
  wxString problem = DistillSettingsProblem(s);
  if (problem.empty() && haveSound_ && fromSound_->GetValue()) {
    // Tracking the sound has bounds of its own (the lowest fundamental it
    // measures, a quarter of the sample rate).
    ZTFundamentalSettings tracking;
    tracking.fminHz = s.fminHz;
    tracking.fmaxHz = s.fmaxHz;
    // The tracking check runs only when the range and tolerance passed and the sound is chosen, so
    // a fault in the range is always reported in the edit's own wording first.
    problem = FundamentalSettingsProblem(tracking, sampleRate_);
  }
  if (!problem.empty()) {
    // The tolerance field gets the focus only when the range looks sane and the message mentions
    // "tolerance" (a case-sensitive match). For example, with 50 and 500 Hz and a tolerance of -1
    // the focus goes to the tolerance field; with 500 and 50 Hz it goes to the lowest-fundamental
    // field.
    const bool toleranceOnly = s.fminHz > 0.0 && s.fmaxHz > s.fminHz && problem.Contains("tolerance");
    return Refuse(problem, toleranceOnly ? tolerance_ : fmin_);
  }
  return ZTModalDialog::Validate();
}

// Static, so callers read the confirmed values without a dialog; any text that is not a number
// reads as 0.
ZTDistillSettings ZTDistillDialog::Settings() {
  ZTDistillSettings s;
  s.fminHz = ToNumber(fminStr);
  s.fmaxHz = ToNumber(fmaxStr);
  s.toleranceCents = ToNumber(toleranceStr);
  return s;
}

// Reads the button itself, not fromSoundChosen, and is always false for a document without a
// sound.
bool ZTDistillDialog::FromSound() const { return haveSound_ && fromSound_->GetValue(); }
