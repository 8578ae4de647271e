#include "editing/HarmonicEdits.h"

#include "editing/SelectionCommands.h"
#include "model/PartialSet.h"

#include <cmath>

wxString DistillSettingsProblem(const ZTDistillSettings& s) {
  if (!std::isfinite(s.fminHz) || !std::isfinite(s.fmaxHz) || !(s.fminHz > 0.0) || !(s.fmaxHz > s.fminHz))
    return "The fundamental range must be two frequencies above 0 Hz, the lowest first.";
  if (!std::isfinite(s.toleranceCents) || !(s.toleranceCents > 0.0) || s.toleranceCents > 600.0)
    return "The tolerance must be above 0 and at most 600 cents.";
  return wxString();
}

ZTFundamentalTrack EstimatePartialsFundamental(const ZT_ParSet&, double, double, double) {
  return ZTFundamentalTrack();
}

ZTEditResult DistillHarmonics(ZT_ParSet&, const ZTDistillSettings& settings) {
  const wxString problem = DistillSettingsProblem(settings);
  if (!problem.empty()) return ZTEditResult::Refuse(problem);
  return {};
}

ZTEditResult SelectHarmonicNumber(ZT_ParSet& set, int k, int mode) {
  if (k < 0 || k > kMaxHarmonicNumber)
    return ZTEditResult::Refuse(
        wxString::Format("The harmonic number must be a whole number from 0 to %d.", kMaxHarmonicNumber));
  if (mode < kSelectReplace || mode > kSelectIntersect) return ZTEditResult::Refuse("Unknown selection mode.");
  if (set.count == 0) return {};
  ZTEditResult r;
  r.done = true;
  return r;
}
