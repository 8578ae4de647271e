#pragma once
// Fundamental frequency tracking: the fundamental of a sound over time with
// a voicing confidence per frame.
//
// Method: for each frame, the cumulative mean normalized difference
// function of the signal (computed through the FFT) gives period
// candidates within [fminHz, fmaxHz]; the first dip under the threshold
// (else the deepest) is refined by parabolic interpolation. Candidates at
// integer multiples of the period (octave errors) are weighed against
// their sub-multiples, and a smoothing pass over the whole track (dynamic
// programming over the candidates, with a cost for jumps) keeps it on one
// octave. Frames whose best dip stays above the voicing threshold, or that
// are too quiet, are unvoiced; voiced runs shorter than four frames are
// dropped, and unvoiced gaps of up to 40 ms between voiced frames within a
// quarter octave of each other are bridged (the fundamental interpolated).
// Each frame's estimate is moved back onto the frame's own time (the
// difference function measures a little before it).
//
// Long work reports progress through SetReadProgress (so a StProgressDialog
// around it allows cancel); main thread.

#include "model/FundamentalTrack.h"
#include "model/PropertyMap.h"

#include <wx/string.h>

#include <cstddef>
#include <functional>

struct ZTFundamentalSettings {
  double fminHz = 50.0;   // lowest fundamental looked for
  double fmaxHz = 1000.0; // highest
  double hopSeconds = 0.005;
  // A frame is voiced when its best normalized difference is below this
  // (confidence above 1 - threshold).
  double voicingThreshold = 0.25;
  // Frames quieter than this (RMS, dB below full scale) are unvoiced.
  double silenceDb = -60.0;
};

// The settings are usable: finite, 0 < fmin < fmax, hop > 0. The reason
// they are not, or an empty string.
wxString FundamentalSettingsProblem(const ZTFundamentalSettings& settings, double sampleRate);

// The fundamental of samples (count values at sampleRate Hz), frame 0 at
// time 0. False when the settings are not usable (nothing done) or on
// cancel.
bool TrackFundamental(const float* samples, std::size_t count, double sampleRate,
                      const ZTFundamentalSettings& settings, ZTFundamentalTrack& track);

// Progress of a tracking run on any thread: told the fraction done now and
// then, on the calling thread; returning false stops the run (cancel).
using ZTFundamentalProgress = std::function<bool(double fraction)>;

// The same for any thread, several at once: touches no host service (no
// progress display, no dialog); progress (when set) stands in for
// SetReadProgress. A window computing the fundamental in the background
// calls this with samples it read itself.
bool TrackFundamental(const float* samples, std::size_t count, double sampleRate,
                      const ZTFundamentalSettings& settings, ZTFundamentalTrack& track,
                      const ZTFundamentalProgress& progress);

// The fundamental of the sound file at path, of the region and channel the
// analysis parameter map asks for ("start-time", "end-time",
// "file-end-time", "analysis-channel"; see AnalysisRun.h), with times from
// the region's start like the analysis' partials. fmin and fmax come from
// settings. Sets sampleRate. False with the error shown for a file that
// cannot be read, a bad region or channel or unusable settings; false
// silently on cancel.
bool TrackSoundFundamental(const wxString& path, const ZTPropertyMap& params,
                           const ZTFundamentalSettings& settings, ZTFundamentalTrack& track,
                           unsigned& sampleRate);
