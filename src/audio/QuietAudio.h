#pragma once
// Keeps the sound systems under the audio library quiet on the terminal:
// ALSA's own error printing and the JACK client library's messages go
// nowhere, and the JACK client does not try to start a server. Called once
// before the audio library starts; the library's own failures are still
// reported through its error codes.
void QuietAudioLibraries();
