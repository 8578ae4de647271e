/*
 * Evaluates a fundamental track at any time by log-frequency interpolation between its equally
 * spaced frames, and counts its voiced frames.
 */
#include "model/FundamentalTrack.h"

#include <cmath>

double ZTFundamentalTrack::FrequencyAt(double time) const {
  if (frames.empty() || !(hop > 0.0) || !std::isfinite(time)) return 0.0;
  const double position = (time - startTime) / hop;
  const double last = static_cast<double>(frames.size() - 1);
  // Half a hop of slack at each end: with 3 frames, positions -0.5 through 2.5 still map to a
  // frame.
  if (position < -0.5 || position > last + 0.5) return 0.0;
  if (position <= 0.0) return frames.front().frequency;
  if (position >= last) return frames.back().frequency;
  const size_t i = static_cast<size_t>(position);
  const double a = frames[i].frequency, b = frames[i + 1].frequency;
  const double f = position - static_cast<double>(i);
  if (a <= 0.0 || b <= 0.0) {
    // At a voicing edge the nearer frame decides.
    return f < 0.5 ? a : b;
  }
  // Geometric interpolation: halfway between 100 Hz and 400 Hz gives 200 Hz.
  return std::exp(std::log(a) + f * (std::log(b) - std::log(a)));
}

int ZTFundamentalTrack::VoicedCount() const {
  int n = 0;
  for (const ZTFundamentalFrame& frame : frames) n += frame.Voiced() ? 1 : 0;
  return n;
}
