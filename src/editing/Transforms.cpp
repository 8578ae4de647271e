/*
 * Applies value edits to a partial set and runs the Transform menu commands built on them. Each
 * Edit function checks its amount, then either resolves its scope through ResolveScope or requires
 * a selection, takes the set lock, walks the partials with ForEachPartial and reports the outcome
 * in a ZTEditResult; none of them records undo. RunTransformCommand checks a dialog amount with
 * CheckTransformAmount, converts it with WorkingValue, skips the neutral amount from
 * TransformText, opens an StEditRecord with the command's scope and then calls the matching Edit
 * function. The tables in RuleOf and TransformText are indexed by the ZTTransform value, so their
 * rows must stay in the enum's order.
 */
#include "editing/Transforms.h"

#include "editing/EditScopes.h"
#include "model/PartialSet.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(double v) { return std::isfinite(v); }

// The common rule of the Do functions: a selection narrows the scope to it;
// without one, all decides. False when there is nothing to work on.
bool ResolveScope(const ZT_ParSet& set, bool& all) {
  // An empty set returns false before all is touched, so the caller returns a default result.
  if (set.count == 0) return false;
  // Worked cases: with a selection, all becomes false and the result is true; without one, all
  // true gives true and all false gives false, so nothing is done.
  if (set.hasSelection) all = false;
  return set.hasSelection || all;
}

template <typename Fn> void ForEachPartial(ZT_ParSet& set, bool selectedOnly, Fn fn) {
  for (int i = 0; i < set.count; ++i) {
    ZT_Par* par = set.Partial(i);
    // Partials with no selected breakpoint are skipped only when selectedOnly is set; otherwise
    // every partial is visited.
    if (selectedOnly && par->selection.empty()) continue;
    fn(*par);
  }
}

// done and dataChanged are always set together, and timeLimitsChanged is set only when the caller
// asks for it.
ZTEditResult Changed(bool timeLimits = false) {
  ZTEditResult r;
  r.done = r.dataChanged = true;
  r.timeLimitsChanged = timeLimits;
  return r;
}

// The index and the summary follow a change of times.
void RebuildIndex(ZT_ParSet& set, bool selectionStats, ZTEditResult& r) {
  // The time index is rebuilt first; the selection summary is refreshed only when the caller asks,
  // and the result always reports changed time limits.
  set.UpdateTimeSet();
  if (selectionStats) set.UpdateSelectionStats();
  r.timeLimitsChanged = true;
}

struct AmountRule {
  const char* noun;  // what the amount is called in a message
  const char* units; // its units in a message
};

const AmountRule& RuleOf(ZTTransform command) {
  static const AmountRule rules[] = {
      {"transposition", "semitones"}, {"amplitude change", "dB"}, {"fade duration", "seconds"},
      {"fade duration", "seconds"},   {"time offset", "seconds"}, {"frequency shift", "Hz"},
      {"time scaling", "times"},
  };
  // The enum value is used directly as an index: Transpose, ChangeAmplitude, FadeIn, FadeOut,
  // TimeShift, FrequencyShift, ScaleTime, which is why the fade row appears twice.
  return rules[static_cast<int>(command)];
}

// The working value of a command's amount: what its Edit function takes.
double WorkingValue(ZTTransform command, double amount) {
  switch (command) {
  case ZTTransform::Transpose:
    // Semitones to a frequency ratio: 12 gives 2.0, -12 gives 0.5 and 0 gives 1.
    return std::pow(2.0, amount / 12.0);
  case ZTTransform::ChangeAmplitude:
    // dB to a linear gain: 20 dB × 0.05 = 1 gives 10, and +6 dB gives about 1.995.
    return std::pow(10.0, amount * 0.05);
  default:
    return amount;
  }
}

} // namespace

ZTEditResult EditTranspose(ZT_ParSet& set, float ratio, bool all) {
  // A bad ratio is refused before the scope is looked at, so it is refused even on an empty set.
  if (!Finite(ratio) || ratio <= 0.0f)
    return ZTEditResult::Refuse("The frequency ratio must be a finite number above 0.");
  if (!ResolveScope(set, all)) return {};
  StParSetLock guard(set);
  // When the lock is not held, the function returns a default result and changes nothing.
  if (!guard.Held()) return {};
  ForEachPartial(set, !all, [&](ZT_Par& par) {
    if (all)
      par.FrequencyScale(ratio);
    else
      par.FrequencyScaleSelected(ratio, 0.0f);
  });
  return Changed();
}

ZTEditResult EditScaleAmp(ZT_ParSet& set, float dB, bool all) {
  // The gain is computed in double before the check, so a dB value whose gain overflows a float is
  // refused: 1000 dB gives 10^50, which becomes infinity as a float.
  const float gain = static_cast<float>(std::pow(10.0, static_cast<double>(dB) * 0.05));
  if (!Finite(dB) || !Finite(gain))
    return ZTEditResult::Refuse("The amplitude change must be a finite number of dB.");
  if (!ResolveScope(set, all)) return {};
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  ForEachPartial(set, !all, [&](ZT_Par& par) {
    if (all)
      par.DataScale(gain, 2);
    else
      par.DataScaleSelected(gain, 2);
  });
  return Changed();
}

ZTEditResult EditFadeAmp(ZT_ParSet& set, float seconds, bool fadeOut) {
  if (!Finite(seconds) || seconds <= 0.0f)
    return ZTEditResult::Refuse("The fade duration must be a finite number of seconds above 0.");
  // A fade ignores the all flag and works only on a selection.
  if (set.count == 0 || !set.hasSelection) return {};
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  // The gain runs from 0 at the first selected breakpoint up to 1 (fade
  // in), or from 1 down to 0 at the last one (fade out), and is cubed.
  ForEachPartial(set, true, [&](ZT_Par& par) {
    if (fadeOut)
      par.DataScaleSelectedRamp(1.0f, 0.0f, seconds, true, 2);
    else
      par.DataScaleSelectedRamp(0.0f, 1.0f, seconds, false, 2);
  });
  return Changed();
}

ZTEditResult EditShiftTimeFreq(ZT_ParSet& set, float dt, float df, bool rebuildTimeIndex, bool all) {
  if (!Finite(dt) || !Finite(df))
    return ZTEditResult::Refuse("A time or frequency shift must be a finite number.");
  if (!ResolveScope(set, all)) return {};
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  // done is true even when both shifts are zero, which allows the index to be rebuilt at the end
  // of a drag; dataChanged is set only by a nonzero shift.
  ZTEditResult r;
  r.done = true;
  if (df != 0.0f) {
    ForEachPartial(set, !all, [&](ZT_Par& par) {
      if (all)
        par.FrequencyShift(df);
      else
        par.FrequencyShiftSelected(df);
    });
    r.dataChanged = true;
  }
  if (dt != 0.0f) {
    // A selected partial moves whole, so its breakpoints stay in time order.
    ForEachPartial(set, !all, [&](ZT_Par& par) { par.TimeShift(dt); });
    r.dataChanged = true;
  }
  // The selection summary is refreshed only when the edit worked on a selection.
  if (rebuildTimeIndex) RebuildIndex(set, !all, r);
  return r;
}

ZTEditResult EditScaleTime(ZT_ParSet& set, float factor, bool rebuildTimeIndex, bool shiftFollowing, bool all,
                           bool& followersCollected, std::vector<int>& followers) {
  if (!Finite(factor) || factor <= 0.0f)
    return ZTEditResult::Refuse("The time scaling must be a finite number above 0.");
  if (!ResolveScope(set, all)) return {};
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  ZTEditResult r;
  r.done = true;
  // A factor of 1 skips all scaling, but the index is still rebuilt below when asked.
  if (factor != 1.0f) {
    // The old selection bounds are captured first, because selEndTime is overwritten at the end.
    const float s0 = set.selStartTime, s1 = set.selEndTime;
    if (all) {
      ForEachPartial(set, false, [&](ZT_Par& par) {
        par.DataScale(factor, 0);
        par.UpdateTime();
      });
    } else {
      // Followers are the partials that start strictly after the old selection end. They are
      // collected before any scaling, and only once per drag, so later calls of the same drag
      // reuse the same indices.
      if (shiftFollowing && !followersCollected) {
        followers.clear();
        for (int i = 0; i < set.count; ++i)
          if (set.Partial(i)->startTime > s1) followers.push_back(i);
        followersCollected = true;
      }
      // newEnd starts at the selection start and takes the running maximum of the scaled selected
      // times. Seeding first and last with newEnd leaves the maximum unchanged when the call
      // leaves them as given. Example: selection 1.0 to 2.0 with factor 2 gives newEnd near 3.0,
      // so the followers move by 1.0.
      float newEnd = s0;
      ForEachPartial(set, true, [&](ZT_Par& par) {
        par.TimeScaleSelected(factor, shiftFollowing, s0);
        float first = newEnd, last = newEnd;
        par.GetSelectionMinMaxTime(first, last);
        newEnd = std::max(newEnd, last);
      });
      if (shiftFollowing) {
        for (int index : followers)
          if (index >= 0 && index < set.count) set.Partial(index)->TimeShift(newEnd - s1);
      }
      set.selEndTime = newEnd;
    }
    r.dataChanged = true;
  }
  if (rebuildTimeIndex) RebuildIndex(set, false, r);
  return r;
}

ZTEditResult EditFlipFreq(ZT_ParSet& set) {
  if (set.count == 0 || !set.hasSelection) return {};
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  bool any = false;
  // The band is the union of the selected partials' whole frequency ranges, seeded from the first
  // such partial.
  float lo = 0.0f, hi = 0.0f;
  ForEachPartial(set, true, [&](ZT_Par& par) {
    lo = any ? std::min(lo, par.minFreq) : par.minFreq;
    hi = any ? std::max(hi, par.maxFreq) : par.maxFreq;
    any = true;
  });
  // any stays false when no partial has a selected breakpoint.
  if (!any) return {};
  ForEachPartial(set, true, [&](ZT_Par& par) {
    // Example: with a band of 100 to 500 Hz, a selected frequency of 200 Hz becomes 400 Hz.
    par.DataScaleSelected(-1.0f, 1, lo, hi);
    par.UpdateFrequency();
  });
  return Changed();
}

const ZTTransformText& TransformText(ZTTransform command) {
  static const ZTTransformText texts[] = {
      {"Transpose", "Transposition: ", "semitones", "12", 0.0},
      {"Change Amplitude", "Amplitude Change: ", "dB", "+6", 0.0},
      {"Fade In", "Fade duration: ", "sec.", "0.5", 0.0},
      {"Fade Out", "Fade duration: ", "sec.", "0.5", 0.0},
      {"Time Shift", "Time offset: ", "seconds", "1.0", 0.0},
      {"Frequency Shift", "Shift amount: ", "Hz", "100.00", 0.0},
      {"Scale Time", "Time scaling: ", "x", "2.0", 1.0},
  };
  // This table is indexed like RuleOf; the neutral amount is 0 for every row except Scale Time,
  // where it is 1.
  return texts[static_cast<int>(command)];
}

wxString CheckTransformAmount(ZTTransform command, double amount) {
  const AmountRule& rule = RuleOf(command);
  // A non-finite amount is refused before WorkingValue is ever computed.
  if (!Finite(amount))
    return wxString::Format("The %s must be a finite number of %s.", rule.noun, rule.units);
  const bool fade = command == ZTTransform::FadeIn || command == ZTTransform::FadeOut;
  if (fade && amount <= 0.0) return wxString::Format("The %s must be above 0 seconds.", rule.noun);
  if (command == ZTTransform::ScaleTime && amount <= 0.0)
    return wxString::Format("The %s must be a factor above 0.", rule.noun);
  // The edits work in single precision: an amount whose working value does
  // not fit (or vanishes) would turn every value into infinity or zero.
  const double working = WorkingValue(command, amount);
  // Examples: transposing by 12000 semitones gives 2^1000, which becomes infinity as a float;
  // -12000 gives 2^-1000, which becomes 0 and is refused as a factor. A shift amount is not a
  // factor, so 0 passes this check.
  const float single = static_cast<float>(working);
  const bool factor = command == ZTTransform::Transpose || command == ZTTransform::ChangeAmplitude ||
                      command == ZTTransform::ScaleTime;
  if (!Finite(single) || (factor && single == 0.0f)) {
    // The first letter is capitalised, for example "Transposition of 12000 semitones is out of
    // range."
    const wxString noun = wxString(rule.noun).Left(1).Upper() + wxString(rule.noun).Mid(1);
    return wxString::Format("%s of %g %s is out of range.", noun, amount, rule.units);
  }
  return wxString();
}

ZTEditResult RunTransformCommand(ZT_ParSet& set, ZTTransform command, double amount) {
  const wxString problem = CheckTransformAmount(command, amount);
  if (!problem.empty()) return ZTEditResult::Refuse(problem);
  const bool fade = command == ZTTransform::FadeIn || command == ZTTransform::FadeOut;
  // In both cases a default result is returned before any record is opened.
  if (set.count == 0 || (fade && !set.hasSelection)) return {};
  // The raw dialog amount is compared, so Transpose 0 or Scale Time 1 returns before a record
  // opens and leaves no empty undo step.
  if (amount == TransformText(command).neutral) return {};

  const bool all = !set.hasSelection;
  // ChangeAmplitude passes its raw dB instead of this value, because EditScaleAmp does its own
  // conversion.
  const float value = static_cast<float>(WorkingValue(command, amount));
  bool scope = all;
  if (fade) scope = false;
  // The scope is every partial when there is no selection and selected partials for fades; Scale
  // Time always uses every partial.
  if (command == ZTTransform::ScaleTime) scope = true; // unselected partials can move
  // The record object is declared before the dispatch, so each Edit call runs while it is alive.
  StEditRecord record(set, scope);
  switch (command) {
  case ZTTransform::Transpose:
    return EditTranspose(set, value, all);
  case ZTTransform::ChangeAmplitude:
    return EditScaleAmp(set, static_cast<float>(amount), all);
  case ZTTransform::FadeIn:
    return EditFadeAmp(set, value, false);
  case ZTTransform::FadeOut:
    return EditFadeAmp(set, value, true);
  case ZTTransform::TimeShift:
    return EditShiftTimeFreq(set, value, 0.0f, true, all);
  case ZTTransform::FrequencyShift:
    return EditShiftTimeFreq(set, 0.0f, value, false, all);
  case ZTTransform::ScaleTime: {
    bool collected = false;
    std::vector<int> followers;
    // A fresh, uncollected follower list is used for each command, so the followers are gathered
    // on this call.
    return EditScaleTime(set, value, true, true, all, collected, followers);
  }
  }
  // This line is reached only for a value outside the enum's cases.
  return {};
}

ZTEditResult RunFlipFrequencies(ZT_ParSet& set) {
  if (set.count == 0 || !set.hasSelection) return {};
  // The scope is false, so only the selected partials are recorded.
  StEditRecord record(set, false);
  return EditFlipFreq(set);
}
