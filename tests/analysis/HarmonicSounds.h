#pragma once
// Test sounds with a known fundamental (or none), made in the tests:
// harmonic tones with vibrato, a missing fundamental and added noise,
// noise alone, and chords of tones whose frequencies are not harmonics of
// any fundamental in range.

#include <string>
#include <vector>

struct HarmonicTone {
  double f0 = 220.0;         // Hz, centre of the vibrato
  int harmonics = 20;        // amplitudes 1/h
  double vibratoDepth = 0.0; // relative frequency deviation (0.03: 3 %)
  double vibratoRate = 5.0;  // Hz
  bool missingFundamental = false;
  double noiseDb = -200.0; // white noise RMS, dB below full scale
  double seconds = 3.0;
  int rate = 44100;
  unsigned seed = 1;
};

// The tone's samples (peak 0.5 before the noise).
std::vector<float> MakeTone(const HarmonicTone& tone);
// Only the tone's noise (the same noise MakeTone adds).
std::vector<float> MakeToneNoise(const HarmonicTone& tone);
// The true fundamental at time t (s).
double ToneFundamental(const HarmonicTone& tone, double t);

// White noise of RMS level (linear).
std::vector<float> MakeNoise(double seconds, int rate, double level, unsigned seed);
// Equal cosines at the given frequencies.
std::vector<float> MakeChord(const std::vector<double>& frequencies, double seconds, int rate, double amplitude);

// Writes samples as a mono float WAV file; returns the path.
std::string WriteMono(const std::string& dir, const std::string& name, int rate, const std::vector<float>& samples);

// A spoken sentence made with espeak-ng in dir, or an empty path when
// espeak-ng is not installed (the caller skips).
std::string SpokenSentence(const std::string& dir);
