/*
 * Runs the undoable Frequency Warp command, which moves partial frequencies part of the way toward
 * targets. RunFrequencyWarp checks and sorts its own copy of the warp, then hands each partial to
 * WarpPartial under an undo bracket and the set's lock. WarpTarget takes each target from
 * NearestPitch or WarpCurveAt, and Toward applies the strength. In mean mode, a single ratio found
 * from the moving rows' mean scales every moving row.
 */
#include "editing/FrequencyWarp.h"

#include "editing/EditScopes.h"
#include "model/PartialSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// 440 Hz lowered by nine equal-tempered semitones.
const double kScalaDefaultReferenceHz = 440.0 * std::pow(2.0, -9.0 / 12.0);

namespace {

// Also false for NaN and infinities, so one test guards both the inputs and the results.
bool Positive(double hz) { return std::isfinite(hz) && hz > 0.0; }

std::string Hz(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// f taken part of the way to target, on a log-frequency scale.
double Toward(double f, double target, double strength) {
  // Strength 0 gives f, and 0.5 gives the geometric middle: f 200 and target 800 give 200·4^0.5 =
  // 400 Hz. Full strength returns the target exactly.
  if (strength >= 1.0) return target;
  return f * std::pow(target / f, strength);
}

// The amplitude-weighted mean of the frequencies of the rows that move
// (the plain mean when their amplitudes sum to 0); 0 when none is above 0.
double MovingMean(const ZT_Par& par, bool selectedOnly) {
  double weighted = 0.0, weights = 0.0, plain = 0.0;
  int n = 0;
  const bool hasAmp = par.HasColumn(2);
  for (int k = 0; k < par.count; ++k) {
    if (selectedOnly && !par.selection.contains(static_cast<unsigned>(k))) continue;
    const float* row = par.Elem(k);
    if (!Positive(row[1])) continue;
    // Without an amplitude column every weight is 0 and the plain mean is used. Rows at 100 Hz
    // with amplitude 1 and 200 Hz with amplitude 3 give 700/4 = 175 Hz.
    const double amp = hasAmp ? std::fabs(row[2]) : 0.0;
    weighted += amp * row[1];
    weights += amp;
    plain += row[1];
    ++n;
  }
  if (n == 0) return 0.0;
  return weights > 0.0 ? weighted / weights : plain / n;
}

// Writes value to a frequency cell when it is a usable frequency.
void Store(float& cell, double value) {
  // The float itself is tested, so a value too large for float (inf) leaves the cell as it was.
  const float f = static_cast<float>(value);
  if (Positive(f)) cell = f;
}

void WarpPartial(ZT_Par& par, const ZTFrequencyWarp& warp, bool selectedOnly) {
  if (!par.HasColumn(1)) return;
  const double strength = warp.strengthPercent / 100.0;
  double ratio = 1.0;
  if (warp.move == ZTWarpMove::PartialMean) {
    const double mean = MovingMean(par, selectedOnly);
    // When no moving row is above 0 Hz, the partial is left as it is.
    if (!Positive(mean)) return;
    ratio = Toward(mean, WarpTarget(warp, mean), strength) / mean;
    if (!Positive(ratio)) return;
  }
  for (int k = 0; k < par.count; ++k) {
    if (selectedOnly && !par.selection.contains(static_cast<unsigned>(k))) continue;
    float& f = par.Elem(k)[1];
    if (!Positive(f)) continue;
    if (warp.move == ZTWarpMove::PartialMean)
      Store(f, f * ratio);
    else
      Store(f, Toward(f, WarpTarget(warp, f), strength));
  }
  par.UpdateFrequency();
}

} // namespace

ZTTuning EqualTemperament(int divisions, double referenceHz) {
  ZTTuning t;
  t.degrees.clear();
  // 12 divisions give 0, 100, …, 1100 cents. Zero or fewer leave the degrees empty, which
  // CheckFrequencyWarp refuses.
  for (int i = 0; i < divisions; ++i) t.degrees.push_back(1200.0 * i / divisions);
  t.periodCents = 1200.0;
  t.referenceHz = referenceHz;
  t.name = std::to_string(divisions) + "-tone equal temperament";
  return t;
}

double NearestPitch(const ZTTuning& tuning, double hz) {
  const double cents = 1200.0 * std::log2(hz / tuning.referenceHz);
  const double period = tuning.periodCents;
  // With reference 440 Hz and 12 tones, 430 Hz is −39.8 cents, so n = −1 and within = 1160.2. No
  // degree lies above it, so upper is 1200, which is nearer than 1100, and the result is 440 Hz.
  const double n = std::floor(cents / period);
  const double within = cents - n * period;
  // The nearest degree below (0 is one) and above (the next period's 0 at
  // the latest).
  auto above = std::upper_bound(tuning.degrees.begin(), tuning.degrees.end(), within);
  const double upper = above == tuning.degrees.end() ? period : *above;
  const double lower = above == tuning.degrees.begin() ? 0.0 : *std::prev(above);
  const double best = (within - lower) <= (upper - within) ? lower : upper;
  return tuning.referenceHz * std::exp2((n * period + best) / 1200.0);
}

double WarpCurveAt(const std::vector<ZTWarpPoint>& points, double hz) {
  if (points.empty()) return hz;
  // Outside the points the end point's ratio holds: with 100 → 200 as the first point, 50 Hz gives
  // 100 Hz.
  if (hz <= points.front().from) return hz * points.front().to / points.front().from;
  if (hz >= points.back().from) return hz * points.back().to / points.back().from;
  auto next = std::upper_bound(points.begin(), points.end(), hz,
                               [](double f, const ZTWarpPoint& p) { return f < p.from; });
  const ZTWarpPoint& a = *std::prev(next);
  const ZTWarpPoint& b = *next;
  // x is hz's place between a and b in log frequency. With points 100 → 200 and 400 → 400, 200 Hz
  // gives x = 0.5 and 200·2^0.5 ≈ 283 Hz.
  const double x = std::log(hz / a.from) / std::log(b.from / a.from);
  return a.to * std::pow(b.to / a.to, x);
}

double WarpTarget(const ZTFrequencyWarp& warp, double hz) {
  return warp.toTuning ? NearestPitch(warp.tuning, hz) : WarpCurveAt(warp.curve, hz);
}

std::string CheckFrequencyWarp(ZTFrequencyWarp& warp) {
  if (!std::isfinite(warp.strengthPercent) || warp.strengthPercent < 0.0 || warp.strengthPercent > 100.0)
    return "The strength must be a number from 0 to 100 %.";
  // A tuning warp returns here, so its curve is neither checked nor sorted.
  if (warp.toTuning) {
    const ZTTuning& t = warp.tuning;
    if (!Positive(t.referenceHz)) return "The reference pitch must be a finite number of Hz above 0.";
    if (!Positive(t.periodCents)) return "The tuning's period must be above 0 cents.";
    // NearestPitch treats 0 cents as a degree of every period, so the list must begin there.
    if (t.degrees.empty() || t.degrees.front() != 0.0) return "The tuning must start at its reference pitch.";
    for (size_t i = 0; i < t.degrees.size(); ++i)
      if (!std::isfinite(t.degrees[i]) || t.degrees[i] < 0.0 || t.degrees[i] >= t.periodCents ||
          (i > 0 && t.degrees[i] <= t.degrees[i - 1]))
        return "The tuning's pitches must lie within one period, in ascending order.";
    return std::string();
  }
  if (warp.curve.empty()) return "The warp curve needs at least one point (from → to).";
  for (const ZTWarpPoint& p : warp.curve)
    if (!Positive(p.from) || !Positive(p.to))
      return "Every frequency of the warp curve must be a finite number of Hz above 0 (" + Hz(p.from) +
             " → " + Hz(p.to) + " is not).";
  std::stable_sort(warp.curve.begin(), warp.curve.end(),
                   [](const ZTWarpPoint& a, const ZTWarpPoint& b) { return a.from < b.from; });
  for (size_t i = 1; i < warp.curve.size(); ++i)
    if (warp.curve[i].from == warp.curve[i - 1].from)
      return "The warp curve maps " + Hz(warp.curve[i].from) + " Hz twice.";
  return std::string();
}

ZTEditResult RunFrequencyWarp(ZT_ParSet& set, ZTFrequencyWarp warp) {
  const std::string problem = CheckFrequencyWarp(warp);
  // The messages hold non-ASCII arrows, hence the UTF-8 conversion.
  if (!problem.empty()) return ZTEditResult::Refuse(wxString::FromUTF8(problem.c_str()));
  // Returning before StEditRecord keeps an empty set or a zero strength out of the undo history.
  if (set.count == 0 || warp.strengthPercent == 0.0) return {};
  const bool all = !set.hasSelection;
  StEditRecord record(set, all);
  // Locals end in reverse order, so the lock is released before the record closes.
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  for (int i = 0; i < set.count; ++i) {
    ZT_Par& par = *set.Partial(i);
    if (!all && par.selection.empty()) continue;
    WarpPartial(par, warp, !all);
  }
  ZTEditResult r;
  // Times are untouched, so timeLimitsChanged stays false.
  r.done = r.dataChanged = true;
  return r;
}
