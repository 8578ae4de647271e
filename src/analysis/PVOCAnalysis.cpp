#include "analysis/PVOCAnalysis.h"

#include "analysis/FastAtan.h"
#include "analysis/SpectralPeaks.h"
#include "analysis/TargetClones.h"
#include "analysis/WindowReader.h"
#include "dsp/AnalysisWindow.h"
#include "dsp/FFT.h"
#include "host/Progress.h"
#include "model/GridFrames.h"
#include "model/PartialSet.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.1415927410125732; // pi rounded to float

// One frame's spectrum (interleaved, as ZTFFT::Spectrum gives it) into
// magnitudes, phases and, unless first, frequencies corrected by the phase
// advance since previousPhase. Passes the compiler can vectorise; the
// processor's widest copy is chosen when the program loads, and every copy
// gives the same bits (no step fuses or reorders arithmetic).
ZT_AVX2_CLONES
void ConvertBins(const float* spectrum, unsigned bins, double binHz, double advance, double toHz, bool first,
                 const float* previousPhase, float* re, float* im, float* magnitude, float* phase,
                 float* frequency) {
  const std::size_t n = bins;
  for (std::size_t k = 0; k < n; ++k) {
    re[k] = spectrum[2 * k];
    im[k] = spectrum[2 * k + 1];
  }
  for (std::size_t k = 0; k < n; ++k) magnitude[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
  for (std::size_t k = 0; k < n; ++k) phase[k] = fast_atan2f(im[k], re[k]);
  // Both sides of the spectrum, except DC and Nyquist, which have one.
  for (std::size_t k = 1; k + 1 < n; ++k) magnitude[k] *= 2.0f;
  if (first) {
    for (unsigned k = 0; k < bins; ++k) frequency[k] = static_cast<float>(k * binHz);
    return;
  }
  // Instantaneous frequency: the phase advance beyond what the bin
  // frequency predicts, wrapped to half a turn, over one hop. Written
  // without branches so that it vectorises. The phases lie in [-pi, pi]
  // and the expected advance within a turn of 0, so one correction either
  // way wraps every finite difference; NaN passes.
  for (unsigned k = 0; k < bins; ++k) {
    const double binFrequency = k * binHz;
    const double turns = binFrequency * advance + previousPhase[k];
    // trunc(turns / 2pi) through a 32-bit conversion: the advance of a bin
    // over a hop stays far below 2^31 turns (a NaN becomes 0, and stays
    // NaN through turns).
    const double whole = turns / kTwoPiFloat;
    const double bounded = std::fabs(whole) < 1e9 ? whole : 0.0;
    const double expected = turns - kTwoPiFloat * static_cast<double>(static_cast<int>(bounded));
    double delta = phase[k] - expected;
    delta = delta > kPi ? delta - kTwoPiFloat : delta;
    delta = delta < -kPi ? delta + kTwoPiFloat : delta;
    frequency[k] = static_cast<float>(binFrequency + delta * toHz);
  }
}

} // namespace

bool AnalyzePVOC(unsigned fftSize, unsigned windowSize, unsigned hopSize, unsigned sampleRate,
                 unsigned frameCount, SNDFILE* file, unsigned channelCount, unsigned channel, int firstFrame,
                 int endFrame, ZTGridFrameSink& sink) {
  ZTFFT fft(static_cast<int>(fftSize));
  if (!fft.Ready() || windowSize == 0 || windowSize > fftSize || hopSize == 0 || channelCount == 0)
    return false;
  if (channelCount == 1 || channel >= channelCount) channel = 0;
  if (frameCount > static_cast<unsigned>(std::numeric_limits<int>::max())) return false;

  std::vector<float> window(windowSize);
  MakeFFTWindow(window.data(), windowSize, 0.5, 0.5, 0.0, static_cast<double>(fftSize));

  const unsigned bins = fftSize / 2 + 1;
  const int frames = static_cast<int>(frameCount);
  if (!sink.Begin(bins, frameCount, sampleRate)) return false;

  // The frame is placed straight into the transform's own arrays, which the
  // transform leaves as they were: the zeros around the window, and the
  // imaginary parts, are written once.
  float* const frameSignal = fft.WorkReal();
  std::memset(frameSignal, 0, sizeof(float) * fftSize);
  std::memset(fft.WorkImag(), 0, sizeof(float) * fftSize);
  const float* const spectrum = fft.Spectrum();
  std::vector<float> input(windowSize);
  ZTWindowReader reader(file, windowSize, static_cast<int>(channel), static_cast<int>(channelCount), firstFrame,
                        endFrame);
  // Phases in float: they are stored as float, and their error (a few
  // 1e-8 rad) moves the frequency estimate by well under a millihertz.
  std::vector<float> binRe(bins), binIm(bins), magnitude(bins), phase(bins), previousPhase(bins), frequency(bins);

  long r = (1L - static_cast<long>(windowSize)) / 2;
  r %= static_cast<long>(fftSize);
  if (r < 0) r += fftSize;
  const unsigned offset = static_cast<unsigned>(r);
  const unsigned firstRun = std::min(windowSize, fftSize - offset);

  const double binHz = static_cast<double>(sampleRate) / fftSize;
  const double advance = kTwoPiFloat * hopSize / sampleRate; // radians per Hz per hop
  const double toHz = sampleRate / (hopSize * kTwoPiFloat);  // Hz per radian per hop

  for (int j = 0; j < frames; ++j) {
    if (!SetReadProgress(j, frameCount, false)) return false;
    const long long centre = static_cast<long long>(firstFrame) + static_cast<long long>(j) * hopSize;
    if (centre > std::numeric_limits<int>::max()) return false;
    if (!reader.Read(static_cast<int>(centre))) return false;
    vector_multiply(reader.Window(), window.data(), input.data(), windowSize);

    std::memcpy(frameSignal + offset, input.data(), sizeof(float) * firstRun);
    std::memcpy(frameSignal, input.data() + firstRun, sizeof(float) * (windowSize - firstRun));
    fft.DFTWork();

    ConvertBins(spectrum, bins, binHz, advance, toHz, j == 0, previousPhase.data(), binRe.data(), binIm.data(),
                magnitude.data(), phase.data(), frequency.data());
    const float time = static_cast<float>(static_cast<double>(centre - firstFrame) / sampleRate);
    if (!sink.Frame(time, frequency.data(), magnitude.data(), phase.data())) return false;
    phase.swap(previousPhase);
  }
  return sink.End();
}

bool AnalyzePVOC(unsigned fftSize, unsigned windowSize, unsigned hopSize, unsigned sampleRate,
                 unsigned frameCount, SNDFILE* file, unsigned channelCount, unsigned channel, int firstFrame,
                 int endFrame, ZT_ParSet& set) {
  ZTGridSetBuilder builder(set);
  return AnalyzePVOC(fftSize, windowSize, hopSize, sampleRate, frameCount, file, channelCount, channel,
                     firstFrame, endFrame, builder);
}
