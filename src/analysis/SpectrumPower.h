#pragma once
// Power of an interleaved spectrum in single precision, with the maxima of
// blocks of bins: a cheap map of where a spectrum is strong, so that
// per-frame passes look only at the blocks that can matter and take their
// decisions in double precision there.

#include <cstddef>

constexpr size_t kPowerBlockBins = 64;

// Writes rough[b] = re^2 + im^2 of bins 0 .. count - 1 of spectrum (bin b's
// real part at [2b], imaginary part at [2b + 1]) and blockMax[j] = the
// largest rough[b] of block j (bins j*kPowerBlockBins onwards; the last
// block may be short), with NaN powers passed over (a block of NaNs has
// maximum 0). Returns the largest power of all bins in double precision,
// computed exactly as re*re + im*im in double; 0 when count is 0.
double SpectrumPower(const float* spectrum, size_t count, float* rough, float* blockMax);

// Each rough power lies within this factor of the exact one: a bin whose
// exact power exceeds a bar has a rough power above bar * (1 - kRoughSlack).
constexpr double kRoughSlack = 1e-5;
