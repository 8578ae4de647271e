#include "analysis/LinearPrediction.h"

#include "analysis/Float4.h"
#include "analysis/TargetClones.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Everything here works on two series at once, interleaved: element j of
// series 0 at [2j], of series 1 at [2j + 1]. A vector then holds elements j
// and j + 1 of both, the two series' sums gather in alternate lanes, and
// their dependency chains (a sum, a division, the next stage) overlap. A
// single series runs as a pair with itself.

namespace {

constexpr int kMaxOrder = 16;

struct PairSums {
  float num[2], den[2];
};

// Partial sums in vectors, two of each so that the loops run at the
// multiplier's throughput instead of the adder's latency.
struct SumLanes {
  Float4 num[2] = {SplatFloat4(0.0f), SplatFloat4(0.0f)};
  Float4 den[2] = {SplatFloat4(0.0f), SplatFloat4(0.0f)};
  Float4 numTail = SplatFloat4(0.0f), denTail = SplatFloat4(0.0f);

  void Add(int lane, Float4 f, Float4 b) {
    num[lane] += f * b;
    den[lane] += f * f + b * b;
  }
  // One element of both series, in lanes 0 and 1.
  void AddOne(const float* f, const float* b) {
    const Float4 fv = {f[0], f[1], 0.0f, 0.0f}, bv = {b[0], b[1], 0.0f, 0.0f};
    numTail += fv * bv;
    denTail += fv * fv + bv * bv;
  }
  PairSums Total() const {
    const Float4 n = (num[0] + num[1]) + numTail, d = (den[0] + den[1]) + denTail;
    return {{n[0] + n[2], n[1] + n[3]}, {d[0] + d[2], d[1] + d[3]}};
  }
};

// num = sum f[j] b[j] and den = sum f[j]^2 + b[j]^2 over j < terms, per
// series.
PairSums StageSums(const float* f, const float* b, int terms) {
  SumLanes lanes;
  int j = 0;
  for (; j + 4 <= terms; j += 4) {
    lanes.Add(0, LoadFloat4(f + 2 * j), LoadFloat4(b + 2 * j));
    lanes.Add(1, LoadFloat4(f + 2 * j + 4), LoadFloat4(b + 2 * j + 4));
  }
  for (; j < terms; ++j) lanes.AddOne(f + 2 * j, b + 2 * j);
  return lanes.Total();
}

// One stage's update of the prediction errors, in place, fused with the
// next stage's sums: f[k] -= ds * b[k] and b[k] = b[k+1] - ds * f[k+1] for
// k < count, each from the old values. In place is safe in ascending order:
// f[k+1] and b[k+1] are read before they are written.
PairSums UpdateAndSum(float* f, float* b, int count, const float ds[2]) {
  const Float4 ds4 = {ds[0], ds[1], ds[0], ds[1]};
  SumLanes lanes;
  const auto step = [&](int at, int lane) {
    const Float4 fv = LoadFloat4(f + 2 * at), bv = LoadFloat4(b + 2 * at);
    const Float4 fNext = LoadFloat4(f + 2 * at + 2), bNext = LoadFloat4(b + 2 * at + 2);
    const Float4 nf = fv - ds4 * bv, nb = bNext - ds4 * fNext;
    StoreFloat4(f + 2 * at, nf);
    StoreFloat4(b + 2 * at, nb);
    lanes.Add(lane, nf, nb);
  };
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    step(k, 0);
    step(k + 2, 1);
  }
  if (k + 2 <= count) {
    step(k, 0);
    k += 2;
  }
  for (; k < count; ++k) {
    for (int s = 0; s < 2; ++s) {
      const int at = 2 * k + s;
      const float nf = f[at] - ds[s] * b[at], nb = b[at + 2] - ds[s] * f[at + 2];
      f[at] = nf;
      b[at] = nb;
    }
    lanes.AddOne(f + 2 * k, b + 2 * k);
  }
  return lanes.Total();
}

// Burg's recursion on two interleaved series of n values each: m
// coefficients of each into d0 and d1.
void MemcofPair(const float* x, int n, int m, float* d0, float* d1) {
  // Forward and backward prediction errors; stage s works on the first
  // n - s of them. With one spare element past the end, so that a vector
  // load of element k + 1 never leaves the arrays.
  float f[2 * kMaxPredictionHistory + 4];
  float b[2 * kMaxPredictionHistory + 4];
  if (n > 1) {
    std::memcpy(f, x, sizeof(float) * 2 * static_cast<size_t>(n - 1));
    std::memcpy(b, x + 2, sizeof(float) * 2 * static_cast<size_t>(n - 1));
  }
  float* const d[2] = {d0, d1};
  float previous[2][kMaxOrder];
  PairSums sums = StageSums(f, b, n - 1);
  for (int s = 1; s <= m; ++s) {
    const int terms = n - s;
    float ds[2];
    for (int series = 0; series < 2; ++series) {
      const float num = sums.num[series], den = sums.den[series];
      ds[series] = terms >= 1 && !(num == 0.0f && den == 0.0f) ? 2.0f * num / den : 1.0f;
      float* const coefficients = d[series];
      const float* const kept = previous[series];
      coefficients[s - 1] = ds[series];
      for (int i = 1; i < s; ++i) coefficients[i - 1] = kept[i - 1] - ds[series] * kept[s - i - 1];
    }
    if (s == m) return;
    for (int series = 0; series < 2; ++series) std::copy(d[series], d[series] + s, previous[series]);
    sums = UpdateAndSum(f, b, terms - 1, ds);
  }
}

// Runs the recursion d (order coefficients) on from the newest values of x
// (one series of an interleaved pair, k values, mean removed).
void Extrapolate(const float* x, int k, const float* d, int order, float mean, int count, float* out) {
  float reg[kMaxOrder]; // newest first
  for (int j = 0; j < order; ++j) reg[j] = x[2 * (k - 1 - j)];
  for (int step = 0; step < count; ++step) {
    float s = 0.0f;
    for (int j = 0; j < order; ++j) s += d[j] * reg[j];
    out[step] = mean + s;
    for (int j = order - 1; j > 0; --j) reg[j] = reg[j - 1];
    reg[0] = s;
  }
}

// predict_next_values_pair on the last k = min(n, 64) values of two
// interleaved series of n.
void PredictPair(const float* last, int k, int n, int count, float* out1, float* out2) {
  float* const out[2] = {out1, out2};
  // The means, in four lanes.
  Float4 sum4 = SplatFloat4(0.0f);
  int j = 0;
  for (; j + 2 <= k; j += 2) sum4 += LoadFloat4(last + 2 * j);
  float mean[2];
  for (int series = 0; series < 2; ++series) {
    float sum = sum4[series] + sum4[series + 2];
    if (j < k) sum += last[2 * j + series];
    mean[series] = sum / static_cast<float>(k);
  }
  if (n < 5) {
    for (int series = 0; series < 2; ++series) std::fill(out[series], out[series] + count, mean[series]);
    return;
  }
  float x[2 * kMaxPredictionHistory];
  const Float4 mean4 = {mean[0], mean[1], mean[0], mean[1]};
  int i = 0;
  for (; i + 2 <= k; i += 2) StoreFloat4(x + 2 * i, LoadFloat4(last + 2 * i) - mean4);
  for (; i < k; ++i) {
    x[2 * i] = last[2 * i] - mean[0];
    x[2 * i + 1] = last[2 * i + 1] - mean[1];
  }
  const int order = std::min(n - 1, 6);
  float d[2][6];
  MemcofPair(x, k, order, d[0], d[1]);
  for (int series = 0; series < 2; ++series)
    Extrapolate(x + series, k, d[series], order, mean[series], count, out[series]);
}

} // namespace

void memcof(const float* x, int n, int m, float* d) {
  float pair[2 * kMaxPredictionHistory];
  for (int j = 0; j < n; ++j) pair[2 * j] = pair[2 * j + 1] = x[j];
  float unused[kMaxOrder];
  MemcofPair(pair, n, m, d, unused);
}

void predict_next_values(const float* v, int n, int count, float* out) {
  if (n < 1 || count < 1) return;
  const int k = std::min(n, kMaxPredictionHistory);
  const float* last = v + (n - k);
  float pair[2 * kMaxPredictionHistory];
  for (int j = 0; j < k; ++j) pair[2 * j] = pair[2 * j + 1] = last[j];
  std::vector<float> unused(static_cast<size_t>(count));
  PredictPair(pair, k, n, count, out, unused.data());
}

void predict_next_values_pair(const float* v, int n, int count, float* out1, float* out2) {
  if (n < 1 || count < 1) return;
  const int k = std::min(n, kMaxPredictionHistory);
  PredictPair(v + 2 * (n - k), k, n, count, out1, out2);
}

namespace {

// One float per series, kPredictionLanes series.
typedef float Lanes __attribute__((vector_size(sizeof(float) * kPredictionLanes)));

struct LaneSums {
  Lanes num, den;
};

// The sums of one stage, per lane, in the order the paired code above
// keeps for each series: elements 4i and 4i + 1 in a first pair of
// accumulators, 4i + 2 and 4i + 3 in a second; what is left over after the
// blocks of four goes by twos into the first pair (pairedTail) or singly
// into a tail accumulator, in that order.
template <typename Element>
inline __attribute__((always_inline)) LaneSums SumsInPairOrder(int terms, bool pairedTail, Element element) {
  const Lanes zero = {};
  Lanes numA0 = zero, numA2 = zero, numB0 = zero, numB2 = zero, numTail = zero;
  Lanes denA0 = zero, denA2 = zero, denB0 = zero, denB2 = zero, denTail = zero;
  const auto add = [&](Lanes& num, Lanes& den, int at) {
    Lanes f, b;
    element(at, f, b);
    num += f * b;
    den += f * f + b * b;
  };
  int j = 0;
  for (; j + 4 <= terms; j += 4) {
    add(numA0, denA0, j);
    add(numA2, denA2, j + 1);
    add(numB0, denB0, j + 2);
    add(numB2, denB2, j + 3);
  }
  if (pairedTail && j + 2 <= terms) {
    add(numA0, denA0, j);
    add(numA2, denA2, j + 1);
    j += 2;
  }
  for (; j < terms; ++j) add(numTail, denTail, j);
  return {((numA0 + numB0) + numTail) + (numA2 + numB2), ((denA0 + denB0) + denTail) + (denA2 + denB2)};
}

// On x86-64 a copy for processors with AVX2 (eight lanes in one register)
// is chosen at load time; elsewhere the compiler's own width is used.
ZT_AVX2_CLONES void PredictLanes(const float* v, int n, int count, float* out) {
  const int k = std::min(n, kMaxPredictionHistory);
  // The values are read in place (v need not be aligned for Lanes).
  Lanes x[kMaxPredictionHistory];
  const Lanes zero = {};
  Lanes even = zero, odd = zero, value;
  int j = 0;
  for (; j + 2 <= k; j += 2) {
    std::memcpy(&value, v + static_cast<long>(j) * kPredictionLanes, sizeof value);
    even += value;
    std::memcpy(&value, v + static_cast<long>(j + 1) * kPredictionLanes, sizeof value);
    odd += value;
  }
  Lanes sum = even + odd;
  if (j < k) {
    std::memcpy(&value, v + static_cast<long>(j) * kPredictionLanes, sizeof value);
    sum += value;
  }
  const Lanes mean = sum / static_cast<float>(k);
  if (n < 5) {
    for (int step = 0; step < count; ++step) std::memcpy(out + step * kPredictionLanes, &mean, sizeof(Lanes));
    return;
  }
  for (int i = 0; i < k; ++i) {
    std::memcpy(&value, v + static_cast<long>(i) * kPredictionLanes, sizeof value);
    x[i] = value - mean;
  }

  // Burg's recursion, as MemcofPair. The first stage's errors are the data
  // itself (f[i] = x[i], b[i] = x[i + 1]): it reads them from x, and its
  // update writes the error arrays for the first time.
  const int order = std::min(n - 1, 6);
  Lanes f[kMaxPredictionHistory], b[kMaxPredictionHistory];
  Lanes d[6], previous[6];
  LaneSums sums = SumsInPairOrder(k - 1, false, [&](int at, Lanes& fe, Lanes& be) {
    fe = x[at];
    be = x[at + 1];
  });
  const Lanes one = zero + 1.0f;
  for (int s = 1; s <= order; ++s) {
    const int terms = k - s;
    Lanes ds = one;
    if (terms >= 1) {
      const Lanes ratio = 2.0f * sums.num / sums.den;
      ds = (sums.num == 0.0f && sums.den == 0.0f) ? one : ratio;
    }
    d[s - 1] = ds;
    for (int i = 1; i < s; ++i) d[i - 1] = previous[i - 1] - ds * previous[s - i - 1];
    if (s == order) break;
    for (int i = 0; i < s; ++i) previous[i] = d[i];
    if (s == 1) {
      sums = SumsInPairOrder(terms - 1, true, [&](int at, Lanes& fe, Lanes& be) {
        const Lanes nf = x[at] - ds * x[at + 1], nb = x[at + 2] - ds * x[at + 1];
        f[at] = fe = nf;
        b[at] = be = nb;
      });
      continue;
    }
    sums = SumsInPairOrder(terms - 1, true, [&](int at, Lanes& fe, Lanes& be) {
      const Lanes nf = f[at] - ds * b[at], nb = b[at + 1] - ds * f[at + 1];
      f[at] = fe = nf;
      b[at] = be = nb;
    });
  }

  // Extrapolation, as Extrapolate.
  Lanes reg[6];
  for (int i = 0; i < order; ++i) reg[i] = x[k - 1 - i];
  for (int step = 0; step < count; ++step) {
    Lanes s = zero;
    for (int i = 0; i < order; ++i) s += d[i] * reg[i];
    const Lanes value = mean + s;
    std::memcpy(out + step * kPredictionLanes, &value, sizeof(Lanes));
    for (int i = order - 1; i > 0; --i) reg[i] = reg[i - 1];
    reg[0] = s;
  }
}

} // namespace

void predict_next_values_lanes(const float* v, int n, int count, float* out) {
  if (n < 1 || count < 1) return;
  PredictLanes(v, n, count, out);
}
