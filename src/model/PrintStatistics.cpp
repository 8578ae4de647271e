/*
 * Turns a partial set into report numbers and logs them. GatherStatistics walks the partials once
 * for counts, durations and harmonic numbers, then a second time for the largest noise value.
 * PrintStatistics logs the info entries and then those numbers, between two rules of 30 '='
 * characters. Neither function takes the set lock or changes the set.
 */
#include "model/PrintStatistics.h"

#include <wx/log.h>

#include <algorithm>

ZTPartialStatistics GatherStatistics(const ZT_ParSet& set) {
  ZTPartialStatistics s;
  s.partials = set.count;
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par* partial = set.Partial(i);
    s.points += partial->count;
    // The first partial seeds the minimum, so an empty set reports 0 for both the shortest and the
    // longest partial.
    s.shortestPoints = i == 0 ? partial->count : std::min(s.shortestPoints, partial->count);
    s.longestPoints = std::max(s.longestPoints, partial->count);
    // Duration is the first value of the last breakpoint minus that of the first breakpoint; a
    // partial with no breakpoints counts as 0 s, so it lands under half a second.
    const float duration =
        partial->count > 0 ? partial->Elem(partial->count - 1)[0] - partial->Elem(0)[0] : 0.0f;
    if (duration < 0.5f)
      ++s.underHalfSecond;
    else if (duration < 1.0f)
      ++s.halfToOneSecond;
    else
      ++s.overOneSecond;
    const int k = partial->harmonic;
    if (k > 0 && k <= kMaxHarmonicNumber) {
      // The vector grows to k + 1 entries only as higher numbers appear; numbers of 0 or below, or
      // above kMaxHarmonicNumber, are not counted at all.
      if (static_cast<size_t>(k) >= s.perHarmonic.size()) s.perHarmonic.resize(static_cast<size_t>(k) + 1, 0);
      ++s.perHarmonic[static_cast<size_t>(k)];
      ++s.harmonicPartials;
    }
  }
  s.elementsPerPoint = set.count > 0 ? set.Partial(0)->dataTypeCount : 0;
  // Example: 100 partials holding 10000 breakpoints of 5 values each give ((100*23 + 10000*5)*4 +
  // 68) / 1048576 = 209268 / 1048576, about 0.20.
  s.storageMB =
      ((static_cast<double>(set.count) * 23 + static_cast<double>(s.points) * s.elementsPerPoint) * 4 + 68) /
      1048576.0;
  s.hasNoise = s.elementsPerPoint > 4;
  if (s.hasNoise) {
    for (int i = 0; i < set.count; ++i) {
      const ZT_Par* partial = set.Partial(i);
      // hasNoise depends on the first partial alone; later partials with fewer than 5 values are
      // skipped here, and maxNoise, starting at 0, never reports less than 0.
      if (partial->dataTypeCount < 5) continue;
      for (int j = 0; j < partial->count; ++j) s.maxNoise = std::max(s.maxNoise, partial->Elem(j)[4]);
    }
  }
  s.startTime = set.startTime;
  s.endTime = set.endTime;
  return s;
}

void PrintStatistics(const ZT_ParSet& set, const ZTPropertyMap* info) {
  const wxString rule(wxT('='), 30);
  wxLogMessage("%s", rule);
  if (info && !info->empty()) {
    wxLogMessage("SDIF 1NVT information:");
    for (const auto& entry : *info) wxLogMessage("1NVT  %s  %s", entry.first, entry.second.MakeString());
  }
  const ZTPartialStatistics s = GatherStatistics(set);
  wxLogMessage("Total partials: %d    Total points %d", s.partials, static_cast<int>(s.points));
  wxLogMessage("Elements per point %d", s.elementsPerPoint);
  wxLogMessage("Required storage %f MB", s.storageMB);
  wxLogMessage("Minimum length partial: %d pts.", s.shortestPoints);
  wxLogMessage("Maximum length partial: %d pts.", s.longestPoints);
  wxLogMessage("%d partials less than %f seconds", s.underHalfSecond, 0.5);
  wxLogMessage("%d partials between %f and %f seconds", s.halfToOneSecond, 0.5, 1.0);
  wxLogMessage("%d partials greater then %f seconds", s.overOneSecond, 1.0);
  if (s.hasNoise) wxLogMessage("Maximum noise value is %f", s.maxNoise);
  if (s.harmonicPartials > 0) {
    wxLogMessage("%d harmonic partials, %d others", s.harmonicPartials, s.partials - s.harmonicPartials);
    for (size_t k = 1; k < s.perHarmonic.size(); ++k)
      if (s.perHarmonic[k] > 0) wxLogMessage("Harmonic %d: %d partials", static_cast<int>(k), s.perHarmonic[k]);
  }
  wxLogMessage("%s", rule);
}
