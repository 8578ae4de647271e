// The synthesis model's live playback: start and stop on the audio output
// stream, with the statistics of the previous play.

#include "audio/AudioOutput.h"
#include "synthesis/SynthModel.h"

#include <wx/log.h>

bool SynthModel::SynthPlay(ZT_ParSet* set, bool start, bool force, bool sameSetOnly) {
  if (start) {
    if (!force && playing) return false;
  } else if (!force || (sameSetOnly && set != playSet)) {
    return false;
  }
  if (!SetupPortAudio(false)) return false;
  PaStream* stream = PortAudioStream();
  const PaError active = Pa_IsStreamActive(stream);
  if (active < 0) {
    wxLogError("invalid audio stream: %s", wxString(Pa_GetErrorText(active), wxConvLibc));
    return false;
  }
  // Returns only once the callback has delivered its last buffer: from
  // here on the audio thread no longer touches the model.
  if (!streamStopped && Pa_StopStream(stream) == paNoError) streamStopped = true;
  playing = false;
  playSet = nullptr;
  if (!start || active == 1) return false;

  if (stateTable->failedInsertions > 0) wxLogMessage("Table full events: %d", stateTable->failedInsertions);
  if (maxSkipped >= 0) {
    wxLogMessage("Maximum skipped partials: %d", maxSkipped);
    wxLogMessage("Maximum computed partials: %d", maxComputed);
  }
  if (!Init(set) || !initialized) {
    wxLogError("initializing synth model failed");
    return false;
  }
  // Playing before the first callback can look at the flag.
  playing = true;
  const PaError error = Pa_StartStream(stream);
  streamStopped = false;
  if (error != paNoError) {
    wxLogError("could not start audio stream: %s", wxString(Pa_GetErrorText(error), wxConvLibc));
    playing = false;
    return false;
  }
  return true;
}

bool SynthModel::SynthStop(ZT_ParSet* set, bool sameSetOnly) {
  return gSynthControl && gSynthControl->SynthPlay(set, false, true, sameSetOnly);
}

bool SynthModel::ToggleSynthPlay(ZT_ParSet* set) {
  return gSynthControl && gSynthControl->SynthPlay(set, true, true, false);
}

const char* const kPlaybackDeviceLostText = "Playback stopped: the audio device is no longer available";

bool EndPlaybackOfLostStream() {
  SynthModel* model = gSynthControl;
  PaStream* stream = PortAudioStream();
  if (!model || !model->playing || !stream) return false;
  if (Pa_IsStreamActive(stream) == 1) return false;
  // The callback clears the flag before the stream goes inactive: a play
  // that ended by itself reads as not playing here.
  if (!model->playing) return false;
  SynthModel::SynthStop(model->playSet, false);
  if (model->playing) {
    // The stop was refused (the device cannot even be set up any more); the
    // audio thread is gone, so the play ends here. The next start stops the
    // stream first, as after any play that ended without a stop.
    model->playing = false;
    model->playSet = nullptr;
  }
  return true;
}
