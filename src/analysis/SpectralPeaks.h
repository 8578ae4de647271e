#pragma once
// Spectral peaks of one analysis frame: picking, parabolic interpolation
// and optional time reassignment.

#include <vector>

struct PartialTrack;

// One peak of the current frame.
struct MagPeak {
  float time;                    // s, from the first analysed frame
  float amplitude;               // linear, sinusoid amplitude
  float frequency;               // Hz
  float phase;                   // radians (not wrapped after reassignment)
  PartialTrack* claim = nullptr; // the track continuing with this peak
  float claimCost = 0.0f;
};

// Orders peaks by frequency, ascending.
struct FreqComp {
  bool operator()(const MagPeak& a, const MagPeak& b) const { return a.frequency < b.frequency; }
  bool operator()(const MagPeak& a, float f) const { return a.frequency < f; }
};

// One frame's spectra and what turns them into peaks.
struct ZTFrameSpectrum {
  // Windowed spectrum, interleaved (bin k's real part at [2k], imaginary
  // part at [2k + 1]), at least fftSize/2 bins.
  const float* bins;
  // Time-weighted spectrum, interleaved likewise, or null without
  // reassignment.
  const float* timeBins;
  // Single-precision re^2 + im^2 of bins 0 .. fftSize/2 - 1 (unscaled) and
  // the maxima of its blocks, as SpectrumPower writes them: a fast first
  // look. Every decision is taken on the power in double precision.
  const float* roughPower;
  const float* blockMax;
  unsigned fftSize;
  double gain;       // spectrum value times gain = sinusoid amplitude
  double sampleRate; // Hz
  unsigned hopSize;  // samples: the reassignment limit
  float frameTime;   // s
};

// Appends the frame's peaks in ascending bin order. A bin p in
// [1, fftSize/2 - 2] is a peak when it is a strict local maximum of the dB
// spectrum, above minimumDb, and at least one side keeps falling a second
// bin. With time reassignment a peak whose time offset reaches a hop is
// dropped.
void pick_spectral_peaks(const ZTFrameSpectrum& frame, double minimumDb, std::vector<MagPeak>& peaks);

// Wraps v into about [-pi, pi] by whole turns, in float. Non-finite values
// come back unchanged.
float wrap_phase(float v);

constexpr double kTwoPiFloat = 6.2831854820251465; // 2*pi rounded to float
