#pragma once
// Progress and cancel for long operations on the main thread.
// The display state is kept per thread, so a front end that runs core work
// on several threads at once (each with its own display) can do so; the
// host it reports to must then tell the threads apart.
//
// Loops call SetReadProgress once per unit of work. Between updates a call
// costs a clock read: the host is told the progress and allowed to process
// events at most every 125 ms per overload (or when forced). Every call
// reports whether the user has cancelled.

#include <wx/string.h>

#include <cstdio>

// Shows a progress display for the scope's lifetime. Nesting is not
// supported: a new one replaces the current one, and the end of any scope
// ends whatever display is current.
class StProgressDialog {
public:
  StProgressDialog(const wxString& title, const wxString& message);
  ~StProgressDialog();
  StProgressDialog(const StProgressDialog&) = delete;
  StProgressDialog& operator=(const StProgressDialog&) = delete;
};

// done of total units (total > 0). Returns false once the user cancelled.
bool SetReadProgress(double done, double total, bool force = false);
// Progress as the position of file within total bytes; a null file moves
// nothing but still lets events run.
bool SetReadProgress(FILE* file, long total, bool force = false);

// True while a StProgressDialog scope is active.
bool ProgressShown();

// True when a SetReadProgress call under the current progress display, or
// under the last one to end, reported a cancel; a new display resets it.
// Lets a caller that runs an engine with its own display learn afterwards
// that the engine stopped early because the user asked.
bool ProgressCancelled();
