// ZTDocument: the structural edits (Cut, Copy, Paste, Insert, Clear, Split,
// Slice, Join, New From Selection, the pencil tool's AddPartial) and the clipboard
// they share across every document window (sClipboard). The work is the
// core's (editing/StructuralEdits.h); each change is one undo step there.

#include "editing/StructuralEdits.h"
#include "ui/Document.h"
#include "ui/WindowState.h"

#include <algorithm>
#include <memory>

void ZTDocument::SetClipboard(ZT_ParSet* set) {
  if (set == sClipboard) return;
  delete sClipboard;
  sClipboard = set;
}

ZT_ParSet* ZTDocument::TakeClipboard() {
  ZT_ParSet* set = sClipboard;
  sClipboard = nullptr;
  return set;
}

void ZTDocument::OnCut(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials) ApplyEdit(CutSelection(*partials, sClipboard));
}

void ZTDocument::OnCopy(wxCommandEvent&) {
  if (partials) ApplyEdit(CopySelection(*partials, sClipboard));
}

// The pasted partials begin at this window's playback marker, when it has
// one.
void ZTDocument::OnPaste(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials && sClipboard) ApplyEdit(PasteClipboard(*partials, sClipboard, markerTime));
}

// Paste in time at this window's playback marker: what lies from the
// marker on moves later to make room for the clipboard.
void ZTDocument::OnInsert(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials && sClipboard) ApplyEdit(InsertClipboard(*partials, sClipboard, std::max(0.0f, markerTime)));
}

void ZTDocument::OnClear(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials) ApplyEdit(ClearSelection(*partials));
}

void ZTDocument::OnSplit(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials) ApplyEdit(SplitSelection(*partials));
}

void ZTDocument::OnSlice(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials) ApplyEdit(SliceSelection(*partials));
}

void ZTDocument::OnJoin(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials) ApplyEdit(JoinSelection(*partials));
}

// A new window receives copies of the selected runs, moved so that the
// earliest of them starts at 0; this document is unchanged.
void ZTDocument::OnNewFromSelection(wxCommandEvent&) {
  if (!partials || partials->count == 0 || !partials->hasSelection) return;
  std::unique_ptr<ZT_ParSet> copy = NewSetFromSelection(*partials);
  if (!copy) return;
  ZTDocument* doc = CreateNewZTDocument(true);
  if (!doc) return;
  boost::scoped_ptr<ZT_ParSet> set(copy.release());
  doc->SetPartials(set, true);
  doc->SetDirty(true);
  doc->ShowNewDocument();
  ZTWindowState::UpdateMenuWindow();
}

void ZTDocument::AddPartial(ZT_Par* p) {
  std::unique_ptr<ZT_Par> partial(p);
  StEditCommand scope(*this);
  if (partials) ApplyEdit(AddPartialToSet(*partials, std::move(partial)));
}
