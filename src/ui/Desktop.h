#pragma once
// What the desktop this program runs on tells a program and lets it do
// (main thread).

// True when the desktop places top-level windows itself and ignores their
// positions (a Wayland session): where a window is on the screen is not
// known to the program.
bool DesktopPlacesWindows();

// True when the mouse's position on the screen can be asked for: the
// desktop gives windows' positions on the screen and has a pointer device.
// A Wayland session gives neither positions nor, without a mouse (a
// touch-only or headless session), a pointer, and the toolkit fails when
// asked for a pointer that is not there.
bool DesktopReportsPointerPosition();
