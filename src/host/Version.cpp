/*
 * Returns the ZOLTA_VERSION string fixed at build time.
 */
#include "host/Version.h"

const char* ZoltaVersion() { return ZOLTA_VERSION; }
