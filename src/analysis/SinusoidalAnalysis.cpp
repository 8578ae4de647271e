#include "analysis/SinusoidalAnalysis.h"

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisWindow.h"
#include "analysis/FFT.h"
#include "analysis/PartialTracker.h"
#include "analysis/SpectralPeaks.h"
#include "analysis/SpectrumPower.h"
#include "analysis/WindowReader.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "model/PartialSet.h"

#include <wx/log.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

ZTTrackerSettings ReadTrackerSettings(const ZTPropertyMap& params, float resolutionHz, unsigned hopSize,
                                      unsigned sampleRate) {
  double lowDb = -26.0, highDb = 6.0, base = 0.0075, highFreq = 20000.0;
  float drift = 0.75f;
  ReadPref("an_emphasis_curve_lowdb", &lowDb);
  ReadPref("an_emphasis_curve_highdb", &highDb);
  ReadPref("an_emphasis_curve_base", &base);
  ReadPref("an_emphasis_curve_highfreq", &highFreq);
  ReadPref("an_frequency_drift_limit", &drift);

  ZTTrackerSettings s;
  s.sampleRate = sampleRate;
  s.hopSize = hopSize;
  s.driftLimitHz = resolutionHz * drift;
  s.amplitudeMinimumDb = kDefaultAmplitudeMinimumDb;
  s.peakThreshDb = kDefaultAmplitudePeakThreshDb;
  GetPropertyValue(params, zt_analysis_keys::kAmplitudeMinimum, s.amplitudeMinimumDb);
  GetPropertyValue(params, zt_analysis_keys::kAmplitudePeakThresh, s.peakThreshDb);
  GetPropertyValue(params, zt_analysis_keys::kTimeReassignment, s.timeReassignment);
  // E(f) = scale * base^(f/highFreq) + (lowDb - scale): lowDb at 0 Hz,
  // highDb at highFreq.
  const double scale = (highDb - lowDb) / (base - 1.0);
  s.emphasisScale = scale;
  s.emphasisBase = base;
  s.emphasisHighFreq = highFreq;
  s.emphasisOffset = lowDb - scale;
  return s;
}

// Index of sample 0 of the window in the FFT arrays, so that the window's
// centre lands at index 0 (zero phase).
unsigned ZeroPhaseOffset(unsigned windowSize, unsigned fftSize) {
  long r = (1L - static_cast<long>(windowSize)) / 2;
  r %= static_cast<long>(fftSize);
  if (r < 0) r += fftSize;
  return static_cast<unsigned>(r);
}

} // namespace

bool AnalyzeAndTrack(unsigned fftSize, unsigned windowSize, float resolutionHz, unsigned hopSize,
                     unsigned sampleRate, unsigned frameCount, SNDFILE* file, unsigned channelCount,
                     unsigned channel, unsigned firstFrame, unsigned endFrame, const ZTPropertyMap& params,
                     ZT_ParSet& set) {
  const ZTTrackerSettings settings = ReadTrackerSettings(params, resolutionHz, hopSize, sampleRate);
  const bool reassign = settings.timeReassignment;

  // One transform object per spectrum: each frame is placed straight into
  // the object's own arrays and read from there.
  ZTFFT fft(static_cast<int>(fftSize));
  ZTFFT timeFFT(reassign ? static_cast<int>(fftSize) : 0);
  if (!fft.Ready() || (reassign && !timeFFT.Ready()) || windowSize > fftSize || windowSize == 0 ||
      channelCount == 0) {
    wxLogError("FFT setup failed");
    return false;
  }
  if (channelCount == 1) channel = 0;
  if (channel > channelCount) {
    // Beyond the mix choice there is nothing to read.
    wxLogError("AnalyzeAndTrack: the file has no channel %u", channel + 1);
    return false;
  }

  std::vector<float> window(windowSize), timeWindow;
  MakeFFTWindow(window.data(), windowSize, 0.42, 0.5, 0.08, 1.0);
  if (reassign) {
    timeWindow.resize(windowSize);
    float t = -static_cast<float>(windowSize - 1) / 2.0f;
    for (unsigned i = 0; i < windowSize; ++i, t += 1.0f) timeWindow[i] = t * window[i];
  }
  double windowSum = 0.0;
  for (float w : window) windowSum += w;
  // Spectrum value times gain = amplitude of a real sinusoid.
  const double gain = 2.0 / windowSum;

  const size_t n = fftSize;
  float* const re = fft.WorkReal();
  float* const im = fft.WorkImag();
  float* const timeRe = reassign ? timeFFT.WorkReal() : nullptr;
  float* const timeIm = reassign ? timeFFT.WorkImag() : nullptr;
  // The transforms leave their input arrays alone, and every frame fills
  // the same positions of them: everything else is zero once and for all.
  std::memset(re, 0, sizeof(float) * n);
  std::memset(im, 0, sizeof(float) * n);
  if (reassign) {
    std::memset(timeRe, 0, sizeof(float) * n);
    std::memset(timeIm, 0, sizeof(float) * n);
  }
  std::vector<float> roughPower(n / 2), blockMax(n / 2 / kPowerBlockBins + 1);
  ZTWindowReader reader(file, windowSize, static_cast<int>(channel), static_cast<int>(channelCount),
                        static_cast<int>(firstFrame), static_cast<int>(endFrame));
  std::vector<MagPeak> peaks;
  peaks.reserve(512);
  ZTPartialTracker tracker(settings, set);

  const unsigned offset = ZeroPhaseOffset(windowSize, fftSize);
  // Window sample i goes to (offset + i) mod fftSize: two straight runs.
  const unsigned firstRun = std::min(windowSize, fftSize - offset);

  ZTFrameSpectrum frame;
  frame.bins = fft.Spectrum();
  frame.timeBins = reassign ? timeFFT.Spectrum() : nullptr;
  frame.roughPower = roughPower.data();
  frame.blockMax = blockMax.data();
  frame.fftSize = fftSize;
  frame.gain = gain;
  frame.sampleRate = sampleRate;
  frame.hopSize = hopSize;

  for (unsigned k = 0; k < frameCount; ++k) {
    if (!SetReadProgress(k, frameCount, false)) return false;
    const long long centre = static_cast<long long>(firstFrame) + static_cast<long long>(k) * hopSize;
    if (centre > std::numeric_limits<int>::max()) return false;
    if (!reader.Read(static_cast<int>(centre))) return false;
    const float* const input = reader.Window();

    for (unsigned i = 0; i < firstRun; ++i) re[offset + i] = input[i] * window[i];
    for (unsigned i = firstRun; i < windowSize; ++i) re[i - firstRun] = input[i] * window[i];
    fft.DFTWork();

    if (reassign) {
      for (unsigned i = 0; i < firstRun; ++i) {
        timeRe[offset + i] = input[i] * timeWindow[i];
        timeIm[offset + i] = input[i];
      }
      for (unsigned i = firstRun; i < windowSize; ++i) {
        timeRe[i - firstRun] = input[i] * timeWindow[i];
        timeIm[i - firstRun] = input[i];
      }
      timeFFT.DFTWork();
    }

    const double maxPower = SpectrumPower(fft.Spectrum(), n / 2, roughPower.data(), blockMax.data());
    const float frameMaxDb = static_cast<float>(10.0 * std::log10(gain * gain * maxPower));

    const double frameTime = static_cast<double>(centre - firstFrame) / sampleRate;
    frame.frameTime = static_cast<float>(frameTime);
    peaks.clear();
    pick_spectral_peaks(frame, settings.amplitudeMinimumDb, peaks);
    tracker.ProcessFrame(static_cast<int>(k), peaks, frameMaxDb);
  }
  return true;
}
