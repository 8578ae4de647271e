#include "analysis/HarmonicTracker.h"

#include "model/PartialSet.h"

#include <cmath>

wxString HarmonicSettingsProblem(const ZTFundamentalSettings& fundamental, const ZTHarmonicSettings& harmonic,
                                 double sampleRate) {
  const wxString problem = FundamentalSettingsProblem(fundamental, sampleRate);
  if (!problem.empty()) return problem;
  if (!std::isfinite(harmonic.toleranceCents) || !(harmonic.toleranceCents > 0.0) || harmonic.toleranceCents > 600.0)
    return "The harmonic tolerance must be above 0 and at most 600 cents.";
  return wxString();
}

ZTHarmonicTracker::ZTHarmonicTracker(const ZTHarmonicSettings& settings, const ZTFundamentalTrack& fundamental,
                                     ZT_ParSet& set)
    : settings_(settings), fundamental_(fundamental), set_(set) {}

ZTHarmonicTracker::~ZTHarmonicTracker() = default;

void ZTHarmonicTracker::ProcessFrame(int, double, std::vector<MagPeak>& peaks) {
  if (!settings_.keepInharmonic) peaks.clear();
}

void ZTHarmonicTracker::Finish() {}
void ZTHarmonicTracker::EndStretch() {}
