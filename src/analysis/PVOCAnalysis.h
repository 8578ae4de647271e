#pragma once
// The phase-vocoder analysis: every FFT bin from DC to Nyquist becomes one
// partial with one breakpoint per frame, its frequency corrected by the
// frame-to-frame phase advance.

#include <sndfile.h>

class ZT_ParSet;
class ZTGridFrameSink;

// Hands frameCount frames of fftSize/2 + 1 breakpoints (bin k is partial k)
// to sink, in time order: time in s from firstFrame, frequency in Hz,
// magnitude as linear amplitude, raw phase in radians, for frames centred
// at firstFrame + j * hopSize within [firstFrame, endFrame). Hann window of
// windowSize (<= fftSize) samples scaled by 1/fftSize. The phase vocoder
// never mixes: channel >= channelCount, or a one-channel file, analyses
// channel 0. hopSize >= 1. Calls sink.Begin first and sink.End after the
// last frame. False when the FFT cannot be set up, reading fails, the user
// cancels or the sink refuses (End is then not called). Main thread.
bool AnalyzePVOC(unsigned fftSize, unsigned windowSize, unsigned hopSize, unsigned sampleRate,
                 unsigned frameCount, SNDFILE* file, unsigned channelCount, unsigned channel, int firstFrame,
                 int endFrame, ZTGridFrameSink& sink);

// The same into set: appends fftSize/2 + 1 partials of four values, each
// with frameCount breakpoints. After a failure the partials already
// appended stay (the caller discards the set).
bool AnalyzePVOC(unsigned fftSize, unsigned windowSize, unsigned hopSize, unsigned sampleRate,
                 unsigned frameCount, SNDFILE* file, unsigned channelCount, unsigned channel, int firstFrame,
                 int endFrame, ZT_ParSet& set);
