#include "audio/PlaybackWake.h"

#include <semaphore.h>

#include <atomic>
#include <thread>

namespace {

struct Wake {
  sem_t semaphore;
  std::atomic<bool> pending{false};
  std::atomic<bool> stop{false};
  std::function<void()> handler;
  std::thread helper;
  bool ready = false;

  Wake() { ready = sem_init(&semaphore, 0, 0) == 0; }
  // A program that never removed its handler still ends cleanly.
  ~Wake() { Stop(); }
  void Stop() {
    if (!helper.joinable()) return;
    stop = true;
    sem_post(&semaphore);
    helper.join();
    stop = false;
  }
};

// Built at load time, so the audio thread never runs its construction.
Wake sWake;

Wake& TheWake() { return sWake; }

void HelperLoop(Wake* w) {
  for (;;) {
    while (sem_wait(&w->semaphore) != 0) {
    }
    if (w->stop) return;
    w->pending = false;
    if (w->handler) w->handler();
  }
}

} // namespace

void SetPlaybackEndedHandler(std::function<void()> handler) {
  Wake& w = TheWake();
  if (!w.ready) return;
  w.Stop();
  w.handler = std::move(handler);
  w.pending = false;
  if (w.handler) w.helper = std::thread(HelperLoop, &w);
}

void SignalPlaybackEnded() {
  Wake& w = TheWake();
  if (!w.ready || w.pending.exchange(true)) return;
  sem_post(&w.semaphore);
}
