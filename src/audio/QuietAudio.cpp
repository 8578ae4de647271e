#include "audio/QuietAudio.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace {

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}
void SilentJackMessage(const char*) {}

// The JACK client library comes in with the audio library; its message
// hooks are looked up at run time so that nothing here links against it.
void QuietJack() {
  using SetFunction = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (void* symbol = dlsym(RTLD_DEFAULT, name)) reinterpret_cast<SetFunction>(symbol)(SilentJackMessage);
  }
}

} // namespace

void QuietAudioLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
  snd_lib_error_set_handler(SilentAlsaError);
  // A desktop program does not start a sound server behind the user's back;
  // a running server is still used. A user's own setting wins.
  setenv("JACK_NO_START_SERVER", "1", 0);
  QuietJack();
}
