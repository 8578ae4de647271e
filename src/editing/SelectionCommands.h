#pragma once
// Selection commands: select breakpoints by rule (all, none, inverse,
// partials below an amplitude or a duration, complete partials, harmonics
// of the selected partials), by area (a time–frequency box or a lasso
// outline, the view's region tools), the large-selection guard, and the
// report of average frequencies.
//
// A selection belongs to the partials (each partial's selected breakpoint
// ranges); the set keeps only its summary (hasSelection, selStartTime,
// selEndTime), which every function here leaves up to date. Selection
// changes are never recorded for undo and never set dataChanged. Each
// function takes the set lock for its change. Main thread only.

#include "editing/EditResult.h"

#include <functional>
#include <vector>

#include "model/RangeSet.h"

class ZT_Par;
class ZT_ParSet;

// How a rule's result meets the selection already there.
enum ZTSelectMode { kSelectReplace = 0, kSelectAdd = 1, kSelectRemove = 2, kSelectIntersect = 3 };

// Need partials; done false without. SelectNone and SelectInverse of the
// menu; select all too.
ZTEditResult SelectAllPartials(ZT_ParSet& set);
ZTEditResult SelectNoPartials(ZT_ParSet& set);
ZTEditResult InvertSelection(ZT_ParSet& set);

// Partials whose loudest breakpoint is below dB (20·log10 of amplitude),
// combined with the selection by mode at partial level:
//   replace: below → whole partial selected, others cleared;
//   add: below → whole; remove: below → cleared;
//   intersect: below and already (partly) selected → whole, others cleared.
// Needs partials. A threshold that is not finite (NaN, ±inf) or a mode
// outside 0..3 is refused (result.error), nothing changed.
ZTEditResult SelectBelowAmplitude(ZT_ParSet& set, double dB, int mode);
// The same for partials shorter than seconds (endTime − startTime < seconds;
// a partial exactly that long is not below). Refuses as above.
ZTEditResult SelectBelowDuration(ZT_ParSet& set, double seconds, int mode);
// The partial-level rule of the threshold commands and Select By Rule for
// one partial that meets the rule (meets) or not, by mode: the table above
// with "below" read as "meets".
void ApplyPartialRule(ZT_Par& par, bool meets, int mode);

// Needs a selection: every partly selected partial becomes wholly selected.
ZTEditResult SelectCompletePartials(ZT_ParSet& set);

// The number of partials with a selection; 0 when none, or when there are
// more than limit and the user answers no to "Warning: there are %d
// partials selected. " followed by question (HostServices().AskYesNo).
int WarnLargeSelection(const ZT_ParSet* set, int limit, const wxString& question);

// Every selected partial serves as a fundamental: in every other partial
// overlapping it in time, breakpoints near an integer multiple (2 or more)
// of its frequency at that moment are added to the selection (gaps of up to
// 15 breakpoints inside a harmonic stretch included). Needs a selection;
// asks through WarnLargeSelection above 512 partials and shows progress
// above 512 fundamentals; a cancel keeps the fundamentals handled so far.
ZTEditResult SelectHarmonics(ZT_ParSet& set);

// Logs "Partial %d, average %f Hz" (info level) for every selected partial:
// the amplitude-weighted mean frequency of its selected breakpoints, 0 when
// their amplitudes sum to 0. Needs a selection; asks above 128 partials.
ZTEditResult PrintAverageFrequencies(ZT_ParSet& set);

// Is the breakpoint at (time, frequency) inside a lasso outline? The view
// supplies one that converts to its own coordinates.
using ZTRegionTest = std::function<bool(float time, float frequency)>;

// Area selection, for the rectangle, band and lasso tools and zolta-cli:
// the breakpoints with tmin ≤ time < tmax and fmin ≤ frequency < fmax
// (and inside region, when given) form runs that are combined with each
// partial's selection by mode: replace (selection cleared first) and add
// insert the runs, remove erases them, intersect keeps the selection only
// inside the runs (a partial outside the box loses its selection). With
// wholePartials any inside breakpoint stands for its whole partial. Infinite
// bounds are allowed (a time band: fmin = −inf, fmax = +inf), NaN bounds
// are refused; corners may come in either order. The box is closed below
// and open above, for each breakpoint and for the partial's own span. Needs
// partials with at least three values per breakpoint.
ZTEditResult SelectPointsIntersecting(ZT_ParSet& set, float tmin, float tmax, float fmin, float fmax,
                                      int mode, bool wholePartials, const ZTRegionTest& region = nullptr);

// For commands that have no mode of their own (all, none, inverse,
// complete partials, harmonics): remember the selection, run the command,
// then combine its result with what was remembered by mode (replace keeps
// the result, add unites, remove takes the result away from the old
// selection, intersect keeps what both hold). Partials are matched by index,
// so the command must not add or remove partials in between.
std::vector<ZT_ParSelection> SnapshotSelection(const ZT_ParSet& set);
void CombineSelection(ZT_ParSet& set, const std::vector<ZT_ParSelection>& before, int mode);

// The dialog texts of the two threshold commands for a mode.
wxString AmplitudeThresholdTitle(int mode);
wxString AmplitudeThresholdPrompt(int mode);
wxString DurationThresholdTitle(int mode);
wxString DurationThresholdPrompt(int mode);
// The first texts the threshold dialogs offer: "-60" dB and "0.1" seconds.
extern const char* const kAmplitudeThresholdInitialText;
extern const char* const kDurationThresholdInitialText;
