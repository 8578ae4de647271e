#pragma once
// The oscillator methods of synthesis to a sound file: one oscillator per
// partial, sample by sample, time slot by time slot of the set's time
// index, so that only the partials of the current slot are visited and
// only one slot of samples is held.
//
// Each segment between two breakpoints is one polynomial per quantity,
// advanced by forward differences (additions only per sample):
// - "Oscillators": the frequency moves linearly from one breakpoint's to
//   the next's, the phase runs on from the partial's first breakpoint;
// - "Oscillators with phase": a cubic phase meets each breakpoint's phase
//   and frequency exactly (needs a phase column);
// - the amplitude is linear, except that the partial fades in over its
//   first segment and out over its last (it starts and ends in silence);
// - noisy partials (noise column, or a noise gain above 1) modulate their
//   amplitude with low-pass filtered white noise.
// The waveform is a 2048-entry cosine table with linear interpolation.
//
// Units: times in seconds, frequencies in Hz, amplitudes linear, phases in
// radians, sample positions in output samples. Main thread.

#include "synthesis/NoiseFilter.h"

#include <wx/string.h>

class ZT_Par;
class ZT_ParSet;

// One partial's oscillator between time slots.
struct oscil_state {
  long long current = 0; // next output sample to render
  int segment = 0;  // the segment runs from breakpoint `segment` to `segment` + 1
  double phase = 0.0, d1 = 0.0, d2 = 0.0, d3 = 0.0; // radians; forward differences per sample
  double amp = 0.0, ampStep = 0.0, ampChange = 0.0;   // linear; forward differences per sample
  double noise = 0.0, noiseStep = 0.0;                // noise fraction and its step per sample
  long long segmentStart = 0; // first sample of the current segment
  long long segmentEnd = 0;   // one past its last sample
  ZTBiquadCascade filter;
};

// The per-partial settings shared by every segment of one rendering.
struct ZTOscillatorControls {
  double sampleRate = 44100.0; // Hz
  double timeScale = 1.0;      // output duration factor, > 0
  double pitchRatio = 1.0;
  double ampGain = 1.0;
  double noiseGain = 1.0;
  double noiseDefault = 0.0; // noise fraction of partials without a noise column
  bool withPhase = false;
  bool linearFrequency = true;
};

// Sets up state for segment state.segment of partial (index is the
// partial's index, for the log). For the first segment of a new state
// (isNew), moves on to the segment that contains t0 (the slot's start, s)
// and starts from that segment's first breakpoint; later segments start at
// the previous segment's end. Updates segmentStart, segmentEnd, current
// (new states) and the oscillator values. False when the segment is
// shorter than one sample: the oscillator then keeps its settings.
bool SetupSegment(const ZT_Par& partial, int index, double t0, const ZTOscillatorControls& controls,
                  oscil_state& state, bool isNew);

// The noise filter of the oscillator methods at sampleRate: the
// preferences "syn_file_noise_bw" (clamped to [10 Hz, 0.75 * sampleRate])
// and "syn_file_noise_filter_order" (clamped to [2, 20]), 1 dB ripple.
ZTBiquadCascade DesignSynthNoiseFilter(double sampleRate);

// Renders set into a one-channel file at sampleRate (truncated to an
// integer) in the format the preferences choose. all: every partial with
// at least two breakpoints, else only partials with selected breakpoints
// (rendered whole). withPhase: cubic phase through the breakpoints' phases.
// timeScale (its magnitude is used), pitchRatio, ampGain and noiseGain are
// the transport controls (1 = neutral). Samples are clipped to [-1, 1].
// False (reported) when the format or the rate is refused, a time slot
// would need more than 2^26 samples, or the file cannot be opened or
// written; true also after a cancel (shorter file).
bool SynthWithPhase(ZT_ParSet* set, const wxString& path, double sampleRate, bool all, bool withPhase,
                    bool linearFrequency, double timeScale, double pitchRatio, double ampGain, double noiseGain);
