#include "app/AudioDevices.h"

#include <portaudio.h>

namespace {
bool sStarted = false;
}

bool StartAudioDevices() {
  if (!sStarted) sStarted = Pa_Initialize() == paNoError;
  return sStarted;
}

void EndAudioDevices() {
  if (sStarted) Pa_Terminate();
  sStarted = false;
}

wxString AudioFullDeviceName(int index) {
  if (!sStarted || index < 0) return wxString();
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  if (!info) return wxString();
  const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
  return wxString(api && api->name ? api->name : "", wxConvLibc) + " " + wxString(info->name, wxConvLibc);
}

std::vector<wxString> AudioOutputDeviceNames() {
  std::vector<wxString> names;
  if (!sStarted) return names;
  const int count = Pa_GetDeviceCount();
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info && info->maxOutputChannels > 0) names.push_back(AudioFullDeviceName(i));
  }
  return names;
}

wxString AudioDefaultOutputDeviceName() {
  if (!sStarted) return wxString();
  return AudioFullDeviceName(Pa_GetDefaultOutputDevice());
}
