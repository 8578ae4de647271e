#include "app/FloatingOwner.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include <dlfcn.h>

namespace {

// The toolkit has no call that changes the owner of a shown top-level
// window; GTK's own does. GTK is already loaded by the toolkit, and the
// program is built without GTK's headers, so its two functions are looked
// up by name (a GtkWindow* is the handle of a top-level window).
using SetTransientFor = void (*)(void* window, void* parent);
using GetTransientFor = void* (*)(void* window);

template <typename F> F GtkFunction(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name)); }

} // namespace

bool DesktopPlacesWindows() { return wxGetDisplayInfo().type == wxDisplayWayland; }

void SetFloatingOwner(wxTopLevelWindow* window, wxTopLevelWindow* owner) {
  static const auto setTransientFor = GtkFunction<SetTransientFor>("gtk_window_set_transient_for");
  if (!window || !setTransientFor) return;
  // Set again even when unchanged: an owner given before it was on screen
  // reached the compositor as no owner, and is sent again now.
  setTransientFor(window->GetHandle(), owner ? owner->GetHandle() : nullptr);
}

wxTopLevelWindow* FloatingOwnerOf(wxTopLevelWindow* window) {
  static const auto getTransientFor = GtkFunction<GetTransientFor>("gtk_window_get_transient_for");
  if (!window || !getTransientFor) return nullptr;
  void* owner = getTransientFor(window->GetHandle());
  if (!owner) return nullptr;
  for (wxWindow* top : wxTopLevelWindows)
    if (top->GetHandle() == owner) return dynamic_cast<wxTopLevelWindow*>(top);
  return nullptr;
}
