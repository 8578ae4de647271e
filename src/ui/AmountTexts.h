#pragma once
// The amounts the edit commands ask for in the one-number dialog
// (ZTAmountDialog). Each command remembers the text last confirmed for the
// whole run of the program, shared by every document window, and offers it
// again next time; Fade In and Fade Out share one. Main thread only.

#include <wx/string.h>

class ZTAmountTexts {
public:
  enum Id {
    kTranspose,
    kChangeAmplitude,
    kFade,
    kTimeShift,
    kFrequencyShift,
    kScaleTime,
    kAmplitudeThreshold,
    kDurationThreshold,
    kCount
  };

  // The remembered text, first the command's initial one.
  static wxString& Get(Id id);

  // Shows the amount dialog over text; true with the number in amount when
  // it ends with OK and the confirmed text parses as one (wxString::
  // ToDouble). Cancel leaves text as it was.
  static bool Ask(const wxString& title, const wxString& prompt, const wxString& units, wxString& text,
                  double& amount);
};
