#pragma once
// Frequency Warp: the selected frequencies (or, without a selection, all)
// mapped to new ones, either through a curve of from → to points or to the
// nearest pitch of a tuning (equal temperament, or a Scala scale read by
// ScalaTuning.h).
//
// A strength between 0 and 100 % takes each frequency that part of the way
// to its target on a log-frequency scale: f · (target / f)^(strength/100).
// The target is the frequency's own (each breakpoint moves on its own, so a
// vibrato is flattened toward the pitch) or, moving each partial by its
// mean, that of the partial's amplitude-weighted mean frequency over the
// breakpoints that move: every one of them is multiplied by the same ratio,
// so the partial keeps its shape. Frequencies at or below 0 Hz, or not
// finite, are left alone. Frequencies in Hz, pitches in cents
// (1200 per octave). Main thread only.

#include "editing/EditResult.h"

#include <string>
#include <vector>

class ZT_ParSet;

// One point of a warp curve: frequency from becomes frequency to (Hz).
struct ZTWarpPoint {
  double from = 0.0;
  double to = 0.0;
};

// The pitches of a tuning: reference · 2^((period·n + degree) / 1200) for
// every whole n and every degree.
struct ZTTuning {
  std::vector<double> degrees{0.0}; // cents in [0, period), ascending, 0 first
  double periodCents = 1200.0;
  double referenceHz = 440.0; // a pitch of the tuning (degree 0)
  std::string name;           // for messages: "12-tone equal temperament", a file's description
};

// divisions equal steps per octave from referenceHz (A4 by custom).
ZTTuning EqualTemperament(int divisions, double referenceHz);
// The default 1/1 of a Scala scale: middle C of A4 = 440 Hz equal
// temperament (261.6256 Hz).
extern const double kScalaDefaultReferenceHz;

// The pitch of tuning nearest to hz in cents (hz > 0, finite).
double NearestPitch(const ZTTuning& tuning, double hz);

enum class ZTWarpMove { EachBreakpoint, PartialMean };

struct ZTFrequencyWarp {
  bool toTuning = false;          // false: through curve; true: to tuning
  std::vector<ZTWarpPoint> curve; // sorted by from (CheckFrequencyWarp sorts a copy)
  ZTTuning tuning;
  double strengthPercent = 100.0;
  ZTWarpMove move = ZTWarpMove::EachBreakpoint;
};

// The curve at hz: between two points log(to) follows log(from) on a
// straight line; below the first point and above the last the ratio
// to/from of that point holds (one point: a plain transposition). points
// sorted by from, at least one.
double WarpCurveAt(const std::vector<ZTWarpPoint>& points, double hz);
// Where hz goes at full strength.
double WarpTarget(const ZTFrequencyWarp& warp, double hz);

// Sorts the curve by from and checks everything a warp needs. Empty when
// good, else the message to show: at least one point, every frequency a
// finite number above 0 Hz, no from given twice; strength a number from 0
// to 100; a tuning with a period above 0 cents, a reference above 0 Hz and
// degrees in [0, period).
std::string CheckFrequencyWarp(ZTFrequencyWarp& warp);

// The command: needs partials; checks the warp (refused: result.error,
// nothing changed); a strength of 0 does nothing and records nothing;
// otherwise one undo step (the selected partials, or every partial without
// a selection). The partials' frequency ranges are brought up to date.
ZTEditResult RunFrequencyWarp(ZT_ParSet& set, ZTFrequencyWarp warp);
