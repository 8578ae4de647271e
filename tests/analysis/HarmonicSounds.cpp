/*
 * Builds synthetic test signals: harmonic tones, seeded Gaussian noise, chords of cosines, and a
 * spoken sentence when espeak-ng is installed. MakeTone sums the harmonics sample by sample with a
 * phase accumulated from ToneFundamental, scales that sum to peak 0.5, then adds MakeToneNoise.
 * Because both derive length and noise from the same fields, a test can rebuild exactly the noise
 * a tone carries. WriteMono hands any of these buffers to WriteTestSound as a one-channel file.
 */
#include "HarmonicSounds.h"

#include "SoundFixtures.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>

namespace {

// A fixed seed makes the sequence repeat from run to run; the standard deviation `level` is the
// noise RMS.
std::vector<float> Noise(std::size_t n, double level, unsigned seed) {
  std::mt19937 generator(seed);
  std::normal_distribution<double> normal(0.0, level);
  std::vector<float> out(n);
  for (float& v : out) v = static_cast<float>(normal(generator));
  return out;
}

} // namespace

double ToneFundamental(const HarmonicTone& tone, double t) {
  // vibratoDepth is relative: f0 220 and depth 0.03 swing between 213.4 and 226.6 Hz, vibratoRate
  // times a second.
  return tone.f0 * (1.0 + tone.vibratoDepth * std::sin(2.0 * M_PI * tone.vibratoRate * t));
}

std::vector<float> MakeToneNoise(const HarmonicTone& tone) {
  const std::size_t n = static_cast<std::size_t>(tone.seconds * tone.rate);
  // dB below full scale to linear RMS: noiseDb -40 gives 0.01, and the default -200 gives 1e-10.
  return Noise(n, std::pow(10.0, tone.noiseDb / 20.0), tone.seed);
}

std::vector<float> MakeTone(const HarmonicTone& tone) {
  const std::size_t n = static_cast<std::size_t>(tone.seconds * tone.rate);
  std::vector<double> x(n, 0.0);
  double phase = 0.0, peak = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / tone.rate;
    // Harmonic h sits at h times the running phase with amplitude 1/h; a missing fundamental
    // starts the sum at 2.
    for (int h = tone.missingFundamental ? 2 : 1; h <= tone.harmonics; ++h) x[i] += std::sin(h * phase) / h;
    // Integrating the instantaneous frequency keeps the waveform continuous under vibrato; sample
    // i uses the phase accumulated before it.
    phase += 2.0 * M_PI * ToneFundamental(tone, t) / tone.rate;
    peak = std::max(peak, std::fabs(x[i]));
  }
  const std::vector<float> noise = MakeToneNoise(tone);
  std::vector<float> out(n);
  // Dividing by the peak of the harmonic sum puts its largest magnitude at 0.5; the noise is added
  // after scaling.
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(0.5 * x[i] / peak) + noise[i];
  return out;
}

std::vector<float> MakeNoise(double seconds, int rate, double level, unsigned seed) {
  return Noise(static_cast<std::size_t>(seconds * rate), level, seed);
}

std::vector<float> MakeChord(const std::vector<double>& frequencies, double seconds, int rate, double amplitude) {
  // Every cosine starts at phase 0, so the first sample equals amplitude times the number of
  // frequencies.
  std::vector<float> out(static_cast<std::size_t>(seconds * rate), 0.0f);
  for (std::size_t i = 0; i < out.size(); ++i)
    for (double f : frequencies) out[i] += static_cast<float>(amplitude * std::cos(2.0 * M_PI * f * i / rate));
  return out;
}

std::string WriteMono(const std::string& dir, const std::string& name, int rate, const std::vector<float>& samples) {
  return WriteTestSound(dir, name, rate, 1, static_cast<long>(samples.size()),
                        [&](long frame, int) { return samples[static_cast<std::size_t>(frame)]; });
}

std::string SpokenSentence(const std::string& dir) {
  // `command -v` fails when espeak-ng is not on the path, and the empty return tells the caller to
  // skip.
  if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) return std::string();
  const std::string path = dir + "/sentence.wav";
  const std::string command = "espeak-ng -w '" + path +
                              "' 'The quick brown fox jumps over the lazy dog, while seven wise men listen.' "
                              ">/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::string();
  std::ifstream in(path);
  // A path is returned only if the written file can be opened.
  return in.good() ? path : std::string();
}
