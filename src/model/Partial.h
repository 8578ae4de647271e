#pragma once
// ZT_Par: one sinusoidal partial, a time-ordered array of breakpoint rows.
//
// Row columns: 0 time (s), 1 frequency (Hz), 2 amplitude (linear),
// 3 phase (when dataTypeCount >= 4), 4 noise/bandwidth (>= 5), further
// columns carried along unchanged. Rows are ascending in time; every time
// lookup is a binary search and relies on it.
//
// The four cached statistics are not maintained automatically: each edit
// says which it updates, UpdateStats recomputes all. Plain data without
// locks: the partial set's lock guards sharing with the audio thread.

#include "model/MDataArray.h"
#include "model/RangeSet.h"

#include <cstdio>

// A function applied to selected breakpoint rows.
class par_point_op {
public:
  virtual void operator()(float* point) = 0;
  virtual ~par_point_op() = default;
};

// Accumulates the amplitude-weighted mean frequency of the visited rows:
// sumAmpFreq / sumAmp.
class par_avg_freq : public par_point_op {
public:
  float sumAmpFreq = 0.0f;
  float sumAmp = 0.0f;
  void operator()(float* point) override {
    sumAmpFreq += point[2] * point[1];
    sumAmp += point[2];
  }
};

// The highest harmonic number a partial may carry: far above any audible
// harmonic of the lowest fundamental, low enough that a table per harmonic
// stays small whatever a damaged file claims.
constexpr int kMaxHarmonicNumber = 9999;

class ZT_Par : public MDataArray<float> {
public:
  float startTime = 0.0f;
  float endTime = 0.0f;
  float minFreq = 0.0f;
  float maxFreq = 0.0f;
  // Which harmonic of the sound's fundamental this partial follows (1 the
  // fundamental itself, 2 the octave above ...), 0 when it follows none.
  // Set by the harmonic analysis and distilling, kept by every copy and
  // piece of the partial, saved with the document.
  // Never above kMaxHarmonicNumber; readers take a larger number as none.
  int harmonic = 0;
  ZT_ParSelection selection;

  ZT_Par(int valuesPerPoint, int initialStorage);

  // Statistics.
  void UpdateStats();     // UpdateTime then UpdateFrequency
  void UpdateTime();      // from the first and last rows; 0, 0 when empty
  void UpdateFrequency(); // min/max of column 1; unchanged when empty
  float MaxAmp() const;   // largest column 2; 0 when empty or narrower
  // Spacing of the first two rows, or (average) the mean spacing; 0 with
  // fewer than two rows. Stores nothing.
  float UpdateMinTimeSpan(bool average) const;
  // Times of the lowest and highest selected rows; untouched when the
  // selection is empty.
  void GetSelectionMinMaxTime(float& first, float& last) const;

  // All columns at time, linearly interpolated (phase too, unwrapped). False
  // outside [startTime, endTime] as cached. On an exact hit the row is copied
  // and interpolated is false.
  bool InterpAllValues(float time, float* out, bool& interpolated) const;
  // Audio-thread variant: no range check (the caller guarantees
  // startTime <= time <= endTime), no allocation. Writes out[1], out[2] and,
  // for rows wider than 4, out[4]; an exact hit copies the whole row. With
  // selectedOnly, false unless the later row of the segment is selected.
  // False for rows without an amplitude column, and for times outside the
  // rows (a broken promise reads nothing).
  bool FastInterpAllValues(float time, float* out, bool selectedOnly) const;

  // Whole-partial edits.
  void DataScale(float factor, int column);
  void FrequencyScale(float factor);
  void FrequencyShift(float offset);
  void TimeShift(float offset);

  // Selected-breakpoint edits, range by range in ascending order. They do
  // not update statistics unless stated.
  void DataScaleSelected(float factor, int column);
  void DataScaleSelected(float factor, int column, float origin, float newOrigin);
  void DataScaleSelectedSmooth(float factor, int column, float rampTime);
  void DataScaleSelectedRamp(float from, float to, float duration, bool atEnd, int column);
  void DataShiftSelected(float offset, int column);
  void FrequencyShiftSelected(float offset);                // then UpdateFrequency
  void FrequencyScaleSelected(float factor, float rampTime); // then UpdateFrequency
  void TimeScaleSelected(float factor, bool anchored, float anchorTime);
  void ApplyFunctionSelected(par_point_op& op);

  void SelectAll();

  // Whether rows have a value at column. Edits of a column a row does not
  // have change nothing, so a narrow partial from a damaged file cannot be
  // written past its rows.
  bool HasColumn(int column) const { return column >= 0 && column < dataTypeCount; }

  // The flattened record of the undo caches: a 32-byte header (magic
  // 0x68716276, id, startTime, endTime, minFreq, maxFreq, count, width) then
  // the rows, native byte order. A partial with a harmonic number is
  // recorded with the magic 0x68716277 and the number (int32) between
  // header and rows. UnFlatten reads both and returns the stored id or -1.
  bool Flatten(int id, FILE* file) const;
  int UnFlatten(FILE* file);
};
