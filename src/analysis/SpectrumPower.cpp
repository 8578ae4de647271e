/*
 * Fills rough powers block by block, four bins per step through Float4 and the remaining bins one
 * by one, keeping each block's maximum and the largest of all. A second pass recomputes in double
 * only the bins at or above the overall maximum less kRoughSlack, inside blocks that reach it, and
 * returns the largest.
 */
#include "analysis/SpectrumPower.h"

#include "analysis/Float4.h"

#include <algorithm>

namespace {

inline double ExactPower(const float* spectrum, size_t b) {
  const double re = spectrum[2 * b], im = spectrum[2 * b + 1];
  return re * re + im * im;
}

} // namespace

double SpectrumPower(const float* spectrum, size_t count, float* rough, float* blockMax) {
  // Rounded up, so a short last block is counted; count 0 gives no blocks and a result of 0.
  const size_t blocks = (count + kPowerBlockBins - 1) / kPowerBlockBins;
  float overall = 0.0f;
  for (size_t j = 0; j < blocks; ++j) {
    const size_t from = j * kPowerBlockBins, to = std::min(count, from + kPowerBlockBins);
    Float4 lanes = SplatFloat4(0.0f);
    size_t b = from;
    for (; b + 4 <= to; b += 4) {
      // Four bins arrive as two registers of (re, im) pairs.
      Float4 re, im;
      SplitComplex(LoadFloat4(spectrum + 2 * b), LoadFloat4(spectrum + 2 * b + 4), re, im);
      const Float4 p = re * re + im * im;
      StoreFloat4(rough + b, p);
      lanes = MaxFloat4(lanes, p);
    }
    float m = HorizontalMax(lanes);
    for (; b < to; ++b) {
      const float re = spectrum[2 * b], im = spectrum[2 * b + 1];
      rough[b] = re * re + im * im;
      // A NaN power compares false and leaves m unchanged.
      m = rough[b] > m ? rough[b] : m;
    }
    blockMax[j] = m;
    overall = m > overall ? m : overall;
  }

  // The exact maximum lies among the bins whose rough power is close to the
  // rough maximum.
  const float bar = static_cast<float>(overall * (1.0 - kRoughSlack));
  double maxPower = 0.0;
  for (size_t j = 0; j < blocks; ++j) {
    // A block whose maximum misses the bar holds no bin that could reach it.
    if (!(blockMax[j] >= bar)) continue;
    const size_t from = j * kPowerBlockBins, to = std::min(count, from + kPowerBlockBins);
    for (size_t b = from; b < to; ++b) {
      if (!(rough[b] >= bar)) continue;
      const double p = ExactPower(spectrum, b);
      maxPower = p > maxPower ? p : maxPower;
    }
  }
  return maxPower;
}
