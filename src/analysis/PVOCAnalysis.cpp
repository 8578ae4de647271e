#include "analysis/PVOCAnalysis.h"

#include "analysis/FastAtan.h"
#include "analysis/SpectralPeaks.h"
#include "analysis/WindowReader.h"
#include "dsp/AnalysisWindow.h"
#include "dsp/FFT.h"
#include "host/Progress.h"
#include "model/PartialSet.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

bool AnalyzePVOC(unsigned fftSize, unsigned windowSize, unsigned hopSize, unsigned sampleRate,
                 unsigned frameCount, SNDFILE* file, unsigned channelCount, unsigned channel, int firstFrame,
                 int endFrame, ZT_ParSet& set) {
  ZTFFT fft(static_cast<int>(fftSize));
  if (!fft.Ready() || windowSize == 0 || windowSize > fftSize || hopSize == 0 || channelCount == 0)
    return false;
  if (channelCount == 1 || channel >= channelCount) channel = 0;
  if (frameCount > static_cast<unsigned>(std::numeric_limits<int>::max())) return false;

  std::vector<float> window(windowSize);
  MakeFFTWindow(window.data(), windowSize, 0.5, 0.5, 0.0, static_cast<double>(fftSize));

  const unsigned bins = fftSize / 2 + 1;
  const int frames = static_cast<int>(frameCount);
  while (set.count < static_cast<int>(bins)) set.AppendElem(new ZT_Par(4, frames));
  // The partials this run fills: the last bins of the set. Each has room
  // for every frame; rows are written in place and counted when the run
  // ends, however it ends.
  ZT_Par** partials = set.data + (set.count - static_cast<int>(bins));
  int framesDone = 0;
  struct StCountRows {
    ZT_Par** partials;
    unsigned bins;
    const int& rows;
    ~StCountRows() {
      for (unsigned k = 0; k < bins; ++k) partials[k]->count = rows;
    }
  } countRows{partials, bins, framesDone};
  // Where each partial's next row goes: the storage was sized for every
  // frame up front, so these pointers stay valid for the whole run.
  std::vector<float*> nextRow(bins);
  for (unsigned k = 0; k < bins; ++k) nextRow[k] = partials[k]->data;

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
  constexpr double kPi = 3.1415927410125732;                 // pi rounded to float

  // Rows go to a staging block first and on to the partials a few frames
  // at a time: writing each frame straight into thousands of partials
  // touches a different page per bin, and the address translations cost
  // more than the rest of the frame's work.
  constexpr unsigned kStagedFrames = 16;
  std::vector<float> staged(static_cast<size_t>(bins) * kStagedFrames * 4);

  for (int j = 0; j < frames; ++j) {
    if (!SetReadProgress(j, frameCount, false)) return false;
    const unsigned slot = static_cast<unsigned>(j) % kStagedFrames;
    const long long centre = static_cast<long long>(firstFrame) + static_cast<long long>(j) * hopSize;
    if (centre > std::numeric_limits<int>::max()) return false;
    if (!reader.Read(static_cast<int>(centre))) return false;
    vector_multiply(reader.Window(), window.data(), input.data(), windowSize);

    std::memcpy(frameSignal + offset, input.data(), sizeof(float) * firstRun);
    std::memcpy(frameSignal, input.data() + firstRun, sizeof(float) * (windowSize - firstRun));
    fft.DFTWork();

    const float time = static_cast<float>(static_cast<double>(centre - firstFrame) / sampleRate);
    // Magnitudes and phases first, in passes the compiler can vectorise.
    float* const mag = magnitude.data();
    float* const ph = phase.data();
    float* const re = binRe.data();
    float* const im = binIm.data();
    for (unsigned k = 0; k < bins; ++k) {
      re[k] = spectrum[2 * k];
      im[k] = spectrum[2 * k + 1];
    }
    for (unsigned k = 0; k < bins; ++k) mag[k] = re[k] * re[k] + im[k] * im[k];
    for (unsigned k = 0; k < bins; ++k) ph[k] = fast_atan2f(im[k], re[k]);
    for (unsigned k = 0; k < bins; ++k) mag[k] = std::sqrt(mag[k]);
    // Both sides of the spectrum, except DC and Nyquist, which have one.
    for (unsigned k = 1; k + 1 < bins; ++k) mag[k] *= 2.0f;
    float* const freq = frequency.data();
    if (j == 0) {
      for (unsigned k = 0; k < bins; ++k) freq[k] = static_cast<float>(k * binHz);
    } else {
      // Instantaneous frequency: the phase advance beyond what the bin
      // frequency predicts, wrapped to half a turn, over one hop. Written
      // without branches so that it vectorises. The phases lie in
      // [-pi, pi] and the expected advance within a turn of 0, so one
      // correction either way wraps every finite difference; NaN passes.
      const float* const previous = previousPhase.data();
      for (unsigned k = 0; k < bins; ++k) {
        const double binFrequency = k * binHz;
        const double turns = binFrequency * advance + previous[k];
        // trunc(turns / 2pi) through a 32-bit conversion: the advance of a
        // bin over a hop stays far below 2^31 turns (a NaN becomes 0, and
        // stays NaN through turns).
        const double whole = turns / kTwoPiFloat;
        const double bounded = std::fabs(whole) < 1e9 ? whole : 0.0;
        const double expected = turns - kTwoPiFloat * static_cast<double>(static_cast<int>(bounded));
        double delta = ph[k] - expected;
        delta = delta > kPi ? delta - kTwoPiFloat : delta;
        delta = delta < -kPi ? delta + kTwoPiFloat : delta;
        freq[k] = static_cast<float>(binFrequency + delta * toHz);
      }
    }
    for (unsigned k = 0; k < bins; ++k) {
      float* row = staged.data() + (static_cast<size_t>(k) * kStagedFrames + slot) * 4;
      row[0] = time;
      row[1] = freq[k];
      row[2] = mag[k];
      row[3] = ph[k];
    }
    phase.swap(previousPhase);
    if (slot + 1 == kStagedFrames || j + 1 == frames) {
      const size_t values = (slot + 1) * 4;
      for (unsigned k = 0; k < bins; ++k) {
        std::memcpy(nextRow[k], staged.data() + static_cast<size_t>(k) * kStagedFrames * 4, sizeof(float) * values);
        nextRow[k] += values;
      }
      framesDone = j + 1;
    }
  }
  return true;
}
