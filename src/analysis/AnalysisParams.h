#pragma once
// Names and reader defaults of the analysis parameter map, shared by the
// dialog, the command line and the runs.

namespace zt_analysis_keys {
constexpr const char* kFrequencyResolution = "frequency-resolution";  // double, Hz
constexpr const char* kPVOCWindowSize = "pvoc-window-size";           // double, samples
constexpr const char* kPVOCHopSize = "pvoc-hop-size";                 // double, samples
constexpr const char* kStartTime = "start-time";                      // double, s
constexpr const char* kEndTime = "end-time";                          // double, s
constexpr const char* kFileEndTime = "file-end-time";                 // double, s
constexpr const char* kAnalysisChannel = "analysis-channel";          // long, index
constexpr const char* kAmplitudeMinimum = "amplitude-minimum";        // double, dB
constexpr const char* kAmplitudePeakThresh = "amplitude-peak-thresh"; // double, dB
constexpr const char* kTimeReassignment = "time-reassignment";        // bool
} // namespace zt_analysis_keys

// What a run uses when the map lacks a key.
constexpr double kDefaultResolutionHz = 32.0;
constexpr float kDefaultPVOCWindowSize = 2048.0f;
constexpr double kDefaultAmplitudeMinimumDb = -90.0;
constexpr double kDefaultAmplitudePeakThreshDb = -60.0;

// The harmonic mode of the sinusoidal analysis: a fundamental is tracked
// first, and in its voiced frames the peaks near its harmonics become one
// partial per harmonic number for as long as the voicing lasts.
namespace zt_analysis_keys {
constexpr const char* kHarmonic = "harmonic";                             // bool
constexpr const char* kHarmonicFmin = "harmonic-fmin";                    // double, Hz
constexpr const char* kHarmonicFmax = "harmonic-fmax";                    // double, Hz
constexpr const char* kHarmonicTolerance = "harmonic-tolerance";          // double, cents
constexpr const char* kHarmonicKeepInharmonic = "harmonic-keep-inharmonic"; // bool
} // namespace zt_analysis_keys

constexpr double kDefaultFundamentalMinHz = 50.0;
constexpr double kDefaultFundamentalMaxHz = 1000.0;
constexpr double kDefaultHarmonicToleranceCents = 50.0;
