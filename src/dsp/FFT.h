#pragma once
// ZTFFT: a fixed-size, in-place complex FFT on split arrays.
//
// Layout: a spectrum or signal is two float arrays of n values each, the
// real parts and the imaginary parts. Both transforms work in place on that
// pair. Bin 0 (DC) is element 0, bin n/2 (Nyquist) element n/2, negative
// frequencies follow in elements n/2+1 .. n-1.
//
// Scaling: neither direction is scaled.
//   DFT:  X[k] = sum_j x[j] * exp(-2*pi*i*j*k/n)
//   IDFT: x[j] = sum_k X[k] * exp(+2*pi*i*j*k/n)
// so a DFT followed by an IDFT multiplies the data by n. Callers scale.
//
// Real signals have no packed form: transform them as complex data with an
// imaginary array of zeros (or a second real signal).
//
// Sizes: n must be a power of two >= 2; any other n (0, 1, 3 ...) gives an
// object that is not Ready(). The plan is made once, at construction, and
// reused; DFT and IDFT allocate nothing. DFT/IDFT do not check readiness:
// test Ready() once after construction.
//
// Threads: construction and destruction may run on any thread (plan
// creation is serialised inside). One object transforms on one thread at a
// time (it owns the aligned work arrays the plan runs on); give each thread
// its own ZTFFT.

#include <cstddef>

class ZTFFT {
public:
  explicit ZTFFT(int n);
  ~ZTFFT();
  ZTFFT(const ZTFFT&) = delete;
  ZTFFT& operator=(const ZTFFT&) = delete;

  bool Ready() const;
  int Size() const { return size_; }
  int Log2Size() const { return log2Size_; }

  // How later constructions plan. Measured plans run about a quarter
  // faster at large sizes but take FFTW up to a second per new size and
  // process to make, and which algorithm wins (so the last bits of every
  // result) can change from run to run. Estimated plans (the default) take
  // well under a millisecond and give the same bits every time. Any
  // thread; affects objects constructed afterwards.
  static void SetMeasuredPlans(bool measured);

  // Forward transform of (re, im), each Size() floats, in place.
  void DFT(float* re, float* im);
  // Inverse transform of (re, im), each Size() floats, in place.
  void IDFT(float* re, float* im);

  // The object's own input arrays (Size() floats each, SIMD-aligned).
  // DFTWork transforms them into Spectrum() and leaves them as they were,
  // so a caller that fills the same positions every frame writes its zeros
  // once. DFT and IDFT overwrite them.
  float* WorkReal() { return workRe_; }
  float* WorkImag() { return workIm_; }
  // Forward transform of the work arrays, without the copies in and out
  // that DFT makes. The result goes to Spectrum().
  void DFTWork();
  // The last DFTWork result, interleaved: bin k's real part at [2k], its
  // imaginary part at [2k + 1], all Size() bins.
  const float* Spectrum() const { return spectrum_; }

private:
  int size_ = 0;
  int log2Size_ = 0;
  // fftwf_plan, forward, from the split work arrays to the interleaved
  // spectrum. FFTW's in-place split transforms spend most of their time
  // reshuffling data; out of place into interleaved output they run about
  // twice as fast, copies back into split form included.
  void* plan_ = nullptr;
  // The plan's own aligned arrays, in one block. A plan only runs on arrays
  // with the alignment it was made for, which a caller's arrays need not
  // have; the data passes through these instead.
  float* workRe_ = nullptr;
  float* workIm_ = nullptr;
  float* spectrum_ = nullptr;

  void Run(const float* inRe, const float* inIm, float* outRe, float* outIm);
};

// c[i] = a[i] * b[i] for i in [0, n). c may alias a or b.
void vector_multiply(const float* a, const float* b, float* c, std::size_t n);
