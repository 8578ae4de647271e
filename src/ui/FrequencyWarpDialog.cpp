/*
 * Builds the dialog with each field filled from one record kept for the whole process. On OK,
 * TransferDataFromWindow calls ReadWarp, which reads only the fields of the chosen target, plus
 * strength and move mode, into a ZTFrequencyWarp, reading the Scala file on the spot. The core's
 * CheckFrequencyWarp then gets the last word. A refusal at any step shows its reason in red and
 * keeps the dialog open. An accepted warp is stored for Warp() and its field texts are copied back
 * into the record. OnChooseScala fills the path field and selects the Scala choice.
 */
#include "ui/FrequencyWarpDialog.h"

#include "editing/ScalaTuning.h"
#include "ui/FileDialog.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>

#include <cmath>

namespace {

// How far the fields of a choice sit in from its button, pixels.
constexpr int kIndent = 36;

// The texts of the fields as last confirmed, for the whole run.
struct Remembered {
  // Remember writes these codes and the constructor reads them; any value other than 0 or 2
  // selects equal temperament.
  int target = 1; // 0 curve, 1 equal temperament, 2 Scala file
  wxString curve = wxString::FromUTF8("100 → 100\n1000 → 1200");
  wxString divisions = "12";
  wxString a4 = "440";
  wxString scalaPath;
  wxString scalaReference = "261.6256";
  wxString strength = "100";
  bool mean = false;
};
// A function-local static, so one record is made on first use and shared by every dialog opened
// later in the run.
Remembered& Last() {
  static Remembered last;
  return last;
}

// A field as a finite number; false with the reason, naming what.
bool ReadNumber(const wxTextCtrl* field, const wxString& what, double& value, wxString& problem) {
  // ToCDouble parses in the C locale, so a dot is the decimal mark whatever the user's locale.
  // Surrounding spaces are ignored, so " 440 " reads as 440. A text that parses to infinity or NaN
  // is refused like one that does not parse.
  const wxString text = field->GetValue().Strip(wxString::both);
  if (!text.ToCDouble(&value) || !std::isfinite(value)) {
    problem = wxString::Format("The %s \"%s\" is not a number.", what, text);
    return false;
  }
  return true;
}

// The curve's lines, one FROM TO pair each; blank lines are skipped.
bool ReadCurve(const wxString& text, std::vector<ZTWarpPoint>& points, wxString& problem) {
  // On failure, points may hold the pairs of earlier lines; ReadWarp discards them because it
  // copies out only a fully read warp.
  points.clear();
  wxStringTokenizer lines(text, "\n");
  // Counts every line, blank ones too, so the number in the message matches the line the user
  // sees.
  int number = 0;
  while (lines.HasMoreTokens()) {
    ++number;
    wxString line = lines.GetNextToken();
    // The trimmed text is kept before the separators are replaced, so the message quotes what the
    // user typed.
    const wxString original = line.Strip(wxString::both);
    // Every accepted separator becomes a space: "100:110" gives "100 110" and "100 → 110" gives
    // "100   110". The tokenizer's STRTOK mode then merges the runs of spaces.
    line.Replace(wxString::FromUTF8("→"), " ");
    line.Replace("->", " ");
    line.Replace(":", " ");
    line.Replace("\t", " ");
    wxStringTokenizer words(line, " ", wxTOKEN_STRTOK);
    // A line holding only separators or spaces gives no word and is skipped like a blank one.
    if (!words.HasMoreTokens()) continue;
    std::vector<double> values;
    while (words.HasMoreTokens()) {
      double v = 0.0;
      // A word that does not parse is kept as NaN, so the check below refuses it: "100 abc" gives
      // {100, NaN} and fails, and "100 110 120" fails on the count.
      if (!words.GetNextToken().ToCDouble(&v))
        values.push_back(NAN);
      else
        values.push_back(v);
    }
    if (values.size() != 2 || std::isnan(values[0]) || std::isnan(values[1])) {
      problem =
          wxString::Format("Curve line %d, \"%s\", is not a pair of frequencies FROM TO.", number, original);
      return false;
    }
    points.push_back({values[0], values[1]});
  }
  return true;
}

} // namespace

// Created with no parent window.
ZTFrequencyWarpDialog::ZTFrequencyWarpDialog() {
  Create(nullptr, wxID_ANY, "Frequency Warp", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
  const Remembered& last = Last();
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(panel, wxID_ANY, "Move the selected frequencies (or all of them):"), 0,
              wxLEFT | wxRIGHT | wxTOP, 16);

  curve_ = new wxRadioButton(
      panel, wxID_ANY,
      wxString::FromUTF8("Through a curve, one pair of frequencies (Hz) per line, FROM → TO:"),
      wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  column->Add(curve_, 0, wxLEFT | wxRIGHT | wxTOP, 16);
  curveText_ =
      new wxTextCtrl(panel, wxID_ANY, last.curve, wxDefaultPosition, wxSize(360, 90), wxTE_MULTILINE);
  column->AddSpacer(6);
  column->Add(curveText_, 0, wxLEFT, kIndent);
  column->AddSpacer(4);
  column->Add(
      new wxStaticText(panel, wxID_ANY,
                       "Between points on a log-frequency scale; beyond the ends by the end point's ratio."),
      0, wxLEFT | wxRIGHT, kIndent);

  equal_ = new wxRadioButton(panel, wxID_ANY, "To the nearest pitch of equal temperament:");
  column->Add(equal_, 0, wxLEFT | wxRIGHT | wxTOP, 16);
  auto* equalRow = new wxBoxSizer(wxHORIZONTAL);
  divisions_ = new wxTextCtrl(panel, wxID_ANY, last.divisions, wxDefaultPosition, wxSize(60, -1), wxTE_RIGHT);
  a4_ = new wxTextCtrl(panel, wxID_ANY, last.a4, wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT);
  equalRow->Add(divisions_, 0, wxALIGN_CENTER_VERTICAL);
  equalRow->Add(new wxStaticText(panel, wxID_ANY, " steps per octave, A4 = "), 0, wxALIGN_CENTER_VERTICAL);
  equalRow->Add(a4_, 0, wxALIGN_CENTER_VERTICAL);
  equalRow->Add(new wxStaticText(panel, wxID_ANY, " Hz"), 0, wxALIGN_CENTER_VERTICAL);
  column->AddSpacer(6);
  column->Add(equalRow, 0, wxLEFT, kIndent);

  scala_ = new wxRadioButton(panel, wxID_ANY, "To the nearest pitch of a Scala scale (.scl):");
  column->Add(scala_, 0, wxLEFT | wxRIGHT | wxTOP, 16);
  auto* scalaRow = new wxBoxSizer(wxHORIZONTAL);
  scalaPath_ = new wxTextCtrl(panel, wxID_ANY, last.scalaPath, wxDefaultPosition, wxSize(260, -1));
  auto* choose = new wxButton(panel, wxID_ANY, "Choose...");
  scalaRow->Add(scalaPath_, 1, wxALIGN_CENTER_VERTICAL);
  scalaRow->Add(choose, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 6);
  scalaRow->AddSpacer(10);
  column->AddSpacer(6);
  column->Add(scalaRow, 0, wxEXPAND | wxLEFT, kIndent);
  auto* referenceRow = new wxBoxSizer(wxHORIZONTAL);
  scalaReference_ =
      new wxTextCtrl(panel, wxID_ANY, last.scalaReference, wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT);
  referenceRow->Add(new wxStaticText(panel, wxID_ANY, "its 1/1 = "), 0, wxALIGN_CENTER_VERTICAL);
  referenceRow->Add(scalaReference_, 0, wxALIGN_CENTER_VERTICAL);
  referenceRow->Add(new wxStaticText(panel, wxID_ANY, " Hz"), 0, wxALIGN_CENTER_VERTICAL);
  column->AddSpacer(6);
  column->Add(referenceRow, 0, wxLEFT, kIndent);
  (last.target == 0 ? curve_ : last.target == 2 ? scala_ : equal_)->SetValue(true);

  auto* strengthRow = new wxBoxSizer(wxHORIZONTAL);
  strength_ = new wxTextCtrl(panel, wxID_ANY, last.strength, wxDefaultPosition, wxSize(60, -1), wxTE_RIGHT);
  strengthRow->Add(new wxStaticText(panel, wxID_ANY, "Strength: "), 0, wxALIGN_CENTER_VERTICAL);
  strengthRow->Add(strength_, 0, wxALIGN_CENTER_VERTICAL);
  strengthRow->Add(new wxStaticText(panel, wxID_ANY, " % of the way"), 0, wxALIGN_CENTER_VERTICAL);
  column->Add(strengthRow, 0, wxLEFT | wxRIGHT | wxTOP, 16);
  // wxRB_GROUP starts a second group, so this pair is independent of the three target choices
  // above.
  each_ = new wxRadioButton(panel, wxID_ANY, "Move each breakpoint", wxDefaultPosition, wxDefaultSize,
                            wxRB_GROUP);
  mean_ = new wxRadioButton(panel, wxID_ANY, "Move each partial by its mean frequency (keeps its shape)");
  (last.mean ? mean_ : each_)->SetValue(true);
  column->Add(each_, 0, wxLEFT | wxRIGHT | wxTOP, 16);
  column->AddSpacer(4);
  column->Add(mean_, 0, wxLEFT | wxRIGHT, 16);

  // Two lines of fixed room are kept for a reason, and the control does not resize itself when its
  // label changes.
  problem_ = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(420, 36),
                              wxST_NO_AUTORESIZE);
  problem_->SetForegroundColour(*wxRED);
  column->Add(problem_, 0, wxLEFT | wxRIGHT | wxTOP, 16);

  FinishPanelLayout(panel, column);
  choose->Bind(wxEVT_BUTTON, &ZTFrequencyWarpDialog::OnChooseScala, this);
}

// Everything is read into a local warp, so warp is untouched on any refusal. Strength is read
// first, so its error is the one reported when several fields are wrong.
bool ZTFrequencyWarpDialog::ReadWarp(ZTFrequencyWarp& warp, wxString& problem) const {
  ZTFrequencyWarp read;
  if (!ReadNumber(strength_, "strength", read.strengthPercent, problem)) return false;
  read.move = mean_->GetValue() ? ZTWarpMove::PartialMean : ZTWarpMove::EachBreakpoint;
  // Equal temperament and Scala both set toTuning; only the curve clears it.
  read.toTuning = !curve_->GetValue();
  if (curve_->GetValue()) {
    if (!ReadCurve(curveText_->GetValue(), read.curve, problem)) return false;
  } else if (equal_->GetValue()) {
    double divisions = 0.0, a4 = 0.0;
    if (!ReadNumber(divisions_, "number of steps per octave", divisions, problem) ||
        !ReadNumber(a4_, "pitch of A4", a4, problem))
      return false;
    // "12.5" fails the floor test and "0" fails the range; "12" passes and is converted exactly.
    if (divisions < 1.0 || divisions > 1200.0 || divisions != std::floor(divisions)) {
      problem = "The steps per octave must be a whole number from 1 to 1200.";
      return false;
    }
    read.tuning = EqualTemperament(static_cast<int>(divisions), a4);
  } else {
    const wxString path = scalaPath_->GetValue().Strip(wxString::both);
    if (path.empty()) {
      problem = "Choose the Scala file (.scl) to tune to.";
      return false;
    }
    std::string error;
    // The file fills read.tuning. The reference field is read afterwards, so its value, not
    // anything from the file, ends up in referenceHz.
    if (!ReadScalaTuning(path.utf8_string(), read.tuning, error)) {
      problem = wxString::FromUTF8(error.c_str());
      return false;
    }
    if (!ReadNumber(scalaReference_, "frequency of the 1/1", read.tuning.referenceHz, problem)) return false;
  }
  // A non-empty string from the core means the warp is refused, and its text is shown as the
  // reason.
  const std::string why = CheckFrequencyWarp(read);
  if (!why.empty()) {
    problem = wxString::FromUTF8(why.c_str());
    return false;
  }
  warp = read;
  return true;
}

// Returning false keeps the dialog open; only an accepted warp reaches warp_ and the remembered
// texts.
bool ZTFrequencyWarpDialog::TransferDataFromWindow() {
  wxString problem;
  ZTFrequencyWarp warp;
  if (!ReadWarp(warp, problem)) {
    problemText_ = problem;
    problem_->SetLabel(problem);
    // Wraps at the control's 420-pixel width; Layout then places the wrapped label.
    problem_->Wrap(420);
    Layout();
    return false;
  }
  problemText_.clear();
  problem_->SetLabel(wxEmptyString);
  warp_ = warp;
  // Only confirmed settings are remembered, so refused texts are not offered again next time.
  Remember();
  return wxDialog::TransferDataFromWindow();
}

void ZTFrequencyWarpDialog::Remember() const {
  Remembered& last = Last();
  last.target = curve_->GetValue() ? 0 : equal_->GetValue() ? 1 : 2;
  last.curve = curveText_->GetValue();
  last.divisions = divisions_->GetValue();
  last.a4 = a4_->GetValue();
  last.scalaPath = scalaPath_->GetValue();
  last.scalaReference = scalaReference_->GetValue();
  last.strength = strength_->GetValue();
  last.mean = mean_->GetValue();
}

// The file dialog starts from the path already typed. Cancelling it changes nothing; picking a
// file also selects the Scala choice, so the path is used on OK.
void ZTFrequencyWarpDialog::OnChooseScala(wxCommandEvent&) {
  ZTFileDialog dialog(this, "Choose a Scala scale", wxEmptyString, scalaPath_->GetValue(),
                      "Scala scales (*.scl)|*.scl;*.SCL|All files|*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return;
  scalaPath_->SetValue(dialog.GetPath());
  scala_->SetValue(true);
}
