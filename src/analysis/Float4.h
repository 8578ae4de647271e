#pragma once
// Four floats as one SIMD register, through GCC's and Clang's vector
// extension: plain SSE on every x86-64, NEON on ARM. For the few hot loops
// that compilers will not vectorise by themselves (reductions that must
// keep IEEE semantics, data that arrives interleaved).

#include <cstring>

typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));

inline Float4 LoadFloat4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreFloat4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

inline Float4 SplatFloat4(float x) { return Float4{x, x, x, x}; }

// Lane-wise maximum; a NaN in b is passed over.
inline Float4 MaxFloat4(Float4 a, Float4 b) { return b > a ? b : a; }

// Four interleaved complex values, two per register, split into their real
// parts {a0, a2, b0, b2} and imaginary parts {a1, a3, b1, b3}.
inline void SplitComplex(Float4 a, Float4 b, Float4& re, Float4& im) {
#if defined(__clang__)
  re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
  im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
#else
  re = __builtin_shuffle(a, b, Int4{0, 2, 4, 6});
  im = __builtin_shuffle(a, b, Int4{1, 3, 5, 7});
#endif
}

inline float HorizontalMax(Float4 v) {
  const float m01 = v[1] > v[0] ? v[1] : v[0];
  const float m23 = v[3] > v[2] ? v[3] : v[2];
  return m23 > m01 ? m23 : m01;
}
