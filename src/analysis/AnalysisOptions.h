#pragma once
// The analysis settings as a front end takes them (zolta-cli analyze's
// options, the Python module's keyword arguments), with the dialog's
// defaults, and the one way they become a run's parameter map and a run.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "model/PropertyMap.h"

#include <sndfile.h>
#include <wx/string.h>

#include <string>

struct ZTAnalysisOptions {
  double resolution = 40.0;  // Hz
  double minAmp = -90.0;     // dB
  double peakThresh = -60.0; // dB
  bool reassign = false;
  bool startGiven = false, endGiven = false;
  double start = 0.0, end = 0.0; // s
  // "mix" (all channels mixed), "left", "right", or a channel number from 1.
  std::string channel = "mix";
  bool pvoc = false;
  double window = 4096.0; // phase-vocoder window, samples
  bool hopGiven = false;
  double hop = 0.0; // phase-vocoder hop, samples
  // The harmonic mode of the sinusoidal analysis.
  bool harmonic = false;
  double fmin = kDefaultFundamentalMinHz, fmax = kDefaultFundamentalMaxHz; // Hz
  double tolerance = kDefaultHarmonicToleranceCents;                       // cents
  bool keepInharmonic = false;
};

// Why a resolution typed as text cannot be used ("the frequency resolution
// must be a number of Hz above 0 and at most 20000, not "-5""), or empty.
std::string AnalysisResolutionProblem(const std::string& text);

// The run's channel index for a channel option (the channel count means
// all mixed), or -1 with the error shown: an unknown name, or a channel the
// file at path (of channels channels) lacks.
long AnalysisChannelIndex(const std::string& text, int channels, const wxString& path);

// The parameter map of options for the sound file at path described by
// sfInfo; false with the error shown when the channel cannot be used or the
// harmonic mode is asked of the phase vocoder.
bool AnalysisParamsFor(const ZTAnalysisOptions& options, const wxString& path, const SF_INFO& sfInfo,
                       ZTPropertyMap& params);

// Checks that path is a sound file, builds the map and runs the sinusoidal
// or phase-vocoder analysis (RunSinusoidalAnalysis, RunPVOCAnalysis) with
// their success, alerts and info entries. A file that is not a sound file
// is refused with "Error opening file "<name>". This is not a valid sound
// file.".
bool AnalyzeSoundFile(const ZTAnalysisOptions& options, const wxString& path, ZTPropertyMap& info,
                      ZTAnalysisOutput& out);

// The phase-vocoder analysis of AnalyzeSoundFile (whatever options.pvoc
// says), with the frames handed to sink as they are made instead of kept
// (RunPVOCAnalysis with a sink): out holds no set afterwards.
bool AnalyzeSoundFilePVOC(const ZTAnalysisOptions& options, const wxString& path, ZTGridFrameSink& sink,
                          ZTAnalysisOutput& out);
