#pragma once
// The inverse-FFT frame synthesizer: one frame of many sinusoids, each
// optionally widened by a band of noise, from a single inverse FFT.
//
// Every sinusoid is written into the spectrum as `width` bins of a finely
// sampled Hamming window spectrum placed at its fractional frequency; every
// noisy partial adds 31 bins of a fixed noise spectrum shaped by a fixed
// low-pass response around its frequency. The inverse FFT times the
// "inverse window" then leaves every partial under the same triangular
// window, so frames a hop of 3N/8 apart overlap-add to constant amplitude.
//
// Units: frequencies in FFT bins (fractional; Hz * N / sample rate), phases
// in radians, amplitudes linear (1 = full-scale sinusoid), noise fraction in
// [0, 1]. Arrays of N floats unless stated.

#include <cstdint>
#include <vector>

class ZTFFT;

// w = 0 except a triangle of length L = N*a/b (integer arithmetic) starting
// at (N - L)/2, rising over L/2 samples to 1, two samples at 1, and falling
// back. For N 512, a 3, b 4: samples 64..447; two such windows 192 samples
// apart sum to exactly 1.
void fill_tri_window(float* w, int N, int a, int b);

// dst[n] = tri[n] / (h(n) * N), h the periodic Hamming window
// 0.54 - 0.46 cos(2 pi n / N): turns the inverse FFT of Hamming lobes into
// the triangular window.
void fill_inverse_window(float* dst, int N, const float* tri);

// The Hamming window spectrum W(f) = sum h(n) e^(-2 pi i f n / N), sampled
// at 1/oversampling bin: oversampling*(width + 1) entries, entry k holding
// W((c - k)/oversampling) with c half the entry count. Computed with one
// forward FFT of N*oversampling points. False (re, im untouched) when that
// size is not a power of two (silently) or the FFT cannot be set up
// (logged). Main thread.
bool make_oversampled_window(int N, int oversampling, int width, std::vector<float>& re, std::vector<float>& im);

// The window spectrum of make_oversampled_window regrouped by fractional
// offset: row p (p = 0 .. oversampling) holds the `width` lobe values a
// sinusoid whose frequency sits (p - oversampling/2)/oversampling bin
// below its nearest bin writes, padded with zeros to kLobeLanes, so that
// the frame synthesizer adds a whole lobe with a few vector operations.
constexpr int kLobeLanes = 12;
struct ZTLobePhases {
  int oversampling = 0, width = 0;
  std::vector<float> re, im; // (oversampling + 1) rows of kLobeLanes
};
// False when width exceeds kLobeLanes.
bool make_lobe_phases(const float* lobeRe, const float* lobeIm, int oversampling, int width, ZTLobePhases& out);

// The noise bands' random starting offsets: a small generator that keeps
// its state in the caller's object (no locks, no global state).
struct ZTNoiseRandom {
  std::uint32_t state = 0x9E3779B9u;
  std::uint32_t Next() { // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// Renders count partials into frame (output, N floats; imag is N floats of
// scratch): partial i at bins[i] bins (reduced modulo N; parts beyond N/2
// are dropped), phase phases[i] (the phase the sinusoid reaches at sample
// N, one past the frame), amplitude amps[i] (<= 0 skips it) and noise
// fraction noise[i] (null: no noise). The sinusoid gets amps*sqrt(1 - z),
// the noise band amps*sqrt(2z). Result: amps * tri[n] *
// cos(2 pi l' (n - N)/N + phase) with l' the frequency quantised to
// 1/oversampling bin, within 0.004 of the amplitude for partials at least 4
// bins from 0 and N/2. lobeRe/lobeIm from make_oversampled_window(N,
// oversampling, width); fft of size N. lobePhases (optional, from
// make_lobe_phases of the same lobe) gives the same result faster.
// Allocates nothing, never throws: audio-thread safe.
void synthesize_sinusoids_with_noise(const float* bins, const float* phases, const float* amps, int count, int N,
                                     int oversampling, int width, float* frame, float* imag, const float* lobeRe,
                                     const float* lobeIm, const float* inverseWindow, ZTFFT* fft,
                                     const float* noise, ZTNoiseRandom& random,
                                     const ZTLobePhases* lobePhases = nullptr);
