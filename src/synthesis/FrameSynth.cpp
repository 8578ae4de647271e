/*
 * Builds the lookup tables for inverse-FFT additive synthesis and renders one frame with them.
 * make_oversampled_window takes a zero-padded FFT of a Hamming window to sample its spectrum
 * finely, and make_lobe_phases regroups that spectrum into rows by fractional offset for vector
 * adds. fill_tri_window and fill_inverse_window build the time-domain factor that replaces the
 * Hamming window with a triangle. synthesize_sinusoids_with_noise adds each partial's lobe and
 * optional noise band into bins 0..N/2, mirrors them, runs one inverse FFT and applies that
 * factor. The tables must come from the same N, oversampling and width that the synthesizer
 * receives.
 */
#include "synthesis/FrameSynth.h"

#include "dsp/FFT.h"
#include "synthesis/NoiseTables.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {
// The denominator N, not N - 1, makes the window periodic, which matches the one
// make_oversampled_window transforms.
double Hamming(int n, int N) { return 0.54 - 0.46 * std::cos(2.0 * M_PI * n / N); }

// Bins either side of a noisy partial's centre bin that its band covers.
constexpr int kNoiseHalfWidth = 15;
} // namespace

void fill_tri_window(float* w, int N, int a, int b) {
  std::fill(w, w + N, 0.0f);
  // Integer arithmetic; b of zero gives an all-zero window. For N 512, a 3, b 4: L 384, d 192, e
  // 191, and t starts at sample 64.
  const int L = b != 0 ? N * a / b : 0;
  if (L <= 0 || L > N) return;
  const int d = L / 2;
  const int e = std::max(1, d - 1);
  float* t = w + (N - L) / 2;
  // With e = d - 1, samples d - 1 and d both reach 1: for L 384, samples 191 and 192 of the
  // triangle.
  for (int k = 0; k < L; ++k) t[k] = (k < d ? float(k) : float(L - 1 - k)) / float(e);
}

void fill_inverse_window(float* dst, int N, const float* tri) {
  // Dividing by the Hamming value and by N means that multiplying the inverse FFT of Hamming lobes
  // by dst leaves tri.
  for (int n = 0; n < N; ++n) dst[n] = static_cast<float>(tri[n] / (Hamming(n, N) * N));
}

bool make_oversampled_window(int N, int oversampling, int width, std::vector<float>& re, std::vector<float>& im) {
  const long T = static_cast<long>(N) * oversampling;
  // T & (T - 1) is zero only for powers of two. For example N 512 with oversampling 8 gives T
  // 4096.
  if (T <= 0 || (T & (T - 1)) != 0 || width < 0 || T > (1L << 24)) return false;
  ZTFFT fft(static_cast<int>(T));
  if (!fft.Ready()) {
    wxLogError("could not create inverse window: FFT setup failed");
    return false;
  }
  std::vector<float> xr(T, 0.0f), xi(T, 0.0f);
  // The N-sample window zero-padded to T points makes the DFT sample its spectrum every
  // 1/oversampling bin.
  for (int n = 0; n < N; ++n) xr[n] = static_cast<float>(Hamming(n, N));
  fft.DFT(xr.data(), xi.data());

  // For oversampling 8 and width 7 this gives 64 entries, with the zero offset at entry 32.
  const int entries = oversampling * (width + 1);
  const int c = entries / 2;
  re.assign(entries, 0.0f);
  im.assign(entries, 0.0f);
  for (int k = 0; k < entries; ++k) {
    if (k <= c) {
      re[k] = xr[c - k];
      im[k] = k == c ? 0.0f : xi[c - k];
    } else { // W(-f) = conj(W(f)): the window is real
      re[k] = xr[k - c];
      im[k] = -xi[k - c];
    }
  }
  return true;
}

bool make_lobe_phases(const float* lobeRe, const float* lobeIm, int oversampling, int width, ZTLobePhases& out) {
  // A row holds at most kLobeLanes values, and zero fill pads the lanes beyond width.
  if (width < 1 || width > kLobeLanes || oversampling < 1) return false;
  out.oversampling = oversampling;
  out.width = width;
  out.re.assign(static_cast<size_t>(oversampling + 1) * kLobeLanes, 0.0f);
  out.im.assign(out.re.size(), 0.0f);
  for (int p = 0; p <= oversampling; ++p) {
    // The synthesizer's first table index for this offset, then one bin apart.
    const int first = oversampling + p - oversampling / 2;
    for (int j = 0; j < width; ++j) {
      out.re[p * kLobeLanes + j] = lobeRe[first + j * oversampling];
      out.im[p * kLobeLanes + j] = lobeIm[first + j * oversampling];
    }
  }
  return true;
}

namespace {
// Adds X * lobe row to kLobeLanes bins from frame[first], imag[first]:
// the same products and sums as the scalar loop, lane by lane.
inline void add_lobe(float xr, float xi, const float* lr, const float* li, float* frame, float* imag) {
#if defined(__SSE2__)
  // X = xr + i*xi is broadcast and multiplied as a complex number with four lobe lanes per pass,
  // so kLobeLanes 12 takes three passes.
  const __m128 XR = _mm_set1_ps(xr), XI = _mm_set1_ps(xi);
  for (int b = 0; b < kLobeLanes; b += 4) {
    const __m128 r = _mm_loadu_ps(lr + b), i = _mm_loadu_ps(li + b);
    const __m128 fr = _mm_loadu_ps(frame + b), fi = _mm_loadu_ps(imag + b);
    _mm_storeu_ps(frame + b, _mm_add_ps(fr, _mm_sub_ps(_mm_mul_ps(XR, r), _mm_mul_ps(XI, i))));
    _mm_storeu_ps(imag + b, _mm_add_ps(fi, _mm_add_ps(_mm_mul_ps(XR, i), _mm_mul_ps(XI, r))));
  }
#else
  for (int b = 0; b < kLobeLanes; ++b) {
    frame[b] += xr * lr[b] - xi * li[b];
    imag[b] += xr * li[b] + xi * lr[b];
  }
#endif
}
} // namespace

void synthesize_sinusoids_with_noise(const float* bins, const float* phases, const float* amps, int count, int N,
                                     int oversampling, int width, float* frame, float* imag, const float* lobeRe,
                                     const float* lobeIm, const float* inverseWindow, ZTFFT* fft,
                                     const float* noise, ZTNoiseRandom& random, const ZTLobePhases* lobePhases) {
  std::memset(frame, 0, sizeof(float) * N);
  // The grouped table is used only when it was built for this oversampling and width; otherwise
  // the scalar path runs.
  const bool grouped = lobePhases && lobePhases->oversampling == oversampling && lobePhases->width == width;
  std::memset(imag, 0, sizeof(float) * N);
  const ZTSynthNoiseTables& tables = SynthNoiseTables();
  const int m = N / 2 + 1; // bins 0..N/2
  const int halfWidth = (width - 1) / 2;
  const float fN = static_cast<float>(N);

  for (int i = 0; i < count; ++i) {
    const float amp = amps[i];
    // The negated test also skips NaN amplitudes.
    if (!(amp > 0.0f)) continue;
    float l = bins[i];
    // Out-of-range frequencies wrap modulo N: -1.5 with N 512 becomes 510.5.
    if (!(l >= 0.0f && l < fN)) {
      l = std::fmod(l, fN);
      if (l < 0.0f) l += fN;
      if (!(l < fN)) l = 0.0f; // -tiny + N rounds to N; NaN lands here too
    }

    const float z = noise ? noise[i] : 0.0f;
    float sinePart, noisePart = 0.0f;
    if (z > 0.0f) {
      // The 0.5 puts half of each amplitude in the positive bins, and the mirroring below supplies
      // the other half. For z 0.5 the sine gets 0.354*amp and the noise 0.5*amp.
      sinePart = amp * std::sqrt(std::max(0.0f, 1.0f - z)) * 0.5f;
      noisePart = amp * std::sqrt(2.0f * z) * 0.5f;
    } else {
      sinePart = amp * 0.5f;
    }
    const int c = static_cast<int>(l + 0.5f);

    if (sinePart > 0.0f) {
      const float xr = sinePart * std::cos(phases[i]);
      const float xi = sinePart * std::sin(phases[i]);
      const int first = c - halfWidth;
      const int end = std::min(m, first + width);
      // Offset c - l in 1/oversampling bins: for l 9.8 with oversampling 8, c is 10 and q is 2,
      // which selects row 6.
      const int q = static_cast<int>((c - l) * oversampling + 0.5f);
      // Lanes past the lobe add zeros, and bins above N/2 are overwritten by
      // the mirror image below: only the array's end limits the fast path.
      if (grouped && first >= 0 && first < m && first + kLobeLanes <= N) {
        const int row = (q + oversampling / 2) * kLobeLanes;
        add_lobe(xr, xi, &lobePhases->re[row], &lobePhases->im[row], frame + first, imag + first);
      } else {
        // Bins below zero fold onto bin -k with the conjugate, as the spectrum of a real signal
        // requires.
        int v = oversampling + q;
        int k = first;
        for (; k < 0 && k < end; ++k, v += oversampling) { // folded below 0 Hz: conjugated
          frame[-k] += xr * lobeRe[v] - xi * lobeIm[v];
          imag[-k] -= xr * lobeIm[v] + xi * lobeRe[v];
        }
        for (; k < end; ++k, v += oversampling) {
          frame[k] += xr * lobeRe[v] - xi * lobeIm[v];
          imag[k] += xr * lobeIm[v] + xi * lobeRe[v];
        }
      }
    }

    if (noisePart > 0.0f) {
      const float scale = static_cast<float>(N) * noisePart;
      // Reads the filter response at offset k - l bins, entry 128 + 8(k - l). For k = c - 15 that
      // is 8 + 8(c - l), and f then steps 8 per bin.
      int f = kNoiseFilterPointsPerBin + static_cast<int>((c - l) * kNoiseFilterPointsPerBin + 0.5f);
      // Each band starts at a random point in the noise table. The mask wraps r because
      // kNoiseTableSize is a power of two.
      int r = static_cast<int>(random.Next() % kNoiseTableSize);
      const int end = std::min(m, c + kNoiseHalfWidth + 1);
      for (int k = c - kNoiseHalfWidth; k < end; ++k, f += kNoiseFilterPointsPerBin) {
        const float hr = tables.noise_filter_real[f] * scale, hi = tables.noise_filter_imag[f] * scale;
        const float nr = tables.noise_real_table[r], ni = tables.noise_imag_table[r];
        const float pr = hr * nr - hi * ni, pi = hr * ni + hi * nr;
        if (k < 0) {
          frame[-k] += pr;
          imag[-k] -= pi;
        } else {
          frame[k] += pr;
          imag[k] += pi;
        }
        r = (r + 1) & (kNoiseTableSize - 1);
      }
    }
  }

  // The spectrum of a real signal: bins 0 and N/2 hold both halves' share,
  // the upper half mirrors the lower.
  frame[0] *= 2.0f;
  imag[0] = 0.0f;
  frame[N / 2] *= 2.0f;
  imag[N / 2] = 0.0f;
  for (int k = 1; k < N / 2; ++k) {
    frame[N - k] = frame[k];
    imag[N - k] = -imag[k];
  }
  fft->IDFT(frame, imag);
  // After the inverse FFT, this product leaves every partial under the triangular window from
  // fill_inverse_window's tri.
  for (int n = 0; n < N; ++n) frame[n] *= inverseWindow[n];
}
