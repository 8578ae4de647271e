#pragma once
// ZT_AVX2_CLONES before a function asks for two copies of it on x86-64
// with GCC: one for processors with AVX2 (eight float lanes in one
// register) and one for any x86-64, the loader choosing between them. On
// other targets the compiler's own code is used. Neither copy fuses a
// multiply and an add (AVX2 does not bring FMA), so both round alike.
// Not under ThreadSanitizer: the loader runs the resolver that picks a
// copy before the sanitizer's runtime is set up, and the instrumented
// resolver crashes the program at start. Not with Clang either: it refuses
// the eight-lane vectors that the copies hand to their inlined helpers, so
// a Clang build has one portable copy.

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZT_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZT_THREAD_SANITIZER 1
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(ZT_THREAD_SANITIZER)
#define ZT_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
// Where a kernel needs intrinsics of its own for each processor, it is
// written twice, once after ZT_AVX2_COPY and once after ZT_DEFAULT_COPY,
// under the same name; the loader picks one as for ZT_AVX2_CLONES. Without
// ZT_AVX2_COPIES only the default copy is built (and ZT_DEFAULT_COPY is
// empty).
#define ZT_AVX2_COPIES 1
#define ZT_AVX2_COPY __attribute__((target("avx2")))
#define ZT_DEFAULT_COPY __attribute__((target("default")))
#else
#define ZT_AVX2_CLONES
#define ZT_DEFAULT_COPY
#endif
