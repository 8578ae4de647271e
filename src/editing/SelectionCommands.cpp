/*
 * Selection commands over a partial set. Each command checks its arguments, refusing non-finite
 * thresholds, NaN bounds or an unknown mode. It returns an empty result when there is nothing to
 * act on or the lock is not held, and reports done otherwise. Commands that walk partials take the
 * set's lock through StParSetLock and finish with UpdateSelectionStats. Per-partial selections are
 * half-open runs of breakpoint indices. A mode is combined either inside the command
 * (ApplyPartialRule, SelectPointsIntersecting) or afterwards, from a SnapshotSelection taken
 * before the command and passed to CombineSelection.
 */
#include "editing/SelectionCommands.h"

#include "host/HostServices.h"
#include "host/Progress.h"
#include "model/PartialSet.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <memory>

const char* const kAmplitudeThresholdInitialText = "-60";
const char* const kDurationThresholdInitialText = "0.1";

namespace {

// Above kHarmonicsWarnLimit selected partials, SelectHarmonics asks first and shows a progress
// dialog, reporting once every kHarmonicsProgressStep fundamentals. kAverageWarnLimit is the
// asking threshold for PrintAverageFrequencies.
constexpr int kHarmonicsWarnLimit = 512;
constexpr int kHarmonicsProgressStep = 512;
constexpr int kAverageWarnLimit = 128;
// Non-harmonic breakpoints inside a harmonic stretch that are still taken
// along with it.
constexpr int kMaxHarmonicGap = 15;

ZTEditResult Done() {
  ZTEditResult r;
  r.done = true;
  return r;
}

// Relies on the four modes being consecutive values from kSelectReplace to kSelectIntersect.
bool ValidMode(int mode) { return mode >= kSelectReplace && mode <= kSelectIntersect; }

ZTEditResult BadMode(int mode) {
  return ZTEditResult::Refuse(wxString::Format("Unknown selection mode %d.", mode));
}

// The members of both a and b.
ZT_ParSelection Intersection(const ZT_ParSelection& a, const ZT_ParSelection& b) {
  // Two-pointer walk over sorted half-open runs, advancing whichever run ends first, since the
  // other may still overlap the next one. Example: a = [0,5),[8,12) and b = [3,10) give [3,5) and
  // then [8,10).
  ZT_ParSelection result;
  auto ia = a.begin();
  auto ib = b.begin();
  while (ia != a.end() && ib != b.end()) {
    const unsigned first = std::max(ia->first, ib->first);
    const unsigned last = std::min(ia->second, ib->second);
    if (first < last) result.insert(first, last);
    if (ia->second < ib->second)
      ++ia;
    else
      ++ib;
  }
  return result;
}

// Adds the harmonic breakpoints of q over fundamental p to q's selection.
// scratch holds one row of p.
void SelectHarmonicsOf(const ZT_Par& p, ZT_Par& q, std::vector<float>& scratch) {
  // Scans q's breakpoints in index order from p's start up to p's end time. Ranges are only added
  // to q's selection, never removed.
  int k = 0;
  q.FindElemIndex(p.startTime, 0, k);
  // The first breakpoint not before p's start, also among equal times.
  while (k > 0 && q.Elem(k - 1)[0] >= p.startTime) --k;
  int runStart = -1; // first breakpoint of the open harmonic run
  int gapStart = k;  // first non-harmonic breakpoint after the last run
  int gapBefore = 0; // length of the gap just before the open run
  int i = k;
  for (; i < q.count; ++i) {
    const float* row = q.Elem(i);
    const float t = row[0];
    if (t > p.endTime) break;
    bool harmonic = false;
    // A breakpoint is harmonic when p sounds at its time and the frequency ratio is above 1.5 and
    // within 0.15 of a whole number. 440 over 220 gives 2.0 and 650 over 220 about 2.95, so both
    // are taken; 330 over 220 gives 1.5 and a unison gives 1.0, so neither is.
    if (p.FastInterpAllValues(t, scratch.data(), false) && scratch[1] != 0.0f) {
      const float ratio = row[1] / scratch[1];
      harmonic = ratio > 1.5f && std::fabs(std::rint(ratio) - ratio) < 0.15f;
    }
    if (harmonic) {
      if (runStart < 0) {
        runStart = i;
        gapBefore = i - gapStart;
      }
      continue;
    }
    if (runStart >= 0) {
      // A run closes at the first non-harmonic breakpoint, and a gap of 1 to kMaxHarmonicGap
      // breakpoints before it is selected along with it. Example: with the gap from 10 and the run
      // from 14, [10, i) is selected; a 20-breakpoint gap leaves only [14, i). The stretch from
      // p's start counts as a gap too.
      const int from = gapBefore >= 1 && gapBefore <= kMaxHarmonicGap ? runStart - gapBefore : runStart;
      q.selection.insert(static_cast<unsigned>(from), static_cast<unsigned>(i));
      runStart = -1;
      gapStart = i;
    }
  }
  // A run still open at the end of the scan stands as it is.
  if (runStart >= 0) q.selection.insert(static_cast<unsigned>(runStart), static_cast<unsigned>(i));
}

} // namespace

// below tells whether the whole partial meets the rule. Replace selects exactly those that meet
// it; add fully selects them; remove clears them. Intersect fully selects a partial only if it
// meets the rule and already had something selected, and clears the rest. An unknown mode leaves
// the partial unchanged.
void ApplyPartialRule(ZT_Par& par, bool below, int mode) {
  switch (mode) {
  case kSelectReplace:
    par.selection.clear();
    if (below) par.SelectAll();
    break;
  case kSelectAdd:
    if (below) par.SelectAll();
    break;
  case kSelectRemove:
    if (below) par.selection.clear();
    break;
  case kSelectIntersect:
    if (!below)
      par.selection.clear();
    else if (!par.selection.empty())
      par.SelectAll();
    break;
  default:
    break;
  }
}

// An empty set gives an empty result with nothing changed; this holds for the three whole-set
// commands here.
ZTEditResult SelectAllPartials(ZT_ParSet& set) {
  if (set.count == 0) return {};
  set.SelectAll();
  return Done();
}

ZTEditResult SelectNoPartials(ZT_ParSet& set) {
  if (set.count == 0) return {};
  set.SelectNone();
  return Done();
}

ZTEditResult InvertSelection(ZT_ParSet& set) {
  if (set.count == 0) return {};
  set.SelectInverse();
  return Done();
}

ZTEditResult SelectBelowAmplitude(ZT_ParSet& set, double dB, int mode) {
  if (!std::isfinite(dB))
    return ZTEditResult::Refuse("The amplitude threshold must be a finite number of dB.");
  if (!ValidMode(mode)) return BadMode(mode);
  if (set.count == 0) return {};
  // Converts dB to linear amplitude: −60 dB gives 0.001, and −6 dB about 0.501.
  set.SelectBelowAmpThresh(static_cast<float>(std::pow(10.0, dB / 20.0)), mode);
  return Done();
}

ZTEditResult SelectBelowDuration(ZT_ParSet& set, double seconds, int mode) {
  if (!std::isfinite(seconds))
    return ZTEditResult::Refuse("The duration threshold must be a finite number of seconds.");
  if (!ValidMode(mode)) return BadMode(mode);
  if (set.count == 0) return {};
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  const float limit = static_cast<float>(seconds);
  for (int i = 0; i < set.count; ++i) {
    ZT_Par* par = set.Partial(i);
    // The test is strictly shorter than the limit: with a 0.1 s limit, a partial lasting exactly
    // 0.1 s does not meet the rule.
    ApplyPartialRule(*par, par->endTime - par->startTime < limit, mode);
  }
  set.UpdateSelectionStats();
  return Done();
}

ZTEditResult SelectCompletePartials(ZT_ParSet& set) {
  // Any partial with some breakpoints selected becomes wholly selected; partials with none stay
  // unselected.
  if (set.count == 0 || !set.hasSelection) return {};
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  for (int i = 0; i < set.count; ++i) {
    ZT_Par* par = set.Partial(i);
    if (!par->selection.empty()) par->SelectAll();
  }
  set.UpdateSelectionStats();
  return Done();
}

// Counts the partials with any selection. A count within limit passes without asking, and a larger
// one needs a yes. Returns 0 for a null set, no selection or a no, which callers treat as stop.
int WarnLargeSelection(const ZT_ParSet* set, int limit, const wxString& question) {
  if (!set) return 0;
  int n = 0;
  for (int i = 0; i < set->count; ++i)
    if (!set->Partial(i)->selection.empty()) ++n;
  if (n == 0 || n <= limit) return n;
  const wxString message = wxString::Format("Warning: there are %d partials selected. ", n) + question;
  return AskYesNoQuestion(message) ? n : 0;
}

ZTEditResult SelectHarmonics(ZT_ParSet& set) {
  if (set.count == 0 || !set.hasSelection) return {};
  const int n = WarnLargeSelection(
      &set, kHarmonicsWarnLimit,
      "Are you sure you want to select all harmonics of these partials? This could take a while.");
  if (n == 0) return {};
  // The fundamentals are fixed before anything is selected, so partials selected by this run do
  // not become fundamentals within it.
  std::vector<int> fundamentals;
  for (int i = 0; i < set.count; ++i)
    if (!set.Partial(i)->selection.empty()) fundamentals.push_back(i);

  StParSetLock guard(set);
  if (!guard.Held()) return {};
  std::unique_ptr<StProgressDialog> progress;
  if (n > kHarmonicsWarnLimit) progress.reset(new StProgressDialog("Select", "Selecting harmonics..."));

  // timeIndex is read as partial indices per slot of 1/perSecond seconds; 4 slots per second are
  // used when the set's rate is not positive.
  const double perSecond = set.slotsPerSecond > 0.0f ? set.slotsPerSecond : 4.0;
  const int slots = static_cast<int>(set.timeIndex.size());
  // A partial listed in several slots of one fundamental is scanned once.
  std::vector<int> scannedFor(set.count, -1);
  std::vector<float> scratch;
  const int total = static_cast<int>(fundamentals.size());
  for (int f = 0; f < total; ++f) {
    // Cancelling the progress stops the loop, but the harmonics already selected stay and the
    // stats are still updated.
    if (f % kHarmonicsProgressStep == 0 && !SetReadProgress(f, total, false)) break;
    const int pIndex = fundamentals[f];
    const ZT_Par& p = *set.Partial(pIndex);
    if (p.count == 0 || !p.HasColumn(2)) continue;
    scratch.assign(p.dataTypeCount, 0.0f);
    // The slots the index files the fundamental in: times before 0 in slot
    // 0 (a partial wholly before 0 s too), later ones up to the last slot.
    if (slots == 0) continue;
    // Example with 4 slots per second and 10 slots: 1.3 s maps to slot 5, −0.2 s to slot 0, and
    // 100 s to the last slot, 9.
    auto slotOf = [&](double time) {
      const double slot = std::floor(perSecond * time);
      return slot > 0.0 ? static_cast<int>(std::min(slot, static_cast<double>(slots - 1))) : 0;
    };
    const int s0 = slotOf(p.startTime);
    const int s1 = std::max(s0, slotOf(p.endTime));
    for (int s = s0; s <= s1; ++s) {
      for (int qIndex : set.timeIndex[s]) {
        if (qIndex == pIndex || qIndex < 0 || qIndex >= set.count || scannedFor[qIndex] == pIndex) continue;
        scannedFor[qIndex] = pIndex;
        ZT_Par& q = *set.Partial(qIndex);
        // Only partials overlapping p in time and having column 1 are scanned.
        if (p.endTime < q.startTime || p.startTime > q.endTime || !q.HasColumn(1)) continue;
        SelectHarmonicsOf(p, q, scratch);
      }
    }
  }
  set.UpdateSelectionStats();
  return Done();
}

ZTEditResult PrintAverageFrequencies(ZT_ParSet& set) {
  if (set.count == 0 || !set.hasSelection) return {};
  if (WarnLargeSelection(&set, kAverageWarnLimit, "Print the average frequencies of all these partials?") ==
      0)
    return {};
  for (int i = 0; i < set.count; ++i) {
    ZT_Par* par = set.Partial(i);
    if (par->selection.empty()) continue;
    par_avg_freq average;
    if (par->HasColumn(2)) par->ApplyFunctionSelected(average);
    // A zero sumAmp prints 0 Hz rather than dividing by zero.
    const float mean = average.sumAmp == 0.0f ? 0.0f : average.sumAmpFreq / average.sumAmp;
    wxLogMessage("Partial %d, average %f Hz", i, mean);
  }
  return Done();
}

ZTEditResult SelectPointsIntersecting(ZT_ParSet& set, float tmin, float tmax, float fmin, float fmax,
                                      int mode, bool wholePartials, const ZTRegionTest& region) {
  if (std::isnan(tmin) || std::isnan(tmax) || std::isnan(fmin) || std::isnan(fmax))
    return ZTEditResult::Refuse("The bounds of an area selection must be numbers.");
  if (!ValidMode(mode)) return BadMode(mode);
  // Needs at least three values per breakpoint in the first partial; otherwise nothing is done.
  if (set.count == 0 || set.Partial(0)->dataTypeCount < 3) return {};
  // Reversed bounds are swapped, so a drag in any direction gives the same box.
  if (tmax < tmin) std::swap(tmin, tmax);
  if (fmax < fmin) std::swap(fmin, fmax);
  StParSetLock guard(set);
  if (!guard.Held()) return {};

  for (int i = 0; i < set.count; ++i) {
    ZT_Par& par = *set.Partial(i);
    // Replace clears every partial first, including those outside the box.
    if (mode == kSelectReplace) par.selection.clear();
    // The box is closed below and open above, like the test of each
    // breakpoint: a partial ending exactly at tmin or lying exactly at fmin
    // has breakpoints inside.
    const bool overlaps = par.HasColumn(1) && par.count > 0 && par.endTime >= tmin && par.startTime < tmax &&
                          par.maxFreq >= fmin && par.minFreq < fmax;
    if (!overlaps) {
      if (mode == kSelectIntersect) par.selection.clear();
      continue;
    }
    int k = 0;
    // Starts at the first breakpoint at or after tmin, as SelectHarmonicsOf does. It collects
    // half-open runs of breakpoints inside the box and passing the optional region test, and stops
    // at tmax.
    par.FindElemIndex(tmin, 0, k);
    while (k > 0 && par.Elem(k - 1)[0] >= tmin) --k;
    ZT_ParSelection inside;
    int runStart = -1;
    int j = k;
    for (; j < par.count; ++j) {
      const float* row = par.Elem(j);
      if (!(row[0] < tmax)) break;
      const bool in = fmin <= row[1] && row[1] < fmax && (!region || region(row[0], row[1]));
      if (in && runStart < 0) runStart = j;
      if (!in && runStart >= 0) {
        inside.insert(static_cast<unsigned>(runStart), static_cast<unsigned>(j));
        runStart = -1;
      }
    }
    if (runStart >= 0) inside.insert(static_cast<unsigned>(runStart), static_cast<unsigned>(j));
    // With wholePartials, any breakpoint inside stands for the whole partial [0, count).
    if (wholePartials && !inside.empty()) {
      if (mode == kSelectIntersect) continue; // the whole partial keeps its selection
      inside.clear();
      inside.insert(0u, static_cast<unsigned>(par.count));
    }
    switch (mode) {
    case kSelectReplace:
    case kSelectAdd:
      for (const auto& run : inside) par.selection.insert(run.first, run.second);
      break;
    case kSelectRemove:
      for (const auto& run : inside) par.selection.erase_range(run.first, run.second);
      break;
    case kSelectIntersect:
      par.selection = Intersection(par.selection, inside);
      break;
    default:
      break;
    }
  }
  set.UpdateSelectionStats();
  return Done();
}

// Copies each partial's selection in index order, for CombineSelection after a command that
// replaces the selection.
std::vector<ZT_ParSelection> SnapshotSelection(const ZT_ParSet& set) {
  std::vector<ZT_ParSelection> snapshot;
  snapshot.reserve(set.count);
  for (int i = 0; i < set.count; ++i) snapshot.push_back(set.Partial(i)->selection);
  return snapshot;
}

// Combines the command's result (now) with the snapshot (old). Add unions them, remove keeps old
// minus now, intersect keeps what both hold, and replace leaves now. Only the first min(count,
// snapshot size) partials are combined. Without the lock nothing changes and the stats are not
// updated.
void CombineSelection(ZT_ParSet& set, const std::vector<ZT_ParSelection>& before, int mode) {
  StParSetLock guard(set);
  if (!guard.Held()) return;
  const int n = std::min(set.count, static_cast<int>(before.size()));
  for (int i = 0; i < n; ++i) {
    ZT_ParSelection& now = set.Partial(i)->selection;
    const ZT_ParSelection& old = before[i];
    switch (mode) {
    case kSelectAdd:
      for (const auto& r : old) now.insert(r.first, r.second);
      break;
    case kSelectRemove: {
      ZT_ParSelection result = old;
      for (const auto& r : now) result.erase_range(r.first, r.second);
      now = result;
      break;
    }
    case kSelectIntersect:
      now = Intersection(old, now);
      break;
    default:
      break; // replace: the command's result stands
    }
  }
  set.UpdateSelectionStats();
}

// Remove mode gets the de-select wording; every other mode, including an unknown one, gets the
// select wording.
wxString AmplitudeThresholdTitle(int mode) {
  return mode == kSelectRemove ? "De-select Partials Below Amplitude" : "Select Partials Below Amplitude";
}

wxString AmplitudeThresholdPrompt(int mode) {
  switch (mode) {
  case kSelectAdd:
    return "Select partials (adding to current selection) with maximum amplitude below: ";
  case kSelectRemove:
    return "De-select partials with maximum amplitude below: ";
  case kSelectIntersect:
    return "Select partials (intersecting with current selection) with maximum amplitude below: ";
  default:
    return "Select partials with maximum amplitude below: ";
  }
}

wxString DurationThresholdTitle(int mode) {
  return mode == kSelectRemove ? "De-select Partials Below Duration" : "Select Partials Below Duration";
}

wxString DurationThresholdPrompt(int mode) {
  switch (mode) {
  case kSelectAdd:
    return "Select partials (adding to current selection) with duration less than: ";
  case kSelectRemove:
    return "De-select partials with duration less than: ";
  case kSelectIntersect:
    return "Select partials (intersecting with current selection) with duration less than: ";
  default:
    return "Select partials partials with duration less than: ";
  }
}
