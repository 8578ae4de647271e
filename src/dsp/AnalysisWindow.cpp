/*
 * Fills cosine-sum analysis windows and derives FFT, window and hop sizes for the sinusoidal and
 * phase-vocoder analyses. Each size function writes its defaults first and leaves them for input
 * out of range.
 */
#include "dsp/AnalysisWindow.h"

#include <cmath>

void MakeFFTWindow(float* w, unsigned n, double a0, double a1, double a2, double divisor) {
  if (n == 0) return;
  // The phase step starts from 2*pi in single precision so that windows
  // match the ones earlier files were analysed with, bit for bit.
  const double step = static_cast<double>(static_cast<float>(2.0 * M_PI)) / static_cast<double>(n);
  // At theta 0 the formula reduces to this value, given to both ends. For odd n the loop's last
  // step writes the centre sample twice with one value.
  const float edge = static_cast<float>((a0 - a1 + a2) / divisor);
  w[0] = edge;
  w[n - 1] = edge;
  double theta = 0.0;
  for (unsigned i = 1; i <= n / 2; ++i) {
    theta += step;
    const float v = static_cast<float>((a0 - a1 * std::cos(theta) + a2 * std::cos(2.0 * theta)) / divisor);
    w[i] = v;
    w[n - 1 - i] = v;
  }
}

bool IsUsableResolution(float resolutionHz) { return resolutionHz > 0.0f && resolutionHz <= 20000.0f; }

float ResolutionOfWindow(int windowSize, float sampleRate) {
  return windowSize > 0 ? 4.0f * sampleRate / static_cast<float>(windowSize) : 0.0f;
}

void ComputeWindowSize(float resolutionHz, float sampleRate, int& fftSize, int& windowSize, int& hopSize) {
  fftSize = 8192;
  windowSize = 4095;
  hopSize = 512;
  if (!IsUsableResolution(resolutionHz)) return;

  // Four periods of the resolution in samples: at 44100 Hz and 100 Hz, 441*4 = 1764.
  const double periods = static_cast<double>(sampleRate / resolutionHz) * 4.0;
  int w = 0;
  if (!(periods >= 0.0))
    w = 0; // NaN or negative sample rate
  else if (periods >= kMaxAnalysisWindow)
    w = kMaxAnalysisWindow;
  else
    w = static_cast<int>(periods);
  if (w % 2 == 0) w += 1;
  windowSize = w;

  // 1764 was made odd as 1765, whose floor(log2) is 10. That gives fftSize = 1<<12 = 4096 and hop
  // = 1765/8 = 220.
  int halvings = 0;
  for (int t = w; t > 1; t >>= 1) ++halvings;
  fftSize = 1 << (halvings + 2);
  hopSize = w / 8 < 1 ? 1 : w / 8;
}

void ComputePVOCParams(float windowSize, float sampleRate, int& fftSize, int& windowSizeOut, int& hopSize) {
  (void)sampleRate;
  fftSize = 2048;
  windowSizeOut = 2048;
  hopSize = 512;
  if (!(windowSize >= 1.0f) || windowSize > 32768.0f) return;

  unsigned w = static_cast<unsigned>(windowSize);
  // 2048 becomes 2047, which has 11 bits, so fftSize = 2048 and hop = 512.
  if (w % 2 == 0) w -= 1;
  windowSizeOut = static_cast<int>(w);
  int bits = 0;
  for (unsigned t = w; t != 0; t >>= 1) ++bits;
  fftSize = 1 << bits;
  hopSize = fftSize / 4 < 1 ? 1 : fftSize / 4;
}
