/*
 * Builds a dialog with one row per rule kind from RuleKinds(): a tick, minimum and maximum fields,
 * and a units label, plus a selection-mode choice and a preview line. Every tick, keystroke or
 * mode change calls UpdatePreview, which parses the fields through ReadRules and either counts the
 * partials of set_ that meet them or shows the reason in red. TransferDataFromWindow runs the same
 * ReadRules and copies the result into rules_ only when it succeeds. Remembered and Remember read
 * and write the last rules and mode as preference strings, independently of any dialog instance.
 */
#include "ui/SelectByRuleDialog.h"

#include "editing/SelectionCommands.h"
#include "host/Preferences.h"
#include "model/PartialSet.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <cmath>
#include <limits>

namespace {

// The choice's item index is used as the mode (SetSelection(mode), Mode returns GetSelection), so
// these labels must stay in the order of the mode values from kSelectReplace to kSelectIntersect.
const char* const kModeLabels[] = {"Replace the selection", "Add to the selection",
                                   "Remove from the selection", "Keep only what is also selected"};

// One end of a range from its field: empty leaves it open (*value
// untouched), else a number; false with the reason.
bool ReadEnd(const wxTextCtrl* field, const char* key, const char* which, double* value, wxString& problem) {
  // Surrounding spaces are dropped, so " 20 " reads as 20 and a field of spaces alone counts as
  // empty.
  const wxString text = field->GetValue().Strip(wxString::both);
  if (text.empty()) return true;
  // ToCDouble parses with the C locale, so the decimal separator is always '.'; isfinite also
  // rejects text that parses to infinity or NaN.
  if (!text.ToCDouble(value) || !std::isfinite(*value)) {
    problem = wxString::Format("The %s rule's %s \"%s\" is not a number.", key, which, text);
    return false;
  }
  return true;
}

} // namespace

ZTSelectByRuleDialog::ZTSelectByRuleDialog(const ZT_ParSet& set, const ZTSelectionRules& rules, int mode)
    : set_(set), rules_(rules) {
  // Set before Create so that validation and data transfer reach the controls inside the child
  // panel, not just the dialog's direct children.
  SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
  Create(nullptr, wxID_ANY, "Select By Rule", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(panel, wxID_ANY, "Select the partials meeting every ticked rule:"), 0,
              wxLEFT | wxRIGHT | wxTOP, 16);

  // Five columns per row: tick, minimum, "through"/"up to", maximum, units.
  auto* grid = new wxFlexGridSizer(5, 6, 4);
  for (const ZTRuleKindInfo& info : RuleKinds()) {
    const int k = static_cast<int>(info.kind);
    tick_[k] = new wxCheckBox(panel, wxID_ANY, wxString::FromUTF8(info.label));
    tick_[k]->SetValue(rules.On(info.kind));
    // The range as its text, split at "..": each end empty when open.
    const wxString range = wxString::FromUTF8(FormatRuleRange(rules.Range(info.kind)).c_str());
    // For "20..500", dots is 2, so Left(2) gives "20" and Mid(4) gives "500"; for "..500", dots is
    // 0 and the minimum field starts empty.
    const int dots = range.Find("..");
    min_[k] =
        new wxTextCtrl(panel, wxID_ANY, range.Left(dots), wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT);
    max_[k] =
        new wxTextCtrl(panel, wxID_ANY, range.Mid(dots + 2), wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT);
    grid->Add(tick_[k], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(min_[k], 0, wxALIGN_CENTER_VERTICAL);
    // "through" where the maximum is included, "up to" where it is not.
    grid->Add(new wxStaticText(panel, wxID_ANY, info.wholeInclusive ? "through" : "up to"), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(max_[k], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(info.units)), 0, wxALIGN_CENTER_VERTICAL);
  }
  column->Add(grid, 0, wxALL, 16);
  column->Add(
      new wxStaticText(panel, wxID_ANY,
                       "An empty field leaves its end open; the maximum is not included,\n"
                       "except a harmonic number's (whole numbers, \"through\" includes it)."),
      0, wxLEFT | wxRIGHT, 16);

  auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
  modeRow->Add(new wxStaticText(panel, wxID_ANY, "Selection: "), 0, wxALIGN_CENTER_VERTICAL);
  mode_ = new wxChoice(panel, wxID_ANY);
  for (const char* label : kModeLabels) mode_->Append(label);
  // A mode outside kSelectReplace..kSelectIntersect falls back to replacing the selection.
  mode_->SetSelection(mode >= kSelectReplace && mode <= kSelectIntersect ? mode : kSelectReplace);
  modeRow->Add(mode_, 0, wxALIGN_CENTER_VERTICAL);
  column->Add(modeRow, 0, wxLEFT | wxRIGHT | wxTOP, 16);

  preview_ = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(420, -1),
                              wxST_NO_AUTORESIZE);
  column->Add(preview_, 0, wxLEFT | wxRIGHT | wxTOP, 16);

  FinishPanelLayout(panel, column);

  Bind(wxEVT_CHECKBOX, &ZTSelectByRuleDialog::OnChange, this);
  Bind(wxEVT_TEXT, &ZTSelectByRuleDialog::OnChange, this);
  Bind(wxEVT_CHOICE, &ZTSelectByRuleDialog::OnChange, this);
  // Fills the preview line before the first change so it reflects the rules passed in.
  UpdatePreview();
}

bool ZTSelectByRuleDialog::ReadRules(ZTSelectionRules& rules, wxString& problem) const {
  // Starts from rules_, so an unticked row whose fields do not parse keeps the range it came with.
  ZTSelectionRules read = rules_;
  for (const ZTRuleKindInfo& info : RuleKinds()) {
    const int k = static_cast<int>(info.kind);
    read.on[k] = tick_[k]->GetValue();
    // ReadEnd leaves an empty end untouched, so the default values of ZTRuleRange are what an open
    // end reads as.
    ZTRuleRange range;
    // The && stops at the first bad end, leaving that end's reason in problem.
    const bool ends = ReadEnd(min_[k], info.key, "minimum", &range.min, problem) &&
                      ReadEnd(max_[k], info.key, "maximum", &range.max, problem);
    // A bad field matters only on a ticked row; on an unticked one the reason is cleared next and
    // the row keeps its old range.
    if (read.on[k] && !ends) return false;
    problem.clear();
    if (ends) read.range[k] = range;
    if (!read.on[k]) continue;
    // Only ticked ranges are checked; an empty string from CheckRuleRange means the range is
    // acceptable.
    const std::string why = CheckRuleRange(info.kind, range);
    if (!why.empty()) {
      problem = wxString::FromUTF8(why.c_str());
      return false;
    }
  }
  if (!read.Any()) {
    problem = "Tick at least one rule to select by.";
    return false;
  }
  // rules is written only on success, so a caller's value is untouched when false is returned.
  rules = read;
  return true;
}

void ZTSelectByRuleDialog::UpdatePreview() {
  ZTSelectionRules rules;
  wxString problem;
  if (!ReadRules(rules, problem)) {
    preview_->SetForegroundColour(*wxRED);
    preview_->SetLabel(problem);
    return;
  }
  // wxNullColour returns the label to its default colour after an error shown in red.
  preview_->SetForegroundColour(wxNullColour);
  const int n = CountPartialsMeetingRules(set_, rules);
  // "1 partial matches" for exactly one; otherwise, e.g. n = 0, "0 partials match".
  preview_->SetLabel(n == 1 ? wxString("1 partial matches") : wxString::Format("%d partials match", n));
}

bool ZTSelectByRuleDialog::TransferDataFromWindow() {
  wxString problem;
  ZTSelectionRules rules;
  if (!ReadRules(rules, problem)) {
    // Shows the reason on the preview line; returning false keeps the dialog open.
    UpdatePreview();
    return false;
  }
  rules_ = rules;
  return wxDialog::TransferDataFromWindow();
}

void ZTSelectByRuleDialog::OnChange(wxCommandEvent& event) {
  UpdatePreview();
  // Skip lets the change event continue to any other handlers after the recount.
  event.Skip();
}

void ZTSelectByRuleDialog::Remembered(ZTSelectionRules& rules, int& mode) {
  wxString text;
  long stored = kSelectReplace;
  ReadPref("edit_select_rules", &text);
  ReadPref("edit_select_rules_mode", &stored);
  std::string error;
  ZTSelectionRules read;
  // A hand-edited store that does not parse is forgotten.
  if (!text.empty() && ParseSelectionRules(text.utf8_string(), read, error)) rules = read;
  // A stored mode outside the valid range falls back to replacing the selection.
  mode = stored >= kSelectReplace && stored <= kSelectIntersect ? static_cast<int>(stored) : kSelectReplace;
}

void ZTSelectByRuleDialog::Remember(const ZTSelectionRules& rules, int mode) {
  wxConfigBase* config = wxConfigBase::Get();
  // With no configuration object nothing is stored.
  if (!config) return;
  config->Write("edit_select_rules", wxString::FromUTF8(FormatSelectionRules(rules).c_str()));
  config->Write("edit_select_rules_mode", static_cast<long>(mode));
}
