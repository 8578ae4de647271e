#pragma once
// Edits by harmonic: distilling the fragments of a plain analysis into one
// partial per harmonic, selecting the partials of one harmonic number, and
// the fundamental estimated from the partials themselves (for a set whose
// sound is not at hand).
//
// Main thread only. Long loops report progress through SetReadProgress.

#include "editing/EditResult.h"
#include "model/FundamentalTrack.h"

class ZT_ParSet;

struct ZTDistillSettings {
  double fminHz = 50.0;   // fundamental range, when it is estimated
  double fmaxHz = 1000.0; // from the partials
  double toleranceCents = 50.0;
  // The fundamental to follow; null: estimated from the partials
  // (EstimatePartialsFundamental with the range above).
  const ZTFundamentalTrack* fundamental = nullptr;
};

// The range and tolerance are usable: finite, 0 < fmin < fmax, tolerance in
// (0, 600] cents. The reason they are not (a sentence), or empty.
wxString DistillSettingsProblem(const ZTDistillSettings& settings);

// The fundamental of the set's partials over time, one frame per hop
// seconds over the set's span: in each frame the partials sounding there
// vote for the fundamental whose harmonics explain most of their
// amplitude (harmonic sieve over candidates from fmin to fmax, preferring
// the highest candidate that explains nearly as much as the best, against
// sub-octave errors); frames where no candidate explains enough are
// unvoiced. Confidence: the share of the frame's amplitude explained.
ZTFundamentalTrack EstimatePartialsFundamental(const ZT_ParSet& set, double fminHz, double fmaxHz,
                                               double hopSeconds = 0.01);

// Distill Harmonics: the breakpoints lying within the tolerance of harmonic
// h of the fundamental (h = round(frequency / f0)) in voiced frames become,
// per voiced stretch and harmonic, one new partial with harmonic number h
// (where fragments overlap in time, the louder breakpoint is kept). The
// partials whose breakpoints were all taken leave the set; breakpoints not
// taken stay where they were (partials cut into pieces where taken
// breakpoints were removed, each piece a partial of its own). The set's
// whole content is replaced in one undo step (DoRecordDataSelection and
// the partial records of the manager). The new partials end up selected.
// Refuses unusable settings (error, nothing changed); done false when no
// breakpoint lies on a harmonic (nothing changed). Works on every partial,
// whatever the selection. Needs three values per breakpoint at least.
ZTEditResult DistillHarmonics(ZT_ParSet& set, const ZTDistillSettings& settings);

// Select Harmonic Number: the partials with harmonic number k (Partial.h;
// 0: the partials that follow no harmonic) as whole partials, combined
// with the selection by mode (ZTSelectMode, as SelectBelowAmplitude:
// replace, add, remove, intersect at partial level). Refuses k outside
// 0..kMaxHarmonicNumber or a bad mode. Needs partials.
ZTEditResult SelectHarmonicNumber(ZT_ParSet& set, int k, int mode);
