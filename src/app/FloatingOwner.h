#pragma once
// Keeps a floating window (tool palette, transport controls, cursor
// window) above the window the user works in, on a desktop that places
// windows itself (main thread).
//
// An X11 window manager puts a window where the program asks, so the
// floating windows stay where they were placed and need no owner. A
// Wayland compositor ignores the positions a program asks for and stacks
// a new window over the older ones: a floating window made before the
// document window ends up under it. A window transient for a shown owner
// is kept above that owner by the compositor, so there the floating
// windows are made transient for the active document window.

class wxTopLevelWindow;

// True when the desktop places top-level windows itself and ignores their
// positions (a Wayland session).
bool DesktopPlacesWindows();

// Makes window transient for owner, or for no window when owner is null.
void SetFloatingOwner(wxTopLevelWindow* window, wxTopLevelWindow* owner);

// The top-level window of this program that window is transient for, as
// the toolkit holds it; null when it has none.
wxTopLevelWindow* FloatingOwnerOf(wxTopLevelWindow* window);
