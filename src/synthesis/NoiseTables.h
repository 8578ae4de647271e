#pragma once
// Constant spectra of the inverse-FFT noise bands, built once per process
// from their defining properties.
//
// noise_filter_real/imag: the complex response H of a 3rd-order Chebyshev
// type I low-pass (1 dB ripple, 500 Hz cut-off at 44100 Hz, bilinear
// transform pre-warped at the cut-off), at offsets d = (j - 128)/8 FFT bins
// of a 512-point frame (d * 44100/512 Hz), j = 0..255, scaled so H(0) = 1.
// H(-d) = conj(H(d)).
//
// noise_real_table/imag: a fixed draw of white noise as a spectrum: the
// 512-point forward DFT, divided by 512, of 512 Gaussian samples (standard
// deviation about 1.29), scaled so the entries' rms magnitude is 0.0572.
// Conjugate-symmetric: entry 512-k is the conjugate of entry k; entries 0
// and 256 are real.
//
// Call SynthNoiseTables() once on the main thread before any audio thread
// may use it (SynthModel::Init does); afterwards it only reads.

constexpr int kNoiseFilterTableSize = 256;
constexpr int kNoiseFilterPointsPerBin = 8;
constexpr int kNoiseTableSize = 512;

struct ZTSynthNoiseTables {
  float noise_filter_real[kNoiseFilterTableSize];
  float noise_filter_imag[kNoiseFilterTableSize];
  float noise_real_table[kNoiseTableSize];
  float noise_imag_table[kNoiseTableSize];
};

const ZTSynthNoiseTables& SynthNoiseTables();
