// ZTDocument: realtime playback of the document's partials. Play and stop,
// the toggle on Ctrl+Space and the space bar, the playback speed menu and
// its "Other..." dialog. The transport window changes the other controls.

#include "audio/AudioOutput.h"
#include "synthesis/SynthModel.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/ModalDialog.h"
#include "ui/Modifiers.h"

#include <wx/event.h>

namespace {

// The time scale of a speed menu item; 0 for "Other...".
float MenuTimeScale(int id) {
  switch (id) {
  case kCmdSpeed1x:
    return 1.0f;
  case kCmdSpeed2x:
    return 0.5f;
  case kCmdSpeedHalf:
    return 2.0f;
  case kCmdSpeedQuarter:
    return 4.0f;
  case kCmdSpeedEighth:
    return 8.0f;
  case kCmdSpeedOther:
    return 0.0f;
  default:
    return 1.0f;
  }
}

} // namespace

float ZTDocument::SpeedMenuTimeScale(int id) { return MenuTimeScale(id); }

bool ZTDocument::DoSynthRT(bool selectionOnly, bool fromMarker, bool toggle) {
  SynthModel* model = gSynthControl;
  if (!model || (!toggle && model->playing)) return false;
  model->startTime = fromMarker ? markerTime : -1.0f;
  model->selectionOnly = selectionOnly;
  const bool started = toggle ? SynthModel::ToggleSynthPlay(partials.get())
                              : model->SynthPlay(partials.get(), true, false, false);
  // Without a device the request would otherwise fail without a word.
  if (!started && AudioOutputMissing()) SetStatusText("No audio output device", 0);
  needsUIUpdate = true;
  return started;
}

bool ZTDocument::HandlePlaybackKey(wxKeyEvent& event) {
  // Command and Option keep the space bar out of playback; Control plays
  // from the start (Ctrl+Space is also the Synthesize Realtime shortcut).
  if (event.GetKeyCode() != WXK_SPACE || ZTModifiers::CommandDown(event) || ZTModifiers::OptionDown(event))
    return false;
  DoSynthRT(ZTModifiers::ShiftDown(event), !ZTModifiers::ControlDown(event), true);
  return true;
}

void ZTDocument::OnSynthRT(wxCommandEvent&) {
  if (partials && partials->count > 0) DoSynthRT(false, false, true);
}

void ZTDocument::OnSynthPlay(wxCommandEvent&) {
  if (partials && partials->count > 0) DoSynthRT(false, true, false);
}

void ZTDocument::OnSynthStop(wxCommandEvent&) {
  SynthModel::SynthStop(partials.get(), false);
  needsUIUpdate = true;
}

void ZTDocument::OnSetSpeed(wxCommandEvent& event) {
  float timeScale = MenuTimeScale(event.GetId());
  if (event.GetId() == kCmdSpeedOther) {
    timeScale = gSynthControl ? float(gSynthControl->timeScale) : 1.0f;
    wxString text;
    ZTAmountDialog dialog("Set Playback Speed", "Playback rate:", "times original speed", &text);
    double x = 0.0;
    if (dialog.ShowModal() == wxID_OK && text.ToDouble(&x) && x > 0.0 && x <= 100000.0)
      timeScale = static_cast<float>(1.0 / x);
  }
  // The transport window follows the model after the command.
  if (gSynthControl) gSynthControl->SetTimeScale(timeScale);
}
