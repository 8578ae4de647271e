#pragma once
// The arithmetic of the graph view, kept apart from any window so it can
// be tested and benchmarked: pixel mapping, drawing stride, amplitude
// shading, zoom limits, axis ticks and pitch labels.
//
// Units: times in seconds, frequencies in Hz, scales in pixels per second
// (horizontal) and pixels per Hz (vertical), positions in pixels.

#include <wx/string.h>

#include <utility>
#include <vector>

// A pixel coordinate from a computed value, truncated toward zero. Values
// beyond a billion pixels (or not a number, from a broken file) are held at
// that bound instead of overflowing.
inline int PixelOf(double value) {
  if (!(value > -1e9)) return -1000000000;
  if (value > 1e9) return 1000000000;
  return static_cast<int>(value);
}

// Maps time and frequency to client pixels of the view. Virtual pixels run
// from the graph's left (time origin) and top (frequency ceiling); scrollX
// and scrollY are the scroll offsets in virtual pixels.
struct ZTViewMapping {
  float timeOrigin = 0.0f;
  float freqFloor = 0.0f;
  float hScale = 200.0f; // pixels per second
  float vScale = 0.25f;  // pixels per Hz
  int virtualHeight = 0;
  int scrollX = 0;
  int scrollY = 0;

  int X(float t) const { return PixelOf((t - timeOrigin) * hScale + 0.5f) - scrollX; }
  int Y(float f) const { return virtualHeight - PixelOf((f - freqFloor) * vScale + 0.5f) - scrollY; }
  float Time(int x) const { return (x + scrollX) / hScale + timeOrigin; }
  float Frequency(int y) const { return (virtualHeight - y - scrollY) / vScale + freqFloor; }
};

// Every stride-th breakpoint is drawn, about one per 16 pixels: the mean
// spacing (seconds) is clamped to 0.001 .. 0.05 first. At least 1.
int DrawStride(float meanSpacing, float hScale);

// Grey level of a line of linear amplitude amp: shading (0..255) at or
// below 0.00075, 0 (black) at or above about 0.0501, linear between.
int AmplitudeGrey(double amp, long shading);

// Applies zoom factors to the two scales within their limits (a factor
// takes effect only when positive and not 1; the horizontal scale stops
// growing at 32768 and shrinking at 8, the vertical at 25 and 0.035).
// Returns whether either scale changed.
bool ZoomScales(float& hScale, float& vScale, float xFactor, float yFactor);

// The zoom limits ZoomScales stops at.
constexpr float kMinHScale = 8.0f;     // pixels per second
constexpr float kMaxHScale = 32768.0f; // pixels per second
constexpr float kMinVScale = 0.035f;   // pixels per Hz
constexpr float kMaxVScale = 25.0f;    // pixels per Hz
// Room left above the highest partial by a fitted view, as a fraction of
// its frequency, so that its line is not drawn on the view's top edge.
constexpr float kFitFrequencyHeadroom = 0.05f;

// Scales and scroll position that show the times startTime .. endTime
// across viewWidth pixels and the frequencies 0 .. maxFreq (with the
// headroom above) over viewHeight pixels, held within the zoom limits.
// Where a limit stops the time scale the range is centred; where it stops
// the frequency scale the view shows more than asked. scrollX is in
// virtual pixels from the time origin 0 (never negative).
struct ZTFitZoom {
  float hScale = 200.0f;
  float vScale = 0.25f;
  int scrollX = 0;
};
// False (and fit untouched) when there is nothing to fit: no finite time
// range, no positive finite top frequency or an empty view.
bool FitZoom(float startTime, float endTime, float maxFreq, int viewWidth, int viewHeight, ZTFitZoom& fit);

// One tick of an axis: its position in scroller pixels, whether it is a
// major tick, and its label.
struct ZTAxisTick {
  int position;
  bool major;
  wxString label;
};

// Ticks of the time axis for the view's visible span. leftMargin is the
// view's offset inside the scroller.
std::vector<ZTAxisTick> TimeAxisTicks(float hScale, float timeOrigin, int scrollX, int viewWidth, int leftMargin);
// Ticks of the frequency axis; positions are y in scroller pixels.
std::vector<ZTAxisTick> FrequencyAxisTicks(float vScale, float freqFloor, int virtualHeight, int scrollY,
                                           int viewHeight);

// Where an axis title width pixels wide goes along its axis: the left edge
// nearest preferred, within lo .. hi − width, whose span keeps gap pixels
// clear of every label span ([left, right) pairs), so that no tick label
// has to give way to it. Preferred when no place is clear (or the range is
// too short).
int PlaceAxisTitle(const std::vector<std::pair<int, int>>& labels, int width, int preferred, int lo, int hi,
                   int gap);

// The cursor window's key number ("%.3f") and note ("A4") texts for a
// frequency in Hz; both "-" at 1 Hz or below, the note "-" below key 0.
void PitchLabels(float frequency, wxString& key, wxString& note);
// The note name ("Eb1") of the nearest key number, or empty below key 0.
wxString NoteNameForKey(double key);
