/*
 * Owns the process's single output stream in file-scope state: gPAInited, gPAstream and
 * gPAdeviceID record whether the library has started and which device the open stream uses.
 * SetupPortAudio starts the library, turns the wanted device name into an index, and then keeps,
 * replaces or opens the stream. Every failure goes through Fail, so LastAudioSetup and
 * AudioOutputMissing can report why. EndPortAudio resets all three values, and the callback feeds
 * each buffer from the SynthModel.
 */
#include "audio/AudioOutput.h"

#include "audio/PlaybackWake.h"
#include "audio/QuietAudio.h"
#include "host/HostServices.h"
#include "host/Preferences.h"
#include "synthesis/SynthModel.h"

#include <wx/log.h>

bool gPAInited = false;
PaStream* gPAstream = nullptr;
int gPAdeviceID = -1;

namespace {
// Starts at kReady, so AudioOutputMissing stays false until a setup has actually failed.
ZTAudioSetup sLastSetup = ZTAudioSetup::kReady;
wxString sDeviceOverride;

wxString ErrorText(PaError code) { return wxString(Pa_GetErrorText(code), wxConvLibc); }

// Records the reason and returns false, so each failing path of SetupPortAudio is a single return
// Fail(...).
bool Fail(ZTAudioSetup why) {
  sLastSetup = why;
  return false;
}
} // namespace

bool StartPortAudio() {
  if (gPAInited) return true;
  QuietAudioLibraries();
  const PaError error = Pa_Initialize();
  if (error != paNoError) {
    wxLogError("could not initialize port audio: %s", ErrorText(error));
    return false;
  }
  gPAInited = true;
  return true;
}

bool EndPortAudio() {
  if (!gPAInited) return true;
  // Cleared before terminating, so a failed Pa_Terminate still counts as ended and the next
  // StartPortAudio initializes again.
  gPAInited = false;
  const PaError error = Pa_Terminate();
  gPAstream = nullptr; // closed by the library
  gPAdeviceID = -1;
  if (error != paNoError) {
    wxLogError("could not terminate port audio: %s", ErrorText(error));
    return false;
  }
  return true;
}

wxString PortAudioFullDeviceName(int deviceIndex) {
  if (!gPAInited || deviceIndex < 0) return wxString();
  const PaDeviceInfo* info = Pa_GetDeviceInfo(deviceIndex);
  if (!info) return wxString();
  const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
  return wxString(api && api->name ? api->name : "", wxConvLibc) + " " +
         wxString(info->name ? info->name : "", wxConvLibc);
}

std::vector<wxString> PortAudioOutputDeviceNames() {
  std::vector<wxString> names;
  if (!gPAInited) return names;
  const int count = Pa_GetDeviceCount();
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info && info->maxOutputChannels > 0) names.push_back(PortAudioFullDeviceName(i));
  }
  return names;
}

wxString PortAudioDefaultOutputDeviceName() {
  if (!gPAInited) return wxString();
  return PortAudioFullDeviceName(Pa_GetDefaultOutputDevice());
}

void SetAudioDeviceOverride(const wxString& fullName) { sDeviceOverride = fullName; }

PaStream* PortAudioStream() { return gPAstream; }

ZTAudioSetup LastAudioSetup() { return sLastSetup; }

bool AudioOutputMissing() {
  return sLastSetup == ZTAudioSetup::kNoLibrary || sLastSetup == ZTAudioSetup::kNoDevice;
}

bool SetupPortAudio(bool checkOnly) {
  if (!StartPortAudio()) return Fail(ZTAudioSetup::kNoLibrary);

  wxString wanted = sDeviceOverride;
  if (wanted.empty()) ReadPref("portaudio_output_device", &wanted);

  // The default device is the fallback, and only an output device whose full name equals wanted
  // replaces it. With no default and no match, the -1 fails below.
  int candidate = Pa_GetDefaultOutputDevice();
  const int count = Pa_GetDeviceCount();
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (!info || info->maxOutputChannels <= 0) continue;
    if (PortAudioFullDeviceName(i) == wanted) {
      candidate = i;
      break;
    }
  }
  if (candidate < 0) return Fail(ZTAudioSetup::kNoDevice);
  // Already open on the wanted device, so the running stream is left untouched.
  if (gPAstream && gPAdeviceID == candidate) {
    sLastSetup = ZTAudioSetup::kReady;
    return true;
  }
  if (checkOnly) return Fail(ZTAudioSetup::kNotOpen);

  if (gPAstream) {
    Pa_StopStream(gPAstream);
    const PaError error = Pa_CloseStream(gPAstream);
    if (error != paNoError) wxLogError("could not close audio stream: %s", ErrorText(error));
    gPAstream = nullptr;
    // Tells the model the stream is gone, so SynthPlay does not stop it again and treats the new
    // stream as stopped.
    if (gSynthControl) gSynthControl->streamStopped = true;
  }

  const PaDeviceInfo* info = Pa_GetDeviceInfo(candidate);
  if (!info) return Fail(ZTAudioSetup::kNoDevice);
  SynthModel* model = SynthModel::SetupSynthModel();
  PaStreamParameters output{};
  output.device = candidate;
  output.channelCount = 2;
  output.sampleFormat = paFloat32;
  output.suggestedLatency = info->defaultHighOutputLatency;
  output.hostApiSpecificStreamInfo = nullptr;
  // Frames per buffer equal the model's hop, so each callback synthesizes one hop, and the model
  // itself is the callback's userData.
  const PaError error = Pa_OpenStream(&gPAstream, nullptr, &output, 44100.0, model->hopSize, paClipOff,
                                      synthBufferCallback, model);
  if (error != paNoError) {
    gPAstream = nullptr;
    const wxString message = wxString::Format("Could not open audio stream %s: %s", wanted, ErrorText(error));
    wxLogError("%s", message);
    ShowErrorDialog(message, " ");
    return Fail(ZTAudioSetup::kOpenFailed);
  }
  // Only a stream that opened records its device, which the reuse check above compares against.
  gPAdeviceID = candidate;
  sLastSetup = ZTAudioSetup::kReady;
  return true;
}

int synthBufferCallback(const void* input, void* output, unsigned long frameCount,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* userData) {
  if (!userData) return paComplete;
  SynthModel* model = static_cast<SynthModel*>(userData);
  const int result = model->SynthesizeBuffer(input, output, frameCount, 0.0);
  // Checked after every buffer, so the buffer that ends the play wakes the front end. Later idle
  // buffers signal again but are coalesced.
  if (!model->playing) SignalPlaybackEnded();
  return result;
}
