#pragma once
// A fundamental frequency over time: what the fundamental tracking of a
// sound (analysis/FundamentalTracker.h) or of a set of partials
// (editing/HarmonicEdits.h) finds, and what the harmonic analysis and
// distilling follow.
//
// Frames are equally spaced: frame i lies at startTime + i * hop seconds
// (times on the partials' axis: 0 is the start of the analysed region).
// A frame is voiced when it has a fundamental: frequency > 0 Hz. An
// unvoiced frame has frequency 0. confidence in [0, 1] says how clearly the
// frame is periodic (1 - the normalized difference at the period); the
// voicing decision is already taken, with hysteresis and the removal of
// short voiced or unvoiced runs, so a front end only draws or prints it.

#include <vector>

struct ZTFundamentalFrame {
  double time = 0.0;       // s
  double frequency = 0.0;  // Hz, 0 when unvoiced
  double confidence = 0.0; // 0..1
  bool Voiced() const { return frequency > 0.0; }
};

struct ZTFundamentalTrack {
  double startTime = 0.0; // s, time of frame 0
  double hop = 0.0;       // s between frames
  std::vector<ZTFundamentalFrame> frames;

  bool Empty() const { return frames.empty(); }
  // The fundamental at time, linearly interpolated (in log frequency)
  // between two voiced frames around it; 0 when either neighbour is
  // unvoiced, or time lies outside the frames by more than half a hop.
  double FrequencyAt(double time) const;
  // How many frames are voiced.
  int VoicedCount() const;
};
