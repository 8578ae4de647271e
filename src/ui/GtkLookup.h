#pragma once
// Functions of GTK and GDK that the toolkit does not wrap. GTK is already
// loaded by the toolkit, and the program is built without GTK's headers,
// so they are looked up by name at run time; handles are passed as void*
// (a top-level window's handle is its GtkWindow*).

#include <dlfcn.h>

// The function called name in the running program, or null where there is
// none (another toolkit port).
template <typename F> F GtkFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}
