#pragma once
// The one realtime audio output stream: the audio library's start and end,
// the output device chosen in the preferences, a stereo 32-bit float stream
// at 44100 Hz whose buffer is the synthesis hop, and the stream callback
// that hands each buffer to the synthesis model and wakes the front end
// when playback has ended (PlaybackWake.h).
//
// Everything here runs on the main thread except synthBufferCallback, which
// runs on the audio library's thread and never waits or allocates.

#include <portaudio.h>
#include <wx/string.h>

#include <vector>

// Starts the audio library once (idempotent), with its own diagnostics and
// those of the sound systems below it kept off the terminal. False (logged
// "could not initialize port audio: %s") when it cannot start.
bool StartPortAudio();
// Ends the library (at exit); true without a start.
bool EndPortAudio();

// The host API's name, a blank and the device's name; empty when the
// library has no such device (or has not started).
wxString PortAudioFullDeviceName(int deviceIndex);
// Full names of every device with at least one output channel, index order.
std::vector<wxString> PortAudioOutputDeviceNames();
// The full name of the default output device, or empty.
wxString PortAudioDefaultOutputDeviceName();

// Makes sure the stream is open on the configured device: the preference
// "portaudio_output_device" (or the override below), else the default
// output device. checkOnly only reports whether that is already so.
bool SetupPortAudio(bool checkOnly);

// Why the last SetupPortAudio returned false.
enum class ZTAudioSetup { kReady, kNoLibrary, kNoDevice, kNotOpen, kOpenFailed };
ZTAudioSetup LastAudioSetup();
// True when the last SetupPortAudio failed for want of a usable device.
bool AudioOutputMissing();

// A device full name used instead of the preference (zolta-cli --device);
// empty returns to the preference.
void SetAudioDeviceOverride(const wxString& fullName);

// The open stream, or null.
PaStream* PortAudioStream();

// Why a play ended when its stream stopped on its own (the device was
// unplugged, the sound server went away): "Playback stopped: the audio
// device is no longer available".
extern const char* const kPlaybackDeviceLostText;

// Notices a stream that is no longer active while the process-wide model
// still plays: the stream stopped without the callback ending the play, so
// nothing else would ever end it. Ends that play as a stop request would
// (the model idle, no set playing) and returns true, once; false while the
// play runs, after it ended by itself, and when nothing plays. The front
// ends call it while they wait for a play to end and say why it ended.
// Main thread.
bool EndPlaybackOfLostStream();

// The stream callback. userData is the SynthModel; null ends the stream at
// once without touching output.
int synthBufferCallback(const void* input, void* output, unsigned long frameCount,
                        const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                        void* userData);
