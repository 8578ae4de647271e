#pragma once
// Transforms: the commands that change the values of existing breakpoints
// (transposition, amplitude change, fades, time and frequency shift, time
// scaling, frequency flip).
//
// Two layers:
// - Edit… functions are the work behind the document's Do… functions.
//   They change the set and record nothing: a caller that wants one undo
//   step brackets them (RecordEditUndoRedo or StEditRecord), as the mouse
//   tools do around a whole drag. They take amounts in their working units
//   (a frequency ratio, dB, seconds, Hz, a time factor).
// - RunTransformCommand and RunFlipFrequencies are the whole menu command
//   without the dialog: they take the amount in the dialog's units, check
//   it, skip the neutral value, choose the scope and make exactly one undo
//   step in the current manager (ZTUndoManager::Current(); none: no record).
//   The menu handlers and zolta-cli edit both run these.
//
// Scope: with a selection (set.hasSelection) a transform changes the
// selected breakpoints (time shift: the whole selected partials); without
// one, every partial when all is true, nothing when it is false.
// Times in seconds, frequencies in Hz, amplitudes linear. Main thread only;
// the set lock is taken where partials, the index or selections change.

#include "editing/EditResult.h"

#include <vector>

class ZT_ParSet;

// Frequencies × ratio (selected breakpoints, or every breakpoint with all).
ZTEditResult EditTranspose(ZT_ParSet& set, float ratio, bool all);
// Amplitudes × 10^(dB / 20).
ZTEditResult EditScaleAmp(ZT_ParSet& set, float dB, bool all);
// Needs a selection. Per selected partial, a cubic ramp over seconds from
// its first selected breakpoint (fade in) or back from its last (fade out);
// the breakpoints between two selected runs are faded too.
ZTEditResult EditFadeAmp(ZT_ParSet& set, float seconds, bool fadeOut);
// Frequency shift of the selected breakpoints (or of all), time shift of
// the whole selected partials (or of all). dt = df = 0 changes nothing but
// still rebuilds the index when asked (the end of a mouse drag): done true,
// dataChanged false. With rebuildTimeIndex the index and selection summary
// are rebuilt and timeLimitsChanged is set.
ZTEditResult EditShiftTimeFreq(ZT_ParSet& set, float dt, float df, bool rebuildTimeIndex, bool all);
// Time scaling by factor (> 0): without a selection every time × factor
// about 0; with one, the selected breakpoints scale about the selection's
// start and, with shiftFollowing, the rest of each selected partial and the
// partials that started after the selection (collected once into followers
// while followersCollected is false, so a drag keeps its list) move with
// the selection's end. factor = 1 only rebuilds the index when asked. A
// factor that is not finite or not above 0 is refused.
ZTEditResult EditScaleTime(ZT_ParSet& set, float factor, bool rebuildTimeIndex, bool shiftFollowing, bool all,
                           bool& followersCollected, std::vector<int>& followers);
// Needs a selection: every selected frequency f becomes lo + hi − f, with
// lo, hi the band the selected partials occupy. Records nothing.
ZTEditResult EditFlipFreq(ZT_ParSet& set);

// The amount commands of the Transform menu.
enum class ZTTransform { Transpose, ChangeAmplitude, FadeIn, FadeOut, TimeShift, FrequencyShift, ScaleTime };

// The amount dialog of each command: its texts, the first text offered, and
// the amount that means "no change" (the command then does nothing).
struct ZTTransformText {
  const char* title;
  const char* prompt;
  const char* units;
  const char* initialText;
  double neutral;
};
const ZTTransformText& TransformText(ZTTransform command);

// Empty when amount (dialog units) is acceptable for command, else the
// message to show: amounts must be finite, a time scaling above 0, a fade
// duration above 0.
wxString CheckTransformAmount(ZTTransform command, double amount);

// The whole command: needs partials (fades also a selection); refuses an
// amount CheckTransformAmount refuses (result.error, nothing changed);
// the neutral amount does nothing and records nothing; otherwise one undo
// step bracketed by RecordEditUndoRedo with the command's scope (Scale
// Time records every partial, since unselected ones can move). Amounts:
// semitones, dB, seconds, seconds, Hz, factor.
ZTEditResult RunTransformCommand(ZT_ParSet& set, ZTTransform command, double amount);
// Frequency flip as a command: needs a selection; one undo step.
ZTEditResult RunFlipFrequencies(ZT_ParSet& set);
