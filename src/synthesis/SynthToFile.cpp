// The inverse-FFT method of synthesis to a sound file: the realtime model
// driven offline, buffer by buffer, without an audio device.

#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundFileWriter.h"
#include "synthesis/SynthModel.h"

#include "host/Progress.h"

#include <wx/log.h>

bool SynthModel::SynthToFile(ZT_ParSet* set, const wxString& path, bool applyControls) {
  SynthModel* model = gSynthControl;
  if (!model || model->playing) return false;

  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  if (!SetupDefaultSoundFormat(&info)) return false;
  ZTSoundFileWriter file;
  if (!file.Open(path, info)) return false;

  StProgressDialog progress("Synthesize", "Synthesizing file...");
  // Init derives the play's length from the speed, so whether the controls
  // count must be settled before it.
  model->useControls = applyControls;
  if (!model->Init(set)) {
    model->useControls = true;
    wxLogError("initializing synth model failed");
    return false;
  }
  model->playing = true;
  model->partialLimit = model->tableCapacity;

  const int hop = model->hopSize;
  std::vector<float> stereo(2 * static_cast<size_t>(hop)), mono(hop);
  long written = 0;
  bool ok = true;
  for (;;) {
    if (model->SynthesizeBuffer(nullptr, stereo.data(), hop, 0.0) == 1 || !model->playing) break;
    for (int i = 0; i < hop; ++i) mono[i] = stereo[2 * i];
    if (!file.Write(mono.data(), hop)) {
      ok = false;
      break;
    }
    written += hop;
    if (!SetReadProgress(written, model->totalSamples > 0 ? model->totalSamples : 1)) break;
  }
  model->playing = false;
  model->useControls = true;
  return ok;
}
