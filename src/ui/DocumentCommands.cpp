// ZTDocument: the enabled and checked state of every command, the keys
// handled in code and the small commands that only set document, view or
// tool state.

#include "editing/UndoManager.h"
#include "host/HostServices.h"
#include "synthesis/SynthModel.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/FundamentalLayer.h"
#include "ui/Modifiers.h"
#include "ui/ProgressDialog.h"
#include "ui/Scroller.h"
#include "ui/SpectrogramUnderlay.h"
#include "ui/ToolModel.h"
#include "ui/View.h"
#include "ui/WindowState.h"

#include <algorithm>

namespace {

// The key's code with Shift taken off the punctuation a nudge uses, as
// keyboards report the shifted character for some of them.
int UnshiftedNudgeCode(int code) {
  // Turns the shifted character back into the key's own punctuation, so ':' acts as ';', '"' as
  // '\'', '_' as '-' and '+' as '='. Numpad minus and plus map to '-' and '='. Any other code
  // passes through unchanged.
  switch (code) {
  case ':': return ';';
  case '"': return '\'';
  case '_': return '-';
  case '+': return '=';
  case WXK_NUMPAD_SUBTRACT: return '-';
  case WXK_NUMPAD_ADD: return '=';
  default: return code;
  }
}

} // namespace

void ZTDocument::OnUpdateUI(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  // While the progress dialog exists, every command of this window is disabled and no check mark
  // is touched.
  if (gProgressDialog) {
    event.Enable(false);
    return;
  }
  // hasSelection needs hasPartials, so a selection flag left on an empty set enables nothing.
  const bool hasPartials = partials && partials->count > 0;
  const bool hasSelection = hasPartials && partials->hasSelection;
  const bool busy = SynthBusy();
  // True only while the synthesizer is busy with this document's own set. It gates Close and
  // Revert for this window alone; other windows stay closable during playback.
  const bool playingThis = busy && gSynthControl->playSet == partials.get();
  // Each case below narrows enable or only sets a check mark, and the result is applied once at
  // the end. A case that only checks therefore leaves its command enabled.
  bool enable = true;
  switch (id) {
  case kCmdNewFromSelection: case kCmdSelectNone: case kCmdSelectInverse: case kCmdSplit: case kCmdSlice:
  case kCmdJoin: case kCmdSelectHarmonics: case kCmdSelectComplete: case kCmdAverageFrequencies:
  case kCmdFadeIn: case kCmdFadeOut: case wxID_CUT: case wxID_COPY: case wxID_CLEAR:
    enable = hasSelection;
    break;
  case kCmdSelectByRule: case kCmdSelectBelowThreshold: case kCmdSelectBelowDuration: case kCmdPVOCSynthesis:
  case kCmdSynthRealtime: case kCmdTranspose: case kCmdScaleAmp: case kCmdTimeStretch: case kCmdTimeOffset:
  case 80: case kCmdFrequencyShift: case kCmdFrequencyFlip: case kCmdFrequencyWarp: case wxID_SELECTALL:
  case kCmdZoomToFit:
    enable = hasPartials;
    break;
  case kCmdSynthToFile: case kCmdSynthToNewFile: enable = hasPartials && !busy; break;
  case kCmdInsert: case wxID_PASTE: enable = sClipboard != nullptr; break;
  case kCmdSynthOscillators: case kCmdSynthOscillatorsPhase: case kCmdSynthInverseFFT:
    // synthMethod holds the chosen id's offset from kCmdSynthOscillators, as OnSetSynthMethod
    // stores it, so only the matching method item is checked.
    event.Check(synthMethod == id - kCmdSynthOscillators);
    break;
  case kCmdSynthSelectionOnly: event.Check(synthSelectionOnly); break;
  case kCmdSynthApplyControls: event.Check(synthApplyControls); break;
  case kCmdAreaWholePartials: event.Check(ZTToolModel::AreaWholePartials); break;
  case kCmdShowSpectrogram: event.Check(underlay && underlay->Shown()); break;
  case kCmdShowResidual:
    event.Check(underlay && underlay->Shown() && underlay->ShowsResidual());
    enable = hasPartials;
    break;
  // Updating the residual needs partials and an underlay that is shown and already in residual
  // mode.
  case kCmdUpdateResidual: enable = hasPartials && underlay && underlay->Shown() && underlay->ShowsResidual(); break;
  case kCmdShowFundamental: {
    // From the source sound, else from the partials: one of them is needed.
    const bool shown = fundamental && fundamental->Shown();
    event.Check(shown);
    int channel = 0;
    // Staying enabled while shown lets the layer be turned off even after the partials and the
    // source sound are gone.
    enable = shown || hasPartials || !ReadableSourceSound(&channel).empty();
    break;
  }
  case kCmdDistillHarmonics: case kCmdSelectHarmonicNumber: enable = hasPartials; break;
  case kCmdSynthPlay: enable = !busy; break;
  case kCmdSynthStop: enable = busy; break;
  case kCmdSpeed1x: case kCmdSpeed2x: case kCmdSpeedHalf: case kCmdSpeedQuarter: case kCmdSpeedEighth:
    // Without gSynthControl a time scale of 1 is assumed. The scale is narrowed to float before
    // the exact comparison with the menu item's scale.
    event.Check((gSynthControl ? float(gSynthControl->timeScale) : 1.0f) == SpeedMenuTimeScale(id));
    break;
  // Other is never checked, even when no fixed speed matches the current scale.
  case kCmdSpeedOther: event.Check(false); break;
  case wxID_CLOSE: enable = !playingThis; break;
  case wxID_EXIT: case wxID_CLOSE_ALL: enable = !busy; break;
  case wxID_SAVE: enable = dirty; break;
  case wxID_REVERT:
    // Needs a path to read back, which is one of the same three paths OnRevert tries, plus unsaved
    // changes and a set that is not playing.
    enable = (!filePath.empty() || !dataPath.empty() || !importPath.empty()) && dirty && !playingThis;
    break;
  case wxID_UNDO: enable = ZTUndoManager::Current() && ZTUndoManager::Current()->UndoAvailable(); break;
  case wxID_REDO: enable = ZTUndoManager::Current() && ZTUndoManager::Current()->RedoAvailable(); break;
  case kCmdExportTextFrames: case kCmdExportTextPartials: case kCmdExportSDIFResampled: case kCmdExportSDIFExact:
  case kCmdExportSDIFRBEP: case kCmdExportColl: case kCmdExportSDIF1HRM:
    // The export format is kept in ZTWindowState rather than per window, so each window checks the
    // same item.
    event.Check(id == ZTWindowState::ExportFormat());
    break;
  // These ids are always disabled.
  case 34: case 35: case 47: case 57: case 58: case 81: case 85: case 86:
  case 87: case 88: case 89:
    enable = false;
    break;
  default: break;
  }
  if (id == wxID_EXIT || id == wxID_PREFERENCES) {
    // Left to the application, which disables them while a dialog is up.
    if (ZTWindowState::ModalDialogOpen()) enable = false;
  }
  event.Enable(enable);
}

void ZTDocument::OnKeyDown(wxKeyEvent& event) {
  // Escape stops the spectrogram or the fundamental being computed.
  if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
    const bool stoppedPicture = underlay && underlay->Cancel();
    const bool stoppedFundamental = fundamental && fundamental->Cancel();
    // Escape is consumed only when it actually cancelled a computation; otherwise it goes on like
    // any other key.
    if (stoppedPicture || stoppedFundamental) return;
  }
  // An empty document handles no keys here and hands every one on.
  if (IsEmpty()) {
    event.Skip();
    return;
  }
  // Playback keys are tried before nudges, so a key both would take acts as a playback key. After
  // either, UpdateWindowUI refreshes the command states at once.
  if (HandlePlaybackKey(event)) {
    UpdateWindowUI(wxUPDATE_UI_NONE);
    return;
  }
  if (HandleNudgeKey(event)) {
    UpdateWindowUI(wxUPDATE_UI_NONE);
    return;
  }
  event.Skip();
}

bool ZTDocument::HandleNudgeKey(const wxKeyEvent& event) {
  // A nudge needs a selection and the nudge modifier. Shift multiplies the time and frequency
  // steps by 5.
  if (!partials || !partials->hasSelection || !ZTModifiers::NudgeDown(event)) return false;
  const int code = UnshiftedNudgeCode(event.GetKeyCode());
  const bool frequency = ZTModifiers::NudgeFrequencyDown(event);
  const float step = event.ShiftDown() ? 5.0f : 1.0f;
  StEditCommand scope(*this);
  // With the frequency modifier held, ';' and '\'' skip this branch and reach the check below,
  // which returns false, so the key goes on to Skip.
  if ((code == ';' || code == '\'') && !frequency) {
    const float d = code == ';' ? -1.0f : 1.0f;
    // Recording before (phase 0) and after (phase 1) the shift makes the nudge one undo step of
    // the selection.
    RecordEditUndoRedo(0, false);
    // The time step is 4 divided by HScale. With HScale 200, a plain nudge moves by 0.02 and a
    // shifted one by 0.1.
    DoShiftTimeFreq(d * step * 4.0f / view->HScale(), 0.0f, true, false);
    RecordEditUndoRedo(1, false);
    view->Refresh();
    return true;
  }
  if (code != '-' && code != '=') return false;
  const float d = code == '-' ? -1.0f : 1.0f;
  RecordEditUndoRedo(0, false);
  // The frequency step is 2 divided by VScale, so VScale 0.5 gives 4, or 20 with Shift. Amplitude
  // ignores step: it moves 1.5 dB, and Shift gives 6 dB rather than 7.5.
  if (frequency)
    DoShiftTimeFreq(0.0f, d * step * 2.0f / view->VScale(), false, false);
  else
    DoScaleAmp(d * 1.5f * (event.ShiftDown() ? 4.0f : 1.0f), false);
  view->Refresh();
  RecordEditUndoRedo(1, false);
  return true;
}

void ZTDocument::OnZoom(wxCommandEvent& event) {
  // 1.25 and 0.8 are reciprocals, so one zoom in followed by one zoom out returns to the same
  // scale.
  switch (event.GetId()) {
  case kCmdZoomInTime: scroller->ZoomXY(1.25f, 1.0f); break;
  case kCmdZoomOutTime: scroller->ZoomXY(0.8f, 1.0f); break;
  case kCmdZoomInFreq: scroller->ZoomXY(1.0f, 1.25f); break;
  case kCmdZoomOutFreq: scroller->ZoomXY(1.0f, 0.8f); break;
  case kCmdZoomIn: scroller->ZoomXY(1.25f, 1.25f); break;
  case kCmdZoomOut: scroller->ZoomXY(0.8f, 0.8f); break;
  case kCmdZoomReset: scroller->ZoomReset(); break;
  case kCmdZoomToFit: scroller->ZoomToFit(); break;
  default: break;
  }
}

void ZTDocument::OnRewindMark(wxCommandEvent&) { view->SetMarkerTime(0.0f); }

void ZTDocument::OnScroll(wxScrollEvent& event) { scroller->OnScroll(event); }

void ZTDocument::OnScrollStep(wxCommandEvent& event) {
  // Builds a scroll event for one line or one page and hands it to the scroller as if it came from
  // a scrollbar. Unknown ids return before any scrolling.
  wxEventType type = wxEVT_SCROLL_LINEDOWN;
  int orientation = wxHORIZONTAL;
  switch (event.GetId()) {
  case kCmdScrollRight: type = wxEVT_SCROLL_LINEDOWN; break;
  case kCmdScrollLeft: type = wxEVT_SCROLL_LINEUP; break;
  case kCmdScrollUp: type = wxEVT_SCROLL_LINEUP; orientation = wxVERTICAL; break;
  case kCmdScrollDown: type = wxEVT_SCROLL_LINEDOWN; orientation = wxVERTICAL; break;
  case kCmdPageLeft: type = wxEVT_SCROLL_PAGEUP; break;
  case kCmdPageRight: type = wxEVT_SCROLL_PAGEDOWN; break;
  case kCmdPageUp: type = wxEVT_SCROLL_PAGEUP; orientation = wxVERTICAL; break;
  case kCmdPageDown: type = wxEVT_SCROLL_PAGEDOWN; orientation = wxVERTICAL; break;
  default: return;
  }
  wxScrollEvent scroll(type, 0, 0, orientation);
  scroller->OnScroll(scroll);
}

void ZTDocument::OnScrollHomeEnd(wxCommandEvent& event) {
  const wxSize client = view->GetClientSize();
  const int y = std::max(0, view->VirtualHeight() - client.y);
  // Both Home and End move to the bottom of the virtual area, then to the left or right end. For
  // example, a virtual width of 1000 with a client width of 400 puts End at x 600. Both offsets
  // are clamped at 0 when the view is larger.
  const int x = event.GetId() == kCmdScrollHome ? 0 : std::max(0, view->VirtualWidth() - client.x);
  scroller->SetScroll(x, y, true);
}

void ZTDocument::OnToolSelected(wxCommandEvent& event) {
  ZTToolModel::DoSetTool(event.GetId(), true);
  // The cursor is updated at once, if there is a view, so it matches the new tool without waiting
  // for mouse movement.
  if (view) view->AdjustCursor();
}

void ZTDocument::OnSetAreaWholePartials(wxCommandEvent& event) {
  // AreaWholePartials is static in ZTToolModel, so the choice applies to every window. OnUpdateUI
  // reads it back for the check mark.
  ZTToolModel::AreaWholePartials = event.IsChecked();
}

void ZTDocument::OnExportFormat(wxCommandEvent& event) {
  const int id = event.GetId();
  // Ids outside the export range are ignored. A different format forgets this window's export
  // path, so the next Export asks for a file with the new extension instead of reusing the old
  // name.
  if (id < kCmdExportTextFrames || id > kCmdExportSDIF1HRM) return;
  if (id != ZTWindowState::ExportFormat()) {
    ZTWindowState::SetExportFormat(id);
    exportPath.clear();
  }
}

// The offset from kCmdSynthOscillators is what OnUpdateUI compares to check the matching method
// item.
void ZTDocument::OnSetSynthMethod(wxCommandEvent& event) { synthMethod = event.GetId() - kCmdSynthOscillators; }
void ZTDocument::OnSetSynthSelection(wxCommandEvent& event) { synthSelectionOnly = event.IsChecked(); }
void ZTDocument::OnSetSynthControls(wxCommandEvent& event) { synthApplyControls = event.IsChecked(); }

void ZTDocument::OnUnimplemented(wxCommandEvent&) { ShowErrorDialog("This command is not yet implemented.", " "); }

void ZTDocument::OnNewCodeWindow(wxCommandEvent&) {}

// The application runs the analysis dialog: the command goes on to it.
void ZTDocument::OnAnalyzeCommand(wxCommandEvent& event) { event.Skip(); }
