#pragma once
// Analysis windows and the sizes derived from the user's resolution.

// Generalised cosine window of n points:
//   w[i] = (a0 - a1*cos(theta_i) + a2*cos(2*theta_i)) / divisor
// with theta_i = i * 2*pi/n accumulated by repeated addition (2*pi rounded
// to float, then widened), mirrored about the centre: w[n-1-i] = w[i], for
// i = 0 .. n/2. The period is n, not n-1. n == 1 writes w[0] only; n == 0
// writes nothing. (0.42, 0.5, 0.08, 1) is the Blackman window of the
// sinusoidal analysis, (0.5, 0.5, 0, fftSize) the scaled Hann window of the
// phase vocoder.
void MakeFFTWindow(float* w, unsigned n, double a0, double a1, double a2, double divisor);

// Sizes, in samples, for the sinusoidal analysis at resolutionHz (Hz) and
// sampleRate (Hz): an odd window of about 4 periods of the resolution, an
// FFT of the power of two more than twice and at most four times the window,
// and a hop of an eighth of the window (at least 1).
// A resolution that is not > 0, is NaN or is above 20000 Hz keeps the
// defaults 8192 / 4095 / 512. A resolution so fine that the window would
// exceed kMaxAnalysisWindow samples uses that window instead (the
// transforms would not fit in memory otherwise).
void ComputeWindowSize(float resolutionHz, float sampleRate, int& fftSize, int& windowSize, int& hopSize);

// True when ComputeWindowSize derives the sizes from resolutionHz (Hz)
// rather than keeping its defaults.
bool IsUsableResolution(float resolutionHz);

// The resolution (Hz) a sinusoidal analysis window of windowSize samples
// stands for at sampleRate (Hz): the inverse of ComputeWindowSize's rule of
// four periods per window.
float ResolutionOfWindow(int windowSize, float sampleRate);

// Sizes for the phase-vocoder analysis from a requested window length in
// samples: the window made odd (2048 becomes 2047), the smallest power of
// two FFT above it, and a hop of a quarter of the FFT (at least 1). A value
// that is NaN, below 1 or above 32768 keeps the defaults 2048 / 2048 / 512.
// sampleRate is accepted and not used.
void ComputePVOCParams(float windowSize, float sampleRate, int& fftSize, int& windowSizeOut, int& hopSize);

constexpr int kMaxAnalysisWindow = (1 << 20) - 1;
