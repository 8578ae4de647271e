/*
 * Holds the view arithmetic: the breakpoint stride for thinning, the amplitude grey, zoom steps
 * and fit-to-window scales within fixed limits, tick lists for the time and frequency axes, pitch
 * labels, and axis-title placement. The functions keep no state; the tick builders share one walk
 * through Ticks, with a placement function per axis.
 */
#include "render/ViewMath.h"

#include <algorithm>
#include <cmath>

// Spacing is clamped to 0.001 .. 0.05 s, and the stride is the number of breakpoints in 16 pixels,
// rounded. For example, 100 px/s with 0.01 s spacing gives 16, while 2000 px/s gives 0.8, which
// rounds to 1.
int DrawStride(float meanSpacing, float hScale) {
  const float spacing = std::min(0.05f, std::max(0.001f, meanSpacing));
  const int stride = static_cast<int>(16.0f / hScale / spacing + 0.5f);
  return std::max(1, stride);
}

// The grey is linear in amp, truncated and clamped to 0 .. shading, and it falls as amplitude
// rises. Shading 235 gives 235 at amp 0.00075, and amp 0 is clamped to 235 as well.
int AmplitudeGrey(double amp, long shading) {
  const double s = static_cast<double>(shading);
  const double g = std::trunc(s + (amp - 0.00075) * s / -0.049368723);
  return static_cast<int>(std::min(s, std::max(0.0, g)));
}

// Each axis changes only for a positive factor other than 1. It does not change when it is already
// at or beyond its limit in the direction of the zoom. The product itself is not clamped.
bool ZoomScales(float& hScale, float& vScale, float xFactor, float yFactor) {
  bool changed = false;
  if (xFactor > 0.0f && xFactor != 1.0f && !(hScale >= kMaxHScale && xFactor > 1.0f) &&
      !(hScale <= kMinHScale && xFactor < 1.0f)) {
    hScale *= xFactor;
    changed = true;
  }
  if (yFactor > 0.0f && yFactor != 1.0f && !(vScale >= kMaxVScale && yFactor > 1.0f) &&
      !(vScale <= kMinVScale && yFactor < 1.0f)) {
    vScale *= yFactor;
    changed = true;
  }
  return changed;
}

bool FitZoom(float startTime, float endTime, float maxFreq, int viewWidth, int viewHeight, ZTFitZoom& fit) {
  if (!std::isfinite(startTime) || !std::isfinite(endTime) || endTime < startTime) return false;
  if (!std::isfinite(maxFreq) || !(maxFreq > 0.0f) || viewWidth <= 0 || viewHeight <= 0) return false;
  // Negative start times are treated as 0, so the span is measured from there.
  const double start = std::max(0.0, static_cast<double>(startTime));
  const double span = static_cast<double>(endTime) - start;
  if (span < 0.0) return false;
  // A span of 0 (one instant) takes the largest scale.
  const double wanted = span > 0.0 ? viewWidth / span : kMaxHScale;
  const double hScale = std::min<double>(kMaxHScale, std::max<double>(kMinHScale, wanted));
  const double top = static_cast<double>(maxFreq) * (1.0 + kFitFrequencyHeadroom);
  const double vScale = std::min<double>(kMaxVScale, std::max<double>(kMinVScale, viewHeight / top));
  // Centre the range when the limit leaves room around it.
  const double slack = viewWidth - span * hScale;
  // For example, with a view 800 wide, a span of 2 s and a clamped hScale of 300, the slack is 200
  // and the range shifts left by 100 pixels.
  const double left = start * hScale - std::max(0.0, slack) / 2.0;
  fit.hScale = static_cast<float>(hScale);
  fit.vScale = static_cast<float>(vScale);
  // The scroll position is rounded to the nearest pixel and never goes below 0.
  fit.scrollX = std::max(0, PixelOf(std::floor(left + 0.5)));
  return true;
}

namespace {

// Shared walk of both axes: ticks every minor step from the first one at or
// above low, major where they fall on the major step.
template <typename Place>
std::vector<ZTAxisTick> Ticks(double low, double high, float major, float minor, const char* majorFormat,
                              const char* minorFormat, Place place) {
  std::vector<ZTAxisTick> ticks;
  // first is the lowest minor multiple at or above low, and k0 counts minor steps up to the first
  // major multiple. With low 0.3, minor 0.5 and major 1, first is 0.5 and k0 is 1.
  const double first = std::ceil(low / minor) * minor;
  const int ratio = static_cast<int>(major / minor);
  const int k0 = static_cast<int>((std::ceil(first / major) * major - first) / minor + 0.5);
  for (int k = 0;; ++k) {
    const double value = static_cast<double>(minor) * k + first;
    // Written negated so that a NaN bound also ends the loop.
    if (!(high > value)) break;
    const bool isMajor = k >= k0 && (k - k0) % ratio == 0;
    ticks.push_back({place(value), isMajor, wxString::Format(isMajor ? majorFormat : minorFormat, value)});
    if (ticks.size() > 100000) break; // a degenerate scale never loops forever
  }
  return ticks;
}

} // namespace

std::vector<ZTAxisTick> TimeAxisTicks(float hs, float timeOrigin, int scrollX, int viewWidth, int leftMargin) {
  float major, minor;
  const char *majorFormat = "%.0f", *minorFormat = "%.0f";
  const float tenth = 0.1f;
  // Below 80 px/s, major ticks fall every 10 s. Minor ticks fall every 1 s once hs exceeds 25, and
  // every 5 s otherwise.
  if (hs < 80.0f) {
    major = 10.0f;
    minor = hs * 10.0f > 250.0f ? 1.0f : 5.0f;
  } else if (hs <= 500.0f) {
    major = 1.0f;
    minor = hs > 250.0f ? tenth : 0.5f;
    minorFormat = "%.1f";
  } else {
    major = tenth;
    // The 0.01 step is computed in double from the float tenth.
    minor = hs * tenth > 250.0f ? static_cast<float>(static_cast<double>(tenth) * 0.1) : 0.05f;
    majorFormat = "%.1f";
    minorFormat = "%.2f";
  }
  const double low = scrollX / hs + timeOrigin;
  const double high = (scrollX + viewWidth) / hs + timeOrigin;
  return Ticks(low, high, major, minor, majorFormat, minorFormat, [&](double t) {
    return leftMargin + static_cast<int>((t - timeOrigin) * hs + 0.5) - scrollX;
  });
}

std::vector<ZTAxisTick> FrequencyAxisTicks(float vs, float freqFloor, int virtualHeight, int scrollY,
                                           int viewHeight) {
  float major, minor;
  const float percent = vs * 100.0f;
  if (percent < 80.0f) {
    major = 1000.0f;
    minor = vs * 1000.0f > 250.0f ? 100.0f : 500.0f;
  } else if (percent <= 250.0f) {
    major = 100.0f;
    minor = 50.0f;
  } else if (percent <= 500.0f) {
    major = 100.0f;
    minor = 10.0f;
  } else {
    major = 10.0f;
    minor = vs * 10.0f > 450.0f ? 1.0f : 5.0f;
  }
  // The view's bottom pixel row is the low frequency and its top row the high one, following the
  // same flip as PaintLayer.
  const double low = static_cast<double>(virtualHeight - scrollY - viewHeight) / vs + freqFloor;
  const double high = static_cast<double>(virtualHeight - scrollY) / vs + freqFloor;
  return Ticks(low, high, major, minor, "%.0f", "%.0f", [&](double f) {
    return virtualHeight - static_cast<int>((f - freqFloor) * vs + 0.5) - scrollY;
  });
}

namespace {
const char* const kNoteNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
}

wxString NoteNameForKey(double key) {
  // The key is rounded to the nearest integer: key 60 gives C4, key 69 gives A4, and negative keys
  // give an empty string.
  const int n = static_cast<int>(key + 0.5);
  if (key + 0.5 < 0.0 || n < 0) return wxString();
  return wxString::Format("%s%d", kNoteNames[n % 12], n / 12 - 1);
}

void PitchLabels(float frequency, wxString& key, wxString& note) {
  if (!(frequency > 1.0f)) {
    key = note = "-";
    return;
  }
  // At 440 Hz the logarithm is 0, so k is 69 and the note is A4. Frequencies of 1 Hz or below, and
  // NaN, give dashes instead.
  const float k = static_cast<float>(69.0 + 12.0 * std::log(frequency / 440.0) * 1.4426950408889634);
  key = wxString::Format("%.3f", k);
  const int n = static_cast<int>(k + 0.5f);
  note = n < 0 ? wxString("-") : wxString::Format("%s%d", kNoteNames[n % 12], n / 12 - 1);
}

int PlaceAxisTitle(const std::vector<std::pair<int, int>>& labels, int width, int preferred, int lo, int hi,
                   int gap) {
  // Labels are pixel intervals (first, second). A title at x is clear when its span, widened by
  // gap on each side, overlaps none of them.
  const auto clear = [&](int x) {
    for (const auto& label : labels)
      if (x - gap < label.second && label.first < x + width + gap) return false;
    return true;
  };
  const int last = hi - width;
  if (last < lo) return preferred;
  // The search moves outward from preferred, trying left before right at each distance. It falls
  // back to preferred when the range is too narrow or no position is clear.
  for (int d = 0; d <= last - lo; ++d) {
    for (int x : {preferred - d, preferred + d})
      if (x >= lo && x <= last && clear(x)) return x;
  }
  return preferred;
}
