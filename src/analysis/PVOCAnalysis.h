#pragma once
// The phase-vocoder analysis: every FFT bin from DC to Nyquist becomes one
// partial with one breakpoint per frame, its frequency corrected by the
// frame-to-frame phase advance.

#include <sndfile.h>

class ZT_ParSet;

// Appends fftSize/2 + 1 partials to set (partial k is bin k), each with
// frameCount breakpoints (time in s from firstFrame, frequency in Hz,
// magnitude as linear amplitude, raw phase in radians), for frames centred at
// firstFrame + j * hopSize within [firstFrame, endFrame). Hann window of
// windowSize (<= fftSize) samples scaled by 1/fftSize. The phase vocoder
// never mixes: channel >= channelCount, or a one-channel file, analyses
// channel 0. hopSize >= 1. False when the FFT cannot be set up, reading
// fails or the user cancels (partials already appended stay: the caller
// discards the set). Main thread.
bool AnalyzePVOC(unsigned fftSize, unsigned windowSize, unsigned hopSize, unsigned sampleRate,
                 unsigned frameCount, SNDFILE* file, unsigned channelCount, unsigned channel, int firstFrame,
                 int endFrame, ZT_ParSet& set);
