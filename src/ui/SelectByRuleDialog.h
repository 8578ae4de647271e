#pragma once
// The Select By Rule dialog: one row per rule (a tick, the range's minimum
// and maximum, its units), the selection mode, and a line that counts the
// partials the ticked rules select as they are typed ("412 partials
// match") or says what is wrong with them. OK is refused, with the reason
// on that line, while no rule is ticked or a ticked range is not a range
// (a field that is not a number, both ends empty, the minimum not below
// the maximum; for the harmonic number, whose maximum is included, an end
// that is not whole or a minimum above the maximum). An empty field leaves
// that end of the range open.
//
// The rules and the mode last confirmed are remembered in the preferences
// ("edit_select_rules", "edit_select_rules_mode") and offered again.

#include "editing/SelectionRules.h"
#include "ui/ModalDialog.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include <array>

class ZT_ParSet;

class ZTSelectByRuleDialog : public ZTModalDialog {
public:
  // set: whose partials the preview counts (not changed here).
  ZTSelectByRuleDialog(const ZT_ParSet& set, const ZTSelectionRules& rules, int mode);

  // What the fields say: true with the rules, false with the reason.
  bool ReadRules(ZTSelectionRules& rules, wxString& problem) const;
  const ZTSelectionRules& Rules() const { return rules_; }
  int Mode() const { return mode_->GetSelection(); }

  // Refuses bad rules (the reason shown on the preview line).
  bool TransferDataFromWindow() override;
  // Counts again, or shows the reason the rules cannot select.
  void UpdatePreview();

  wxCheckBox* Tick(ZTRuleKind kind) const { return tick_[static_cast<int>(kind)]; }
  wxTextCtrl* MinField(ZTRuleKind kind) const { return min_[static_cast<int>(kind)]; }
  wxTextCtrl* MaxField(ZTRuleKind kind) const { return max_[static_cast<int>(kind)]; }
  wxChoice* ModeChoice() const { return mode_; }
  wxString PreviewText() const { return preview_->GetLabel(); }

  // The remembered rules and mode (preferences), and storing new ones.
  static void Remembered(ZTSelectionRules& rules, int& mode);
  static void Remember(const ZTSelectionRules& rules, int mode);

private:
  void OnChange(wxCommandEvent& event);

  const ZT_ParSet& set_;
  ZTSelectionRules rules_;
  std::array<wxCheckBox*, kRuleKindCount> tick_{};
  std::array<wxTextCtrl*, kRuleKindCount> min_{};
  std::array<wxTextCtrl*, kRuleKindCount> max_{};
  wxChoice* mode_ = nullptr;
  wxStaticText* preview_ = nullptr;
};
