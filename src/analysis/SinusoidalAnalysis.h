#pragma once
// The sinusoidal analysis: a short-time Fourier transform of a region of a
// sound file, frame by frame, whose spectral peaks are linked into partials.

#include "model/PropertyMap.h"

#include <sndfile.h>

#include <vector>

class ZT_ParSet;
struct MagPeak;

// Sees each frame's peaks before the tracker does, in frame order, on the
// thread that tracks (the harmonic analysis takes its peaks here). What it
// leaves in peaks is tracked as usual.
class ZTFramePeaksHook {
public:
  virtual ~ZTFramePeaksHook() = default;
  virtual void TakePeaks(int frame, double frameTime, std::vector<MagPeak>& peaks) = 0;
};
class ZTWindowSource;

// Analyses frameCount frames centred at firstFrame + k * hopSize (frames of
// the file) over the region [firstFrame, endFrame) of file, into set (new
// partials are appended; four values per breakpoint: time in s from
// firstFrame, frequency in Hz, linear amplitude, phase in radians).
// fftSize a power of two, windowSize <= fftSize (odd; see
// ComputeWindowSize), resolutionHz the frequency resolution (Hz) that scales
// the drift limit, sampleRate in Hz. channel == channelCount sums all
// channels (a larger channel fails); a one-channel file always uses
// channel 0. Reads
// "amplitude-minimum", "amplitude-peak-thresh" and "time-reassignment" from
// params and the emphasis-curve and drift-limit preferences.
// Returns true when all frames were analysed; false when the FFT could not
// be set up ("FFT setup failed" logged), reading failed, or the user
// cancelled through SetReadProgress. With a hook, each frame's peaks pass
// through it before tracking (without one the analysis is unchanged).
// Partials made before a failure stay in
// set: the caller discards it. After a full run the statistics
// (ZT_Par::UpdateStats) of the partials the tracking made are up to date. Main thread; where the process may use
// more than one processor, a second thread makes the next frame's spectrum
// and peaks while this one tracks the current frame (same results).
bool AnalyzeAndTrack(unsigned fftSize, unsigned windowSize, float resolutionHz, unsigned hopSize,
                     unsigned sampleRate, unsigned frameCount, SNDFILE* file, unsigned channelCount,
                     unsigned channel, unsigned firstFrame, unsigned endFrame, const ZTPropertyMap& params,
                     ZT_ParSet& set, ZTFramePeaksHook* hook = nullptr);

// The same analysis of the windows that reader gives (one channel, or the
// mix, already chosen; zeros outside the region), for a sound that is not a
// file: frame k's window is reader.Read(firstFrame + k * hopSize). The
// other arguments and the result as above.
bool AnalyzeAndTrack(unsigned fftSize, unsigned windowSize, float resolutionHz, unsigned hopSize,
                     unsigned sampleRate, unsigned frameCount, ZTWindowSource& reader, unsigned firstFrame,
                     const ZTPropertyMap& params, ZT_ParSet& set, ZTFramePeaksHook* hook = nullptr);
