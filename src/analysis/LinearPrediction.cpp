#include "analysis/LinearPrediction.h"

#include <algorithm>
#include <cstring>

namespace {
// Four floats as one SIMD register (GCC and Clang vector extension).
typedef float Float4 __attribute__((vector_size(16)));
} // namespace

void memcof(const float* x, int n, int m, float* d) {
  // Forward and backward prediction errors; stage s works on the first
  // n - s of them.
  float f[kMaxPredictionHistory];
  float b[kMaxPredictionHistory];
  float nextF[kMaxPredictionHistory];
  float previous[16];
  for (int j = 0; j + 1 < n; ++j) {
    f[j] = x[j];
    b[j] = x[j + 1];
  }
  for (int s = 1; s <= m; ++s) {
    const int terms = n - s;
    // Four interleaved partial sums in one vector: the loop runs at the
    // multiplier's throughput instead of its latency (this is the
    // analysis' hottest loop after the FFT).
    Float4 num4 = {0, 0, 0, 0}, den4 = {0, 0, 0, 0};
    int j = 0;
    for (; j + 4 <= terms; j += 4) {
      Float4 fv, bv;
      std::memcpy(&fv, f + j, sizeof fv);
      std::memcpy(&bv, b + j, sizeof bv);
      num4 += fv * bv;
      den4 += fv * fv + bv * bv;
    }
    for (; j < terms; ++j) {
      num4[0] += f[j] * b[j];
      den4[0] += f[j] * f[j] + b[j] * b[j];
    }
    const float num = (num4[0] + num4[1]) + (num4[2] + num4[3]);
    const float den = (den4[0] + den4[1]) + (den4[2] + den4[3]);
    float ds = 1.0f;
    if (terms >= 1 && !(num == 0.0f && den == 0.0f)) ds = 2.0f * num / den;
    d[s - 1] = ds;
    for (int i = 1; i < s; ++i) d[i - 1] = previous[i - 1] - ds * previous[s - i - 1];
    if (s == m) return;
    for (int i = 0; i < s; ++i) previous[i] = d[i];
    // f[j] -= ds * b[j] and b[j] = b[j+1] - ds * f[j+1], each from the
    // stage's old values: two independent passes.
    for (int k = 0; k < terms - 1; ++k) nextF[k] = f[k] - ds * b[k];
    for (int k = 0; k < terms - 1; ++k) b[k] = b[k + 1] - ds * f[k + 1];
    for (int k = 0; k < terms - 1; ++k) f[k] = nextF[k];
  }
}

void predict_next_values(const float* v, int n, int count, float* out) {
  if (n < 1 || count < 1) return;
  if (n < 5) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += v[i];
    const float mean = sum / static_cast<float>(n);
    for (int i = 0; i < count; ++i) out[i] = mean;
    return;
  }
  const int k = std::min(n, kMaxPredictionHistory);
  const float* last = v + (n - k);
  float sum = 0.0f;
  for (int i = 0; i < k; ++i) sum += last[i];
  const float mean = sum / static_cast<float>(k);
  float x[kMaxPredictionHistory];
  for (int i = 0; i < k; ++i) x[i] = last[i] - mean;

  const int order = std::min(n - 1, 6);
  float d[6];
  memcof(x, k, order, d);
  float reg[6]; // newest first
  for (int j = 0; j < order; ++j) reg[j] = x[k - 1 - j];
  for (int step = 0; step < count; ++step) {
    float s = 0.0f;
    for (int j = 0; j < order; ++j) s += d[j] * reg[j];
    out[step] = mean + s;
    for (int j = order - 1; j > 0; --j) reg[j] = reg[j - 1];
    reg[0] = s;
  }
}
