#pragma once
// The checks on the two sound files of a subtraction (source minus the
// sound to subtract), made as soon as each is chosen so that a bad input is
// named before an output is asked for. The window's Subtract Sound Files
// and zolta-cli subtract share them. Main thread: a refusal is shown with
// ShowErrorDialog.

#include <wx/string.h>

struct ZTSubtractionInput {
  wxString path;
  int sampleRate = 0; // Hz
  int channels = 0;
};

// Reads the description of the sound file at path into input. False, with
// the error "\"<name>\" cannot be subtracted" and the reason (not a sound
// file libsndfile can read, or a channel count outside 1 to 128), when it
// cannot be an input.
bool CheckSubtractionInput(const wxString& path, ZTSubtractionInput* input);

// False, with the error naming each input with its rate, when the two
// rates differ: the residual is taken sample by sample.
bool CheckSubtractionRates(const ZTSubtractionInput& source, const ZTSubtractionInput& subtrahend);
