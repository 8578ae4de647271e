#include "dsp/FFT.h"

#include <fftw3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// FFTW's planner keeps global state: plan creation and destruction must not
// run concurrently. Executing finished plans needs no lock.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

std::atomic<bool> sMeasuredPlans{false};

} // namespace

ZTFFT::ZTFFT(int n) {
  if (n < 2 || !IsPowerOfTwo(n)) return;
  size_ = n;
  log2Size_ = 1;
  while ((1 << log2Size_) < n) ++log2Size_;

  std::lock_guard<std::mutex> lock(PlannerMutex());
  // One block for all arrays: every object of a size then offers FFTW the
  // same problem (alignment and distances), so a plan learnt once is reused
  // from FFTW's wisdom.
  workRe_ = fftwf_alloc_real(4 * static_cast<size_t>(n));
  if (!workRe_) return;
  workIm_ = workRe_ + n;
  spectrum_ = workRe_ + 2 * static_cast<size_t>(n);
  // FFTW's split transform is always forward (exponent -1); the inverse
  // runs the same plan with the real and imaginary parts exchanged.
  // Split input at stride 1, interleaved output at stride 2.
  fftwf_iodim dim;
  dim.n = n;
  dim.is = 1;
  dim.os = 2;
  const unsigned rigor = sMeasuredPlans ? FFTW_MEASURE : FFTW_ESTIMATE;
  plan_ = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, workRe_, workIm_, spectrum_, spectrum_ + 1,
                                    rigor | FFTW_PRESERVE_INPUT);
}

ZTFFT::~ZTFFT() {
  std::lock_guard<std::mutex> lock(PlannerMutex());
  if (plan_) fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
  fftwf_free(workRe_);
}

void ZTFFT::SetMeasuredPlans(bool measured) { sMeasuredPlans = measured; }

bool ZTFFT::Ready() const { return size_ > 1 && log2Size_ > 0 && plan_ && workRe_ && workIm_; }

void ZTFFT::Run(const float* inRe, const float* inIm, float* outRe, float* outIm) {
  const size_t bytes = sizeof(float) * static_cast<size_t>(size_);
  std::memcpy(workRe_, inRe, bytes);
  std::memcpy(workIm_, inIm, bytes);
  fftwf_execute(static_cast<fftwf_plan>(plan_));
  for (int k = 0; k < size_; ++k) {
    outRe[k] = spectrum_[2 * k];
    outIm[k] = spectrum_[2 * k + 1];
  }
}

void ZTFFT::DFT(float* re, float* im) { Run(re, im, re, im); }

void ZTFFT::DFTWork() { fftwf_execute(static_cast<fftwf_plan>(plan_)); }

void ZTFFT::IDFT(float* re, float* im) {
  // conj(DFT(conj(x))) == IDFT(x); exchanging the real and imaginary arrays
  // on the way in and out does exactly that.
  Run(im, re, im, re);
}

void vector_multiply(const float* a, const float* b, float* c, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) c[i] = a[i] * b[i];
}
