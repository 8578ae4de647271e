// ZTDocument: the value edits (transpose, amplitude, fades, time and
// frequency shift, time scaling, flip, frequency warp) with their dialogs,
// and Undo and Redo. The work is the core's (editing/Transforms.h,
// FrequencyWarp.h, EditScopes.h);
// this file asks for the amounts and keeps the window in step.

#include "editing/EditScopes.h"
#include "editing/FrequencyWarp.h"
#include "editing/Transforms.h"
#include "editing/UndoManager.h"
#include "host/HostServices.h"
#include "ui/AmountTexts.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/FrequencyWarpDialog.h"
#include "ui/Scroller.h"
#include "ui/View.h"

bool ZTDocument::ApplyEdit(const ZTEditResult& result) {
  if (result.Refused()) {
    ShowErrorDialog(result.error, " ");
    return false;
  }
  if (result.dataChanged) SetDirty(true);
  if (result.timeLimitsChanged && view) view->UpdateTimeLimits();
  if (result.dataChanged || result.timeLimitsChanged) {
    if (scroller) scroller->Refresh(true);
  }
  if (view) view->Refresh(false);
  return result.done;
}

ZTDocument::StEditCommand::StEditCommand(ZTDocument& doc) : doc_(doc), outer_(!doc.editCommandRunning) {
  doc_.editCommandRunning = true;
  ZTUndoManager::SetCurrentManager(doc_.undoManager.get());
}

ZTDocument::StEditCommand::~StEditCommand() {
  if (outer_) doc_.editCommandRunning = false;
}

void ZTDocument::RecordEditUndoRedo(int phase, bool all) {
  if (!partials) return;
  // The bracket records into this window's own history, even while the
  // toolkit has just given the activation to another window.
  ZTUndoManager* const previous = ZTUndoManager::Current();
  ZTUndoManager::SetCurrentManager(undoManager.get());
  ::RecordEditUndoRedo(partials.get(), phase, all);
  ZTUndoManager::SetCurrentManager(previous);
}

void ZTDocument::RecordPartialEdit(int partial, int phase) {
  if (!partials) return;
  ZTUndoManager* const previous = ZTUndoManager::Current();
  ZTUndoManager::SetCurrentManager(undoManager.get());
  if (ZTUndoManager* undo = ZTUndoManager::Current()) {
    if (phase == 0) undo->StartRecord();
    undo->DoRecordEditPartial(partials.get(), partial, phase);
    if (phase == 1) undo->StopRecord();
  }
  ZTUndoManager::SetCurrentManager(previous);
}

bool ZTDocument::DoTranspose(float ratio, bool all) {
  return partials && ApplyEdit(EditTranspose(*partials, ratio, all));
}

bool ZTDocument::DoScaleAmp(float dB, bool all) {
  return partials && ApplyEdit(EditScaleAmp(*partials, dB, all));
}

bool ZTDocument::DoFadeAmp(float seconds, bool fadeOut) {
  return partials && ApplyEdit(EditFadeAmp(*partials, seconds, fadeOut));
}

bool ZTDocument::DoShiftTimeFreq(float dt, float df, bool rebuildTimeIndex, bool all) {
  return partials && ApplyEdit(EditShiftTimeFreq(*partials, dt, df, rebuildTimeIndex, all));
}

bool ZTDocument::DoShiftFreq(float df, bool all) { return DoShiftTimeFreq(0.0f, df, false, all); }

bool ZTDocument::DoShiftTime(float dt, bool rebuildTimeIndex, bool all) {
  return DoShiftTimeFreq(dt, 0.0f, rebuildTimeIndex, all);
}

bool ZTDocument::DoScaleTime(float factor, bool rebuildTimeIndex, bool shiftFollowing, bool all,
                             bool& followersCollected, std::vector<int>& followers) {
  return partials && ApplyEdit(EditScaleTime(*partials, factor, rebuildTimeIndex, shiftFollowing, all,
                                             followersCollected, followers));
}

namespace {

// The remembered text of each amount command; Fade In and Fade Out share
// one.
wxString& TextOf(ZTTransform command) {
  switch (command) {
  case ZTTransform::Transpose:
    return ZTAmountTexts::Get(ZTAmountTexts::kTranspose);
  case ZTTransform::ChangeAmplitude:
    return ZTAmountTexts::Get(ZTAmountTexts::kChangeAmplitude);
  case ZTTransform::FadeIn:
  case ZTTransform::FadeOut:
    return ZTAmountTexts::Get(ZTAmountTexts::kFade);
  case ZTTransform::TimeShift:
    return ZTAmountTexts::Get(ZTAmountTexts::kTimeShift);
  case ZTTransform::FrequencyShift:
    return ZTAmountTexts::Get(ZTAmountTexts::kFrequencyShift);
  case ZTTransform::ScaleTime:
    break;
  }
  return ZTAmountTexts::Get(ZTAmountTexts::kScaleTime);
}

// Asks for the command's amount (its remembered text offered again) and
// runs the whole command, which checks the amount, skips the neutral value
// and makes one undo step. Cancel or text that is not a number: nothing.
void RunAmountCommand(ZTDocument& doc, ZTTransform command) {
  ZTDocument::StEditCommand scope(doc);
  ZT_ParSet* set = doc.Partials();
  if (!set || set->count == 0) return;
  if ((command == ZTTransform::FadeIn || command == ZTTransform::FadeOut) && !set->hasSelection) return;
  const ZTTransformText& text = TransformText(command);
  double amount = 0.0;
  if (!ZTAmountTexts::Ask(text.title, text.prompt, text.units, TextOf(command), amount)) return;
  doc.ApplyEdit(RunTransformCommand(*set, command, amount));
}

} // namespace

void ZTDocument::OnTranspose(wxCommandEvent&) { RunAmountCommand(*this, ZTTransform::Transpose); }
void ZTDocument::OnScaleAmp(wxCommandEvent&) { RunAmountCommand(*this, ZTTransform::ChangeAmplitude); }
void ZTDocument::OnFadeAmp(wxCommandEvent& event) {
  RunAmountCommand(*this, event.GetId() == kCmdFadeOut ? ZTTransform::FadeOut : ZTTransform::FadeIn);
}
void ZTDocument::OnShiftTime(wxCommandEvent&) { RunAmountCommand(*this, ZTTransform::TimeShift); }
void ZTDocument::OnShiftFreq(wxCommandEvent&) { RunAmountCommand(*this, ZTTransform::FrequencyShift); }
void ZTDocument::OnScaleTime(wxCommandEvent&) { RunAmountCommand(*this, ZTTransform::ScaleTime); }

void ZTDocument::OnFlipFreq(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials) ApplyEdit(RunFlipFrequencies(*partials));
}

// The dialog reads and checks the warp (a Scala file included); the warp
// is one undo step of the selected partials, or of all without a selection.
void ZTDocument::OnFrequencyWarp(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (!partials || partials->count == 0) return;
  ZTFrequencyWarpDialog dialog;
  if (dialog.ShowModal() != wxID_OK) return;
  ApplyEdit(RunFrequencyWarp(*partials, dialog.Warp()));
}

// Undo and Redo work on this document's own history. A step taken changes
// the partials, so the document counts as modified again: closing after an
// undo asks before it drops the undone state.
void ZTDocument::OnUndo(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials) ApplyEdit(UndoEdit(undoManager.get(), *partials));
}

void ZTDocument::OnRedo(wxCommandEvent&) {
  StEditCommand scope(*this);
  if (partials) ApplyEdit(RedoEdit(undoManager.get(), *partials));
}
