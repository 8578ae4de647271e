#pragma once
// Phase-vocoder resynthesis: partial i of a phase-vocoder analysis is FFT
// bin i. Each frame fills the bins with the partials' amplitudes and
// phases at the frame time, transforms to the time domain and overlap-adds
// under a Hann window at a hop of N/4. Phases run on with identity phase
// locking: every amplitude peak advances by its own frequency, and each bin
// of a peak's region keeps the phase offset to the peak that the analysis
// measured.
//
// Units: times in seconds, frequencies in Hz, amplitudes linear (bin
// magnitudes), phases in radians, positions in samples at the synthesis
// rate. Main thread.

#include "dsp/FFT.h"

#include <wx/string.h>

#include <memory>
#include <vector>

class ZT_ParSet;

// Whether set can be resynthesised: at least one partial, the first with
// at least 3 values per breakpoint, a partial count that is a power of two
// or one more than a power of two, and every partial with exactly the
// first one's start and end times.
bool ValidPVOCPartials(ZT_ParSet* set);

// The resynthesis FFT size for n partials: 2n when n is a power of two,
// 2n - 2 when n - 1 is, else 0. Sizes below 4 (a single partial: no hop)
// and above 32768 count as 0.
int PVOCSynthSize(int partialCount);

class PVOCSynth {
public:
  ZT_ParSet* set = nullptr; // not owned
  float sampleRate = 44100.0f;
  int fftSize = 0;
  std::vector<float> real, imag, window, outPhase, ring;
  std::unique_ptr<ZTFFT> fft;
  float windowNorm = 0.0f; // (N - 1) / sum of the squared window
  float analysisHop = 0.0f; // input samples per frame
  int hop = 0;              // output samples per frame, N/4
  float position = 0.0f;    // input position of the current frame, samples
  int outputPosition = 0;   // output sample where the current frame begins
  int frameCount = 0;

  // Prepares a run over set at sampleRate (Hz; the rate of frame times,
  // phase advance and output). Null only resets set and the rate. False
  // when the set has no usable FFT size (see PVOCSynthSize; silent) or the
  // transform cannot be made ("FFT setup failed" logged). The hop in input
  // samples is N/4 divided by the realtime model's time scale (speed).
  bool Init(ZT_ParSet* set, float sampleRate = 44100.0f);

private:
  friend float* SynthPVOCBuffer(int& count, PVOCSynth* synth);
  std::vector<float> amp_, freq_, phaseIn_, row_; // per-frame scratch; one breakpoint row
  void SynthesizeFrame(float t);
};

// The next block of output: count samples inside the synthesizer's ring
// (valid until the next call), clipped to [-1, 1]; null with count 0 at the
// end. The output lasts the set's end time (times the time scale).
float* SynthPVOCBuffer(int& count, PVOCSynth* synth);

// Writes the whole resynthesis of set to a one-channel file at sampleRate
// (truncated to an integer) in the format the preferences choose. False
// when the format is refused, the set cannot be resynthesised (a one-partial
// set: error shown, no file), the file cannot be opened or written, or the
// transform cannot be made; true also after a cancel (shorter file).
bool SynthOverlapPVOC(ZT_ParSet* set, const wxString& path, double sampleRate, bool unused = false);

// The error shown when a set is not a phase-vocoder analysis (or, with
// singlePartial, has one partial only and so no hop to run on).
void ShowInvalidPVOCError(bool singlePartial = false);
