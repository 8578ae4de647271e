#pragma once
// Structural edits: the commands that change which partials exist (Cut,
// Copy, Paste, Clear, Split, Slice, Join, New From Selection, adding a
// drawn partial) and the process-wide partial clipboard they share.
//
// Every command but Paste and AddPartialToSet needs partials and a
// selection (set.hasSelection) and otherwise does nothing (done false).
// Each change is exactly one undo step in the current manager
// (ZTUndoManager::Current(); none: the change is not recorded): the set
// operations record their own items inside the step, so Undo restores the
// set bit for bit, and the step is closed even when the edit stops partway
// (an exception), so what was recorded stays one complete step. Copy and New
// From Selection change no document and record nothing. Main thread only.

#include "editing/EditResult.h"

#include <memory>

class ZT_Par;
class ZT_ParSet;

// The clipboard slot a front end owns (ZTDocument::sClipboard): null until
// the first Cut or Copy, which delete the set held and put a new one in,
// even when nothing was copied into it. It holds one unselected partial per
// selected run, at its own times.

// Selected runs move from set into a new clipboard; what is left of each
// cut partial stays, its unselected stretches as partials of their own.
// Nothing stays selected.
ZTEditResult CutSelection(ZT_ParSet& set, ZT_ParSet*& clipboard);
// Copies of the selected runs become the new clipboard; set is unchanged.
ZTEditResult CopySelection(ZT_ParSet& set, ZT_ParSet*& clipboard);
// Copies of every clipboard partial are appended to set and become its
// whole selection. With marker ≥ 0 they are shifted so that the
// clipboard's earliest start lands on marker (seconds); a negative marker
// keeps their times. Needs a clipboard (it may be empty: then nothing).
// Copies take set's values per breakpoint, or the clipboard's when set is
// empty.
ZTEditResult PasteClipboard(ZT_ParSet& set, ZT_ParSet* clipboard, float marker);
// Paste in time, as a sound editor inserts: every breakpoint at or after
// at (seconds, 0 or later) moves later by the clipboard's duration (its
// latest end minus its earliest start), then copies of every clipboard
// partial are added from at on, as Paste adds them, and become the whole
// selection. A partial that sounds across at (starts before it, ends after
// it) is split there: its part before at stays, its part from at on moves
// with the rest, and both parts get a breakpoint at the split (the partial's
// values at at, interpolated), so the material on either side of the gap
// is kept whole. A partial that ends exactly at at stays; one that starts at
// or after it moves whole. Needs a clipboard with partials; one undo step.
// A time that is not finite or is negative is refused.
ZTEditResult InsertClipboard(ZT_ParSet& set, ZT_ParSet* clipboard, float at);
// The selected runs are deleted.
ZTEditResult ClearSelection(ZT_ParSet& set);
// Selected partials are cut at the start of every selected run, each piece
// running to the next; all pieces selected.
ZTEditResult SplitSelection(ZT_ParSet& set);
// Selected partials are cut into their selected and unselected runs; the
// selected runs stay selected.
ZTEditResult SliceSelection(ZT_ParSet& set);
// The selected partials, in order of start time, are joined end to end into
// the earliest: each later one contributes its breakpoints from the current
// end on (a zero-amplitude end point is dropped first), keeps its earlier
// head as a shorter unselected partial, or leaves the set when all of it was
// taken; one lying wholly within the joined span is left alone. The joined
// partial keeps its harmonic number only when every partial that
// contributed breakpoints has the same one, else it has none. Asks
// through WarnLargeSelection above 512 partials (no: nothing changes).
ZTEditResult JoinSelection(ZT_ParSet& set);
// A new set holding one unselected partial per selected run, shifted so
// that the earliest selected breakpoint time becomes 0; null without a
// selection. set is unchanged.
std::unique_ptr<ZT_ParSet> NewSetFromSelection(ZT_ParSet& set);
// The pencil tool's partial: takes ownership of partial, appends a copy of
// it to set as the whole selection (one undo step) and destroys it.
ZTEditResult AddPartialToSet(ZT_ParSet& set, std::unique_ptr<ZT_Par> partial);
