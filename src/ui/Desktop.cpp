#include "ui/Desktop.h"

#include "ui/GtkLookup.h"

#include <wx/utils.h>

bool DesktopPlacesWindows() { return wxGetDisplayInfo().type == wxDisplayWayland; }

namespace {

// The default seat's pointer device, through GDK; false when there is no
// display, no seat or no pointer, or GDK's functions are not at hand.
bool DefaultSeatHasPointer() {
  using GetDefaultDisplay = void* (*)();
  using GetDefaultSeat = void* (*)(void* display);
  using GetPointer = void* (*)(void* seat);
  static const auto getDisplay = GtkFunction<GetDefaultDisplay>("gdk_display_get_default");
  static const auto getSeat = GtkFunction<GetDefaultSeat>("gdk_display_get_default_seat");
  static const auto getPointer = GtkFunction<GetPointer>("gdk_seat_get_pointer");
  if (!getDisplay || !getSeat || !getPointer) return false;
  void* display = getDisplay();
  void* seat = display ? getSeat(display) : nullptr;
  return seat && getPointer(seat);
}

} // namespace

bool DesktopReportsPointerPosition() { return !DesktopPlacesWindows() && DefaultSeatHasPointer(); }
