#pragma once
// The program's modifier keys on this desktop, one mapping for every
// command, mouse tool and key that asks for them.
//
// The commands speak of four modifiers: Shift, Command, Option and Control.
// Linux window managers take the Super key (which the toolkit reports as
// Meta) for themselves, and Alt with a mouse button moves windows on many
// desktops; Ctrl with a letter or punctuation key is an accelerator here
// (Ctrl+; opens the preferences). So:
//
//   Shift    Shift (when it is not part of Option)
//   Command  Ctrl+Alt held together
//   Option   Ctrl+Shift held together (without Alt)
//   Control  Ctrl alone
//
// Ctrl+Alt and Ctrl+Shift with a mouse button are not grabbed by the common
// window managers (they match their Alt or Super grabs exactly, and Ctrl is
// not part of those), and no accelerator of the program uses Ctrl+Alt or
// Ctrl+Shift with a key other than a letter. Command+Shift is Ctrl+Alt+Shift,
// so Command keeps its Shift variant. Control cannot be held together with
// the others, so the area tools also take whole partials while the Edit
// menu's "Area Tools Take Whole Partials" item is checked
// (ZTToolModel::AreaTakesWholePartials), whatever mode the keys choose.
//
// The functions read either a given keyboard state (a mouse or key event) or
// the keys held right now (a menu command, which carries none). Main thread.

#include <wx/kbdstate.h>
#include <wx/utils.h>

namespace ZTModifiers {

inline bool OptionDown(const wxKeyboardState& keys) {
  return keys.RawControlDown() && keys.ShiftDown() && !keys.AltDown();
}

inline bool CommandDown(const wxKeyboardState& keys) { return keys.RawControlDown() && keys.AltDown(); }

inline bool ShiftDown(const wxKeyboardState& keys) { return keys.ShiftDown() && !OptionDown(keys); }

// Ctrl with neither Alt nor Shift.
inline bool ControlDown(const wxKeyboardState& keys) {
  return keys.RawControlDown() && !keys.AltDown() && !keys.ShiftDown();
}

// The selection mode of the rule-based and area selections: 1 add (Shift),
// 2 de-select (Command), 3 intersect (Option), 0 replace; tested in that
// order.
inline int SelectionMode(const wxKeyboardState& keys) {
  if (ShiftDown(keys)) return 1;
  if (CommandDown(keys)) return 2;
  if (OptionDown(keys)) return 3;
  return 0;
}

// The nudge keys of the document window move or scale the selection with
// Alt in place of Control, because Ctrl alone with these keys is taken or
// too close to the accelerators (Ctrl+; opens the preferences) and
// Ctrl+Shift is Option:
//
//   Alt+; and Alt+'          time, 4 pixels earlier or later
//   Alt+- and Alt+=          amplitude, 1.5 dB down or up
//   Ctrl+Alt+- and Ctrl+Alt+=  frequency, 2 pixels down or up
//
// Shift with any of them multiplies the step by five (by four for the
// amplitude: 6 dB). NudgeDown is Alt, held with or without Ctrl, and never
// Option; NudgeFrequencyDown is Ctrl with it.
inline bool NudgeDown(const wxKeyboardState& keys) { return keys.AltDown() && !OptionDown(keys); }
inline bool NudgeFrequencyDown(const wxKeyboardState& keys) {
  return NudgeDown(keys) && keys.RawControlDown();
}

// The mapping above as the keyboard shortcuts window lists it: each
// modifier's name, the keys that stand for it here and what it does.
struct ModifierKeys {
  const char* name;
  const char* keys;
  const char* use;
};
inline constexpr ModifierKeys kModifierKeys[] = {
    {"Shift", "Shift", "adds to the selection; with the nudge keys, five times the step"},
    {"Command", "Ctrl+Alt", "de-selects"},
    {"Option", "Ctrl+Shift", "intersects with the selection; with Scrub, the height sets the pitch"},
    {"Control", "Ctrl alone",
     "takes whole partials (Edit \u25B8 Area Tools Take Whole Partials for the others)"},
};

// The modifier keys held at this moment.
inline wxKeyboardState HeldKeys() {
  return wxKeyboardState(wxGetKeyState(WXK_CONTROL), wxGetKeyState(WXK_SHIFT), wxGetKeyState(WXK_ALT), false);
}

} // namespace ZTModifiers
