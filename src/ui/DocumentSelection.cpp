// ZTDocument: the selection commands (all, none, inverse, partials below an
// amplitude or a duration, complete partials, harmonics, by rule), the guard
// before working on very many selected partials, and Print Average
// Frequencies.
// The work is the core's (editing/SelectionCommands.h); selection changes
// make no undo step and leave the modified mark alone.

#include "editing/SelectionCommands.h"
#include "editing/SelectionRules.h"
#include "ui/AmountTexts.h"
#include "ui/Document.h"
#include "ui/Modifiers.h"
#include "ui/SelectByRuleDialog.h"

namespace {

// The threshold commands: the mode comes from the modifier keys held as the
// command runs, the dialog's texts from the mode. Cancel or text that is
// not a number leaves the selection alone; the view is redrawn either way.
template <typename Select>
void RunThresholdCommand(ZTDocument& doc, const wxString& title, const wxString& prompt, const char* units,
                         ZTAmountTexts::Id text, int mode, Select select) {
  ZT_ParSet* set = doc.Partials();
  if (!set || set->count == 0) return;
  double amount = 0.0;
  ZTEditResult result;
  if (ZTAmountTexts::Ask(title, prompt, units, ZTAmountTexts::Get(text), amount))
    result = select(*set, amount, mode);
  doc.ApplyEdit(result);
}

} // namespace

void ZTDocument::OnSelectAll(wxCommandEvent&) {
  if (partials) ApplyEdit(SelectAllPartials(*partials));
}

void ZTDocument::OnSelectNone(wxCommandEvent&) {
  if (partials) ApplyEdit(SelectNoPartials(*partials));
}

void ZTDocument::OnSelectInverse(wxCommandEvent&) {
  if (partials) ApplyEdit(InvertSelection(*partials));
}

void ZTDocument::OnSelectBelowAmpThreshold(wxCommandEvent&) {
  const int mode = ZTModifiers::SelectionMode(ZTModifiers::HeldKeys());
  RunThresholdCommand(*this, AmplitudeThresholdTitle(mode), AmplitudeThresholdPrompt(mode), "dB",
                      ZTAmountTexts::kAmplitudeThreshold, mode, SelectBelowAmplitude);
}

void ZTDocument::OnSelectBelowDuration(wxCommandEvent&) {
  const int mode = ZTModifiers::SelectionMode(ZTModifiers::HeldKeys());
  RunThresholdCommand(*this, DurationThresholdTitle(mode), DurationThresholdPrompt(mode), "seconds",
                      ZTAmountTexts::kDurationThreshold, mode, SelectBelowDuration);
}

void ZTDocument::OnSelectCompletePartials(wxCommandEvent&) {
  if (partials) ApplyEdit(SelectCompletePartials(*partials));
}

void ZTDocument::OnSelectHarmonics(wxCommandEvent&) {
  if (partials) ApplyEdit(SelectHarmonics(*partials));
}

void ZTDocument::OnShowAverageFrequencies(wxCommandEvent&) {
  if (partials) ApplyEdit(PrintAverageFrequencies(*partials));
}

// The rules and mode last confirmed are offered again, also in the next
// run; Cancel changes nothing.
void ZTDocument::OnSelectByRule(wxCommandEvent&) {
  if (!partials || partials->count == 0) return;
  ZTSelectionRules rules;
  int mode = kSelectReplace;
  ZTSelectByRuleDialog::Remembered(rules, mode);
  ZTSelectByRuleDialog dialog(*partials, rules, mode);
  if (dialog.ShowModal() != wxID_OK) return;
  ZTSelectByRuleDialog::Remember(dialog.Rules(), dialog.Mode());
  ApplyEdit(SelectByRules(*partials, dialog.Rules(), dialog.Mode()));
}

int ZTDocument::WarnLargeSelection(ZT_ParSet* set, int limit, const wxString& question) {
  return ::WarnLargeSelection(set, limit, question);
}
