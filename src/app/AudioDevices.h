#pragma once
// The audio library's output devices, named as the preference
// "portaudio_output_device" stores them: host API name, a blank, device
// name. With no sound card (or no audio system) the lists are empty and
// nothing fails.

#include <wx/string.h>

#include <vector>

// Starts the audio library once per process; false when it cannot start.
bool StartAudioDevices();
// Ends it (at exit); safe without a start.
void EndAudioDevices();

// The full name of device index, or empty when the library knows none.
wxString AudioFullDeviceName(int index);
// Full names of every device with at least one output channel, in index
// order.
std::vector<wxString> AudioOutputDeviceNames();
// The full name of the default output device, or empty.
wxString AudioDefaultOutputDeviceName();
