/*
 * Gives the plugin one process-wide mutex and a one-time setup that installs a silent host and
 * in-memory default preferences.
 */
#include "vamp/QuietHost.h"

#include "host/HostServices.h"
#include "host/SilentHost.h"
#include "host/Preferences.h"

std::mutex& AnalysisMutex() {
  static std::mutex mutex;
  return mutex;
}

void PrepareCoreForPlugin() {
  static bool prepared = false;
  if (prepared) return;
  static ZTSilentHost host(true);
  SetHostServices(&host);
  UseMemoryPrefsStore();
  SetupDefaultPrefs();
  prepared = true;
}
