// The library's one exported function: the Vamp host asks it for each
// plugin's descriptor by index.

#include "vamp/PartialsPlugin.h"

#include <vamp-sdk/PluginAdapter.h>

// Everything else of the library is hidden (see CMakeLists.txt).
extern "C" __attribute__((visibility("default"))) const VampPluginDescriptor* vampGetPluginDescriptor(unsigned int version, unsigned int index) {
  if (version < 1) return nullptr;
  static Vamp::PluginAdapter<ZTPartialsPlugin> partials;
  switch (index) {
  case 0:
    return partials.getDescriptor();
  default:
    return nullptr;
  }
}
