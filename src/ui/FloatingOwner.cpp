#include "ui/FloatingOwner.h"

#include "ui/GtkLookup.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace {

// The toolkit has no call that changes the owner of a shown top-level
// window, nor one that tells when a window has drawn itself; GTK and GLib
// have them.
using SetTransientFor = void (*)(void* window, void* parent);
using GetTransientFor = void* (*)(void* window);
using DrawHandler = int (*)(void* widget, void* cairo, void* data);
using DataDestroyer = void (*)(void* data, void* closure);
using ConnectSignal = unsigned long (*)(void* instance, const char* signal, DrawHandler handler, void* data,
                                        DataDestroyer destroy, int flags);
using DisconnectSignal = void (*)(void* instance, unsigned long id);
constexpr int kConnectAfter = 1; // G_CONNECT_AFTER

// A floating window to show again once its owner has drawn itself.
struct ShowAgain {
  wxWeakRef<wxTopLevelWindow> window;
  wxWeakRef<wxTopLevelWindow> owner;
  unsigned long handler = 0;
};

void ShowAgainNow(wxTopLevelWindow* window, wxTopLevelWindow* owner) {
  // Not when the window has moved on to another owner since, or was hidden.
  if (!window || !owner || !window->IsShown() || FloatingOwnerOf(window) != owner) return;
  // Without activating: the user is working in the owner, whose keyboard
  // focus a palette shown again must not take.
  window->Hide();
  window->ShowWithoutActivating();
}

int OnOwnerDrawn(void* widget, void*, void* data) {
  static const auto disconnect = GtkFunction<DisconnectSignal>("g_signal_handler_disconnect");
  auto* pending = static_cast<ShowAgain*>(data);
  // The drawing reaches the compositor when this frame ends; the window is
  // shown again after that, from the event loop.
  wxWeakRef<wxTopLevelWindow> window = pending->window, owner = pending->owner;
  wxTheApp->CallAfter([window, owner] { ShowAgainNow(window.get(), owner.get()); });
  disconnect(widget, pending->handler); // deletes pending
  return 0;                             // the drawing goes on
}

// Shows window again once owner has drawn itself: only a window the
// compositor already shows can have a window stacked above it, and a
// window just shown reaches the compositor with its first drawing.
void ShowAgainWhenDrawn(wxTopLevelWindow* window, wxTopLevelWindow* owner) {
  static const auto connect = GtkFunction<ConnectSignal>("g_signal_connect_data");
  if (!connect) return ShowAgainNow(window, owner);
  auto* pending = new ShowAgain{window, owner};
  pending->handler = connect(
      owner->GetHandle(), "draw", &OnOwnerDrawn, pending,
      [](void* data, void*) { delete static_cast<ShowAgain*>(data); }, kConnectAfter);
  owner->Refresh(); // an owner on the screen for a while draws again
}

} // namespace

void SetFloatingOwner(wxTopLevelWindow* window, wxTopLevelWindow* owner) {
  static const auto setTransientFor = GtkFunction<SetTransientFor>("gtk_window_set_transient_for");
  if (!window || !setTransientFor) return;
  const bool newOwner = FloatingOwnerOf(window) != owner;
  // Set again even when unchanged: an owner given before it was on screen
  // reached the compositor as no owner, and is sent again now.
  setTransientFor(window->GetHandle(), owner ? owner->GetHandle() : nullptr);
  if (newOwner && owner && window->IsShown()) ShowAgainWhenDrawn(window, owner);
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
