#pragma once
// The program's message dialog over a given window: the statement is the
// dialog's message and the detail its secondary text.

#include <wx/string.h>

class wxWindow;

// ShowMessageDialog with a parent window (the document that asks); the
// core's two-argument form asks over the active document. Returns the
// button's id.
int ShowMessageDialog(const wxString& message, const wxString& detail, long style, wxWindow* parent);
