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

// Makes window transient for owner, or for no window when owner is null.
// When a shown window changes owner it is taken off the screen and shown
// again: some compositors (Weston) stack a window above its owner only
// when the window appears or the owner is activated, and a window that
// is already on the screen would stay under its new owner until the user
// activates that owner once more.
void SetFloatingOwner(wxTopLevelWindow* window, wxTopLevelWindow* owner);

// The top-level window of this program that window is transient for, as
// the toolkit holds it; null when it has none.
wxTopLevelWindow* FloatingOwnerOf(wxTopLevelWindow* window);
