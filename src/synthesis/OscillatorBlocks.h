#pragma once
// The inner loop of the oscillator methods for a partial without noise:
// four samples per step, each of four lanes running its own recurrence four
// samples apart (lane j holds samples j, j + 4, j + 8 ...), so that nothing
// is carried from sample to sample. On processors with AVX2 the four lanes
// fill one register and the table entries come in by one gathered load
// each; elsewhere two SSE2 registers hold them. Both copies do the same
// double-precision operations in the same order, so they write the same
// bits. Any thread.

#include <cstdint>

// The recurrences of the four lanes: a cubic phase and a quadratic
// amplitude, by their differences over four samples.
struct ZTOscillatorLanes {
  double phase[4];       // radians, at samples 0..3
  double phaseStep[4];   // the lanes' first differences
  double phaseChange[4]; // their second differences
  double phaseJerk;      // the third difference, the same in every lane
  double amp[4];         // linear, at samples 0..3
  double ampStep[4];     // the lanes' first differences
  double ampChange;      // the second difference, the same in every lane
};

// The waveform: cos(2 pi i / size) at [2i] and the difference to the next
// entry at [2i + 1], size a power of two; 16-byte aligned.
struct ZTCosinePairs {
  const double* pairs;
  std::int32_t mask; // size - 1
  double scale;      // size / 2 pi: table steps per radian
};

// Adds count samples (a multiple of 4) of the lanes' oscillator to out:
// out[n] += float(amp * (cos[i] + f * diff[i])) with k = phase * scale,
// i = trunc(k) mod size and f = k - trunc(k). The lanes' phases must stay
// within +-2^31 table steps over the run (the index is a 32-bit
// truncation); a negative phase reads the table backwards from its entry,
// within one step.
void AddOscillatorBlocks(const ZTOscillatorLanes& lanes, const ZTCosinePairs& table, float* out,
                         long long count);
