#pragma once
// The analysis runs behind the analysis dialog and `zolta-cli analyze`:
// everything between a parameter map and a finished partial set, without
// any window. Main thread; each run reports progress through
// SetReadProgress (so put up a StProgressDialog around it to allow cancel).
//
// Parameter map keys (see AnalysisParams.h for the names and defaults):
// "frequency-resolution" (Hz), "start-time" / "end-time" / "file-end-time"
// (s), "analysis-channel" (index; the channel count means all channels
// mixed), "amplitude-minimum" and "amplitude-peak-thresh" (dB),
// "time-reassignment" (bool), "pvoc-window-size" and "pvoc-hop-size"
// (samples).

#include "model/FundamentalTrack.h"
#include "model/PartialSet.h"
#include "model/PropertyMap.h"

#include <sndfile.h>

class ZTGridFrameSink;

#include <cstddef>
#include <memory>

struct ZTAnalysisOutput {
  // The partials, with statistics, minimum time span and time index done.
  std::unique_ptr<ZT_ParSet> set;
  unsigned sampleRate = 0; // of the analysed file, Hz: the document's rate
  // The analysis frames: frame k is centred hopSize * k frames after the
  // analysed region's start.
  unsigned hopSize = 0;
  unsigned frameCount = 0;
  // The fundamental a harmonic analysis followed (times on the partials'
  // axis); empty after any other analysis.
  ZTFundamentalTrack fundamental;
};

// Shows an analysis error: "Error analyzing file "<name>"" with reason.
void ShowAnalysisError(const wxString& path, const wxString& reason);

// Shows that an analysis of path found no partials: "No partials found in
// "<name>"", with what became of the result (consequence, e.g. "nothing
// was written") and the advice to try lower thresholds.
void ShowNoPartialsFound(const wxString& path, const wxString& consequence);

// Why the runs would refuse the map's start and end times for a file of
// fileFrames frames at sampleRate ("The start time (2.000 s) is after the
// end time (1.000 s)."), or an empty string when they are fine. The
// analysis dialog asks before it closes; the runs refuse with the same
// words.
wxString AnalysisTimeProblem(const ZTPropertyMap& params, sf_count_t fileFrames, int sampleRate);

// Sinusoidal analysis of the sound file at path. On success fills out,
// inserts the run's entries into info ("InputFile", "InputChannel" (0 for
// a mono file however its channel was asked for),
// "SamplingRate", "SampleFormat", "FFTSize", "WindowSize", "HopSize";
// existing keys are kept), logs the statistics report and returns true.
// False on failure: a file libsndfile cannot open (no message: callers
// check the file first), a start time after the end time or a channel the
// file lacks (error shown), FFT setup or read failure (already reported),
// or cancel (silent). out.set is null after a failure.
bool RunSinusoidalAnalysis(const wxString& path, const ZTPropertyMap& params, ZTPropertyMap& info,
                           ZTAnalysisOutput& out);

// Sinusoidal analysis of a sound held in memory: frameCount samples of one
// channel (or of a mix, see MixFrame) at sampleRate Hz, frame 0 being the
// sound's start. The map's times, resolution and harmonic mode apply as for
// a file (the fundamental tracked from the samples); its channel does not.
// On success fills out (as above), adds the harmonic mode's entries to info
// when given, logs the statistics report and returns true; false after an
// unusable rate, a start time after the end time or unusable harmonic
// settings (error shown), FFT setup failure (logged) or cancel. The
// partials equal those of RunSinusoidalAnalysis on a file holding the same
// samples.
bool RunSinusoidalAnalysisOfSamples(const float* samples, size_t frameCount, unsigned sampleRate,
                                    const ZTPropertyMap& params, ZTAnalysisOutput& out,
                                    ZTPropertyMap* info = nullptr);

// Phase-vocoder analysis of the sound file at path: one partial per FFT
// bin. The information map is not touched; the short statistics are logged.
// Failures as above, plus a hop size below 1 (error shown).
bool RunPVOCAnalysis(const wxString& path, const ZTPropertyMap& params, ZTAnalysisOutput& out);

// The same run with its frames handed to sink as they are made (see
// ZTGridFrameSink), for a caller that writes them out instead of keeping
// them: out gets the sample rate, hop size and frame count but no set. The
// statistics logged are those of the set the run would have made.
bool RunPVOCAnalysis(const wxString& path, const ZTPropertyMap& params, ZTGridFrameSink& sink,
                     ZTAnalysisOutput& out);
