#pragma once
// What an edit command did, for the front end that ran it.
//
// The edit functions of this folder work on a partial set only: they never
// mark a document modified, redraw or move a view. They report instead:
// done is the command's own result (it ran, or was allowed to run);
// dataChanged says the partials changed, so the document becomes modified;
// timeLimitsChanged says the set's time span or index was rebuilt, so a view
// recomputes its time limits (and a scroller refreshes). error is set when
// the command refused its amount; it is a complete sentence a front end can
// show as it is (alert, or one line on a terminal), and nothing changed.

#include <wx/string.h>

struct ZTEditResult {
  bool done = false;
  bool dataChanged = false;
  bool timeLimitsChanged = false;
  wxString error;

  explicit operator bool() const { return done; }
  bool Refused() const { return !error.empty(); }

  static ZTEditResult Nothing() { return {}; }
  static ZTEditResult Refuse(const wxString& message) {
    ZTEditResult r;
    r.error = message;
    return r;
  }
};
