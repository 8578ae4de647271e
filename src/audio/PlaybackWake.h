#pragma once
// How the audio thread tells the front end that playback has ended.
//
// The audio thread only marks the end and posts a semaphore (no waiting, no
// allocation); a small helper thread waits on it and runs the handler the
// front end installed, which must be safe to call off the main thread (the
// desktop program queues a command event for its event loop).

#include <functional>

// Installs handler (started lazily with its helper thread); null stops the
// helper thread and joins it. Main thread.
void SetPlaybackEndedHandler(std::function<void()> handler);

// Audio thread: playback has ended. Repeated calls before the handler has
// run count once.
void SignalPlaybackEnded();
