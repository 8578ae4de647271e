/*
 * Each call passes straight to its PortAudio counterpart in the audio output module and returns
 * that result unchanged.
 */
#include "app/AudioDevices.h"

#include "audio/AudioOutput.h"

bool StartAudioDevices() { return StartPortAudio(); }

void EndAudioDevices() { EndPortAudio(); }

wxString AudioFullDeviceName(int index) { return PortAudioFullDeviceName(index); }

std::vector<wxString> AudioOutputDeviceNames() { return PortAudioOutputDeviceNames(); }

wxString AudioDefaultOutputDeviceName() { return PortAudioDefaultOutputDeviceName(); }
