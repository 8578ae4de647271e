#include "analysis/CandidateSearch.h"

#include "analysis/TargetClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The helpers below take and return vectors by value. They are inlined into
// each copy of choose_candidates (so that each is built for that copy's
// processor), never called across the ABI that the warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"
#define ZT_INLINE inline __attribute__((always_inline))

namespace {

constexpr long kCandidatesBelow = 5;
constexpr long kCandidatesAbove = 4;

// Eight candidates side by side, one per lane.
constexpr int kLanes = 8;
typedef float Lanes __attribute__((vector_size(sizeof(float) * kLanes)));
typedef int LaneMask __attribute__((vector_size(sizeof(int) * kLanes)));

ZT_INLINE Lanes Load(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

ZT_INLINE float Abs(float x) { return std::fabs(x); }
ZT_INLINE Lanes Abs(Lanes x) { return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(x) & 0x7fffffff); }

// Pitch distance in the analysis' own unit: 12 ln(a/b) ln 2, so an octave
// is about 5.77 units. The step limit of 3 and the cost weights are tuned
// to this unit. Taken as a difference of logarithms, so that each peak's
// logarithm is computed once per frame rather than once per candidate.
template <typename T> ZT_INLINE T PitchDistance(T logA, float logB) {
  return 12.0f * (logA - logB) / 1.4426950408889634f;
}

// The parts of a candidate's cost, lane by lane or for one candidate, by
// the same operations in the same order.
template <typename T> struct CostTerms { T dStep, square; };

template <typename T>
ZT_INLINE CostTerms<T> Terms(T logFrequency, T log10Amplitude, const ZTCandidateQuery& q, float slope) {
  // Per frame of the gap. Halving is exact, so a gap of two (like one)
  // needs no division.
  const T step = PitchDistance(logFrequency, q.logLast);
  const T dStep =
      q.gap == 1 || q.gap == 2 ? step * (q.gap == 2 ? 0.5f : 1.0f) : step / static_cast<float>(q.gap);
  const T dPitch = PitchDistance(logFrequency, q.logPred);
  const T dSlope = q.hasSlope ? dStep - slope : 4.0f * dStep;
  const T dAmp = 20.0f * (log10Amplitude - q.log10Pred) / 12.0f;
  return {dStep, dPitch * dPitch + dAmp * dAmp + dSlope * dSlope};
}

// Lane by lane square roots (GCC turns the loop into one vector
// instruction where errno need not be set).
ZT_INLINE Lanes Sqrt(Lanes x) {
  Lanes r;
  for (int lane = 0; lane < kLanes; ++lane) r[lane] = std::sqrt(x[lane]);
  return r;
}

ZT_INLINE Lanes Swapped(Lanes x, LaneMask order) {
#if defined(__clang__)
  Lanes r;
  for (int lane = 0; lane < kLanes; ++lane) r[lane] = x[order[lane]];
  return r;
#else
  return __builtin_shuffle(x, order);
#endif
}

// The smallest of eight values, none of them NaN.
ZT_INLINE float LowestLane(Lanes x) {
  const auto lower = [](Lanes a, Lanes b) { return a < b ? a : b; };
  x = lower(x, Swapped(x, LaneMask{4, 5, 6, 7, 0, 1, 2, 3}));
  x = lower(x, Swapped(x, LaneMask{2, 3, 0, 1, 6, 7, 4, 5}));
  x = lower(x, Swapped(x, LaneMask{1, 0, 3, 2, 5, 4, 7, 6}));
  return x[0];
}

// The first lane that holds v (one does). The mask's lanes are read from
// an array: GCC 12's undefined-behaviour checks, given a vector element
// inside a shift, check and read the wrong element.
ZT_INLINE int FirstLaneEqual(Lanes x, float v) {
  const LaneMask equal = x == v;
  int lanes[kLanes];
  std::memcpy(lanes, &equal, sizeof lanes);
  unsigned bits = 0;
  for (int lane = 0; lane < kLanes; ++lane) bits |= (lanes[lane] ? 1u : 0u) << lane;
  return __builtin_ctz(bits);
}

// The index of the first of n ascending values that is not below v (n
// when there is none; 0 when v is not a number), as std::lower_bound finds
// it, without branches: the probes of a binary search are not predictable.
ZT_INLINE long FirstNotBelow(const float* values, long n, float v) {
  if (n == 0) return 0;
  const float* base = values;
  while (n > 1) {
    const long half = n / 2;
    base = base[half] < v ? base + half : base;
    n -= half;
  }
  return (base - values) + (*base < v);
}

// v's bucket: -1 below the first, buckets from the last on.
inline long BucketOf(float v, float scale, long buckets) {
  const float x = v * scale;
  if (!(x >= 0.0f)) return -1;
  if (!(x < static_cast<float>(buckets))) return buckets;
  return static_cast<long>(x);
}

// FirstNotBelow through the bucket index. Rounding is monotonic, so every
// peak before v's bucket start is below v; those of v's bucket that are
// below v are counted in one row of lanes when they fit in it.
ZT_INLINE long FirstNotBelow(const ZTCandidatePeaks& peaks, float v) {
  const float x = v * peaks.bucketScale;
  if (x >= 0.0f && x < static_cast<float>(peaks.buckets)) {
    // (A bucket count beyond float's integers could round x up to it.)
    const long start = peaks.bucketStart[std::min(static_cast<long>(x), peaks.buckets - 1)];
    const float* row = peaks.frequency + start;
    if (!(row[kLanes - 1] < v)) {
      const LaneMask below = Load(row) < v;
      int count = 0;
      for (int lane = 0; lane < kLanes; ++lane) count -= below[lane];
      return start + count;
    }
  }
  return FirstNotBelow(peaks.frequency, peaks.count, v);
}

} // namespace

ZT_AVX2_CLONES void choose_candidates(const ZTCandidatePeaks& peaks, float driftLimitHz,
                                      const ZTCandidateQuery* queries, size_t count,
                                      ZTCandidateChoice* choices) {
  const float infinity = std::numeric_limits<float>::infinity();
  const float limit = driftLimitHz;
  const long n = peaks.count;
  const LaneMask laneIndex = {0, 1, 2, 3, 4, 5, 6, 7};
  // The first peaks of a run of queries, then their costs: two short loops
  // let the processor work on several queries at once.
  constexpr size_t kRun = 32;
  long firstPeak[kRun];
  for (size_t i = 0; i < count; ++i) {
    if (i % kRun == 0) {
      for (size_t r = i; r < std::min(count, i + kRun); ++r)
        firstPeak[r - i] = FirstNotBelow(peaks, queries[r].fPred);
    }
    const ZTCandidateQuery& q = queries[i];
    const float slope = q.hasSlope ? PitchDistance(q.logLast, q.logPrevious) : 0.0f;
    const long at = firstPeak[i % kRun];
    // Lanes 0-7: candidates at - 5 to at + 2; the ninth, at + 3, alone.
    const long first = at - kCandidatesBelow;
    const LaneMask index = laneIndex + static_cast<int>(first);
    const Lanes f = Load(peaks.frequency + first);
    const CostTerms<Lanes> lanes =
        Terms(Load(peaks.logFrequency + first), Load(peaks.log10Amplitude + first), q, slope);
    const LaneMask near = (Abs(f - q.fPred) < limit) | (Abs(f - q.fLast) < limit);
    const LaneMask valid = (index >= 0) & (index < static_cast<int>(n)) & near & (Abs(lanes.dStep) < 3.0f);
    const Lanes masked = valid ? lanes.square : Lanes{} + infinity;
    float ninth = infinity;
    const long last = at + kCandidatesAbove - 1;
    if (last < n) {
      const CostTerms<float> one = Terms(peaks.logFrequency[last], peaks.log10Amplitude[last], q, slope);
      const float fl = peaks.frequency[last];
      const bool nearOne = Abs(fl - q.fPred) < limit || Abs(fl - q.fLast) < limit;
      if (nearOne && Abs(one.dStep) < 3.0f) ninth = std::sqrt(one.square);
    }
    // The first of the cheapest: a candidate wins only with a cost below
    // every earlier one, so the lowest cost goes to its first lane and
    // equal costs after it change nothing. Costs that cannot win (NaN or
    // infinite) count as infinite.
    Lanes cost = Sqrt(masked);
    cost = cost < infinity ? cost : Lanes{} + infinity;
    const float lowest = LowestLane(cost);
    float best = infinity;
    long winner = -1;
    if (lowest < infinity && !(ninth < lowest)) {
      best = lowest;
      winner = first + FirstLaneEqual(cost, lowest);
    } else if (ninth < infinity) {
      best = ninth;
      winner = first + kLanes;
    }
    choices[i] = {winner, best};
  }
}

float index_candidate_buckets(const float* frequency, long count, std::vector<int>& bucketStart) {
  bucketStart.clear();
  if (count < 1 || !(frequency[count - 1] > 0.0f) || !std::isfinite(frequency[count - 1])) return 0.0f;
  const long buckets = 2 * count + 2;
  const float scale = static_cast<float>(buckets) / frequency[count - 1];
  // How many peaks fall below the first bucket (at 0) and in each bucket b
  // (at b + 1), then running sums: bucket b starts after all peaks of the
  // buckets below it. Counting needs no branch on the data.
  bucketStart.assign(static_cast<size_t>(buckets) + 2, 0);
  int* const start = bucketStart.data();
  for (long peak = 0; peak < count; ++peak) ++start[BucketOf(frequency[peak], scale, buckets) + 1];
  for (long b = 1; b < buckets; ++b) start[b] += start[b - 1];
  bucketStart.resize(static_cast<size_t>(buckets));
  return scale;
}
