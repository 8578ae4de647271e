#include "synthesis/OscillatorBlocks.h"

#include "dsp/TargetClones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(ZT_AVX2_COPIES)
#include <immintrin.h>
#endif

namespace {

#if defined(ZT_AVX2_COPIES)
// Samples per pass of the AVX2 copy (a multiple of 4).
constexpr int kPassSamples = 64;

// One register per quantity, in two passes over each run of kPassSamples
// samples: the first advances the phases and turns them into table indices
// and fractions, the second reads the table and adds to out. In one loop
// every table read waited on the phase arithmetic of its own step, and the
// waiting operations filled the processor's queues; split, the reads of
// the second pass have their indices ready. The table entries are fetched
// a pair at a time, as in the copy below: the processor's gathered loads
// are slower than four plain ones.
ZT_AVX2_COPY void AddBlocks(const ZTOscillatorLanes& lanes, const ZTCosinePairs& table, float* out,
                            long long count) {
  __m256d P = _mm256_loadu_pd(lanes.phase);
  __m256d D1 = _mm256_loadu_pd(lanes.phaseStep);
  __m256d D2 = _mm256_loadu_pd(lanes.phaseChange);
  const __m256d D3 = _mm256_set1_pd(lanes.phaseJerk);
  __m256d A = _mm256_loadu_pd(lanes.amp);
  __m256d B1 = _mm256_loadu_pd(lanes.ampStep);
  const __m256d B2 = _mm256_set1_pd(lanes.ampChange);
  const __m256d scale = _mm256_set1_pd(table.scale);
  // trunc(k) + 1.5 * 2^52 holds trunc(k) + 2^51 in its low mantissa bits
  // (exactly, for |k| < 2^31), so its low bits are the table index: no
  // conversion to integers and back.
  const __m256d bias = _mm256_set1_pd(6755399441055744.0);
  const __m256i mask = _mm256_set1_epi64x(table.mask);
  const double* const pairs = table.pairs;
  // Per sample of the run, in lane order: the index into the pairs (doubled:
  // they interleave cosine and difference) and the fraction of a step.
  alignas(32) std::uint64_t idx[kPassSamples];
  alignas(32) double frac[kPassSamples];
  for (long long start = 0; start < count; start += kPassSamples) {
    const int n = static_cast<int>(count - start < kPassSamples ? count - start : kPassSamples);
    for (int m = 0; m < n; m += 4) {
      const __m256d k = _mm256_mul_pd(P, scale);
      const __m256d whole = _mm256_round_pd(k, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
      _mm256_store_pd(frac + m, _mm256_sub_pd(k, whole));
      _mm256_store_si256(reinterpret_cast<__m256i*>(idx + m),
                         _mm256_slli_epi64(_mm256_and_si256(_mm256_castpd_si256(_mm256_add_pd(whole, bias)), mask), 1));
      P = _mm256_add_pd(P, D1);
      D1 = _mm256_add_pd(D1, D2);
      D2 = _mm256_add_pd(D2, D3);
    }
    // The second pass reads the indices into general registers from memory:
    // four plain loads cost less than moving each out of a vector register.
    __asm__("" : "+m"(idx), "+m"(frac));
    float* const o = out + start;
    for (int m = 0; m < n; m += 4) {
      // Entries 0 and 2, 1 and 3 side by side: unpacking them gives the
      // four cosines and the four differences in lane order.
      const __m256d t02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(pairs + idx[m])),
                                               _mm_load_pd(pairs + idx[m + 2]), 1);
      const __m256d t13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(pairs + idx[m + 1])),
                                               _mm_load_pd(pairs + idx[m + 3]), 1);
      const __m256d c = _mm256_unpacklo_pd(t02, t13), d = _mm256_unpackhi_pd(t02, t13);
      const __m256d v = _mm256_mul_pd(A, _mm256_add_pd(c, _mm256_mul_pd(_mm256_load_pd(frac + m), d)));
      _mm_storeu_ps(o + m, _mm_add_ps(_mm_loadu_ps(o + m), _mm256_cvtpd_ps(v)));
      A = _mm256_add_pd(A, B1);
      B1 = _mm256_add_pd(B1, B2);
    }
  }
}
#endif

#if defined(__SSE2__)
// Two registers per quantity, lanes 0-1 and 2-3.
ZT_DEFAULT_COPY void AddBlocks(const ZTOscillatorLanes& lanes, const ZTCosinePairs& table, float* out,
                               long long count) {
  __m128d P0 = _mm_loadu_pd(lanes.phase), P1 = _mm_loadu_pd(lanes.phase + 2);
  __m128d D10 = _mm_loadu_pd(lanes.phaseStep), D11 = _mm_loadu_pd(lanes.phaseStep + 2);
  __m128d D20 = _mm_loadu_pd(lanes.phaseChange), D21 = _mm_loadu_pd(lanes.phaseChange + 2);
  const __m128d D3 = _mm_set1_pd(lanes.phaseJerk);
  __m128d A0 = _mm_loadu_pd(lanes.amp), A1 = _mm_loadu_pd(lanes.amp + 2);
  __m128d B0 = _mm_loadu_pd(lanes.ampStep), B1 = _mm_loadu_pd(lanes.ampStep + 2);
  const __m128d B2 = _mm_set1_pd(lanes.ampChange);
  const __m128d scale = _mm_set1_pd(table.scale);
  const __m128i mask = _mm_set1_epi32(table.mask);
  const double* pairs = table.pairs;
  // Indices already doubled (into the interleaved pairs) and unsigned, so
  // each addresses the table without further arithmetic.
  alignas(16) std::uint32_t idx[4];
  for (long long m = 0; m < count; m += 4) {
    const __m128d k0 = _mm_mul_pd(P0, scale), k1 = _mm_mul_pd(P1, scale);
    const __m128i j0 = _mm_cvttpd_epi32(k0), j1 = _mm_cvttpd_epi32(k1);
    const __m128d f0 = _mm_sub_pd(k0, _mm_cvtepi32_pd(j0)), f1 = _mm_sub_pd(k1, _mm_cvtepi32_pd(j1));
    _mm_store_si128(reinterpret_cast<__m128i*>(idx),
                    _mm_slli_epi32(_mm_and_si128(_mm_unpacklo_epi64(j0, j1), mask), 1));
    const __m128d t0 = _mm_load_pd(pairs + idx[0]), t1 = _mm_load_pd(pairs + idx[1]);
    const __m128d t2 = _mm_load_pd(pairs + idx[2]), t3 = _mm_load_pd(pairs + idx[3]);
    const __m128d v0 =
        _mm_mul_pd(A0, _mm_add_pd(_mm_unpacklo_pd(t0, t1), _mm_mul_pd(f0, _mm_unpackhi_pd(t0, t1))));
    const __m128d v1 =
        _mm_mul_pd(A1, _mm_add_pd(_mm_unpacklo_pd(t2, t3), _mm_mul_pd(f1, _mm_unpackhi_pd(t2, t3))));
    const __m128 v = _mm_movelh_ps(_mm_cvtpd_ps(v0), _mm_cvtpd_ps(v1));
    _mm_storeu_ps(out + m, _mm_add_ps(_mm_loadu_ps(out + m), v));
    P0 = _mm_add_pd(P0, D10), P1 = _mm_add_pd(P1, D11);
    D10 = _mm_add_pd(D10, D20), D11 = _mm_add_pd(D11, D21);
    D20 = _mm_add_pd(D20, D3), D21 = _mm_add_pd(D21, D3);
    A0 = _mm_add_pd(A0, B0), A1 = _mm_add_pd(A1, B1);
    B0 = _mm_add_pd(B0, B2), B1 = _mm_add_pd(B1, B2);
  }
}
#else
// Lane by lane, the same operations.
void AddBlocks(const ZTOscillatorLanes& lanes, const ZTCosinePairs& table, float* out, long long count) {
  ZTOscillatorLanes s = lanes;
  for (long long m = 0; m < count; m += 4) {
    for (int j = 0; j < 4; ++j) {
      const double k = s.phase[j] * table.scale;
      const std::int32_t t = static_cast<std::int32_t>(k);
      const double f = k - static_cast<double>(t);
      const double* e = table.pairs + 2 * (t & table.mask);
      out[m + j] += static_cast<float>(s.amp[j] * (e[0] + f * e[1]));
      s.phase[j] += s.phaseStep[j];
      s.phaseStep[j] += s.phaseChange[j];
      s.phaseChange[j] += s.phaseJerk;
      s.amp[j] += s.ampStep[j];
      s.ampStep[j] += s.ampChange;
    }
  }
}
#endif

} // namespace

void AddOscillatorBlocks(const ZTOscillatorLanes& lanes, const ZTCosinePairs& table, float* out,
                         long long count) {
  AddBlocks(lanes, table, out, count);
}
