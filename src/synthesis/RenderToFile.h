#pragma once
// Rendering partials into a sound file, the one way every front end does it
// (the document window, zolta-cli synth, bindings): check the partials and
// the output format before anything is made, render by the chosen method
// into a temporary file beside the target, and put it in place.
//
// An existing target keeps its content until a rendering is complete. A
// cancelled rendering keeps the previous file when there was one; for a new
// file it keeps what was rendered so far (a shorter, valid file). Every
// rendering ends with a one-line account of what happened, for a status bar.
//
// Main thread. Progress and cancel go through SetReadProgress (each method
// puts up its own progress display); failures are shown through the host's
// alerts where they are found.

#include "synthesis/SynthControls.h"

#include <wx/string.h>

class ZT_ParSet;

struct ZTRenderRequest {
  ZTSynthMethod method = ZTSynthMethod::kOscillators;
  // The transport controls. With applyControls false the oscillator and
  // inverse-FFT methods render at speed 1, unchanged pitch and levels, and
  // the controls are not written into the realtime model; the phase vocoder
  // then runs at the model's own speed.
  ZTSynthControls controls;
  bool applyControls = true;
  // Render only partials with selected breakpoints when the set has a
  // selection: the oscillator methods render such partials whole, the
  // inverse FFT only their selected stretches.
  bool selectionOnly = false;
  // Hz: the rate of the oscillator and phase-vocoder output (the rate the
  // partials were analysed at). The inverse FFT always renders 44100 Hz.
  double sampleRate = 44100.0;
  // What the partials are called in messages: a file or window name.
  wxString sourceName;
  // Format-table names (SoundFileFormats.h); empty: the file format of the
  // output's extension, else the preference (see ChooseOutputFileFormat),
  // and the data format of the preference.
  wxString fileFormat, dataFormat;
};

enum class ZTRenderOutcome {
  kWritten,          // the whole rendering is in the file
  kCancelledKeptOld, // cancelled; the file that was there keeps its content
  kCancelledKeptPart, // cancelled; the new file holds what was rendered so far
  kFailed,           // nothing written (the reason has been shown)
};

struct ZTRenderResult {
  ZTRenderOutcome outcome = ZTRenderOutcome::kFailed;
  double seconds = 0.0; // length of the file written or kept part
  int sampleRate = 0;   // Hz, of the file written or kept part
  // "Wrote "tone.wav": 0:05.000 at 44100 Hz." and the like.
  wxString statusLine;
  // True when the target now holds this rendering, whole or in part.
  bool FileWritten() const {
    return outcome == ZTRenderOutcome::kWritten || outcome == ZTRenderOutcome::kCancelledKeptPart;
  }
};

// Longest material rendered, s: what the time index covers.
constexpr double kMaxRenderSeconds = 24.0 * 3600.0;

// Renders set into the sound file at path as request says. Refused, with
// the reason shown and nothing created: a set without partials, partials
// ending after kMaxRenderSeconds, a set the phase vocoder cannot
// resynthesise, an inverse-FFT rendering while the realtime model plays, an
// extension or a format pair that cannot be written, a rate outside
// [1 Hz, 1 MHz], a folder where no file can be made.
ZTRenderResult RenderPartialsToFile(ZT_ParSet* set, const wxString& path, const ZTRenderRequest& request);

// A length as "m:ss.mmm" ("h:mm:ss.mmm" from one hour on).
wxString FormatSoundLength(double seconds);
