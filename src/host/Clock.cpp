/*
 * Milliseconds on std::chrono::steady_clock, counted from a start fixed by the first call.
 */
#include "host/Clock.h"

#include <chrono>

std::uint64_t GetMilliseconds() {
  using namespace std::chrono;
  static const steady_clock::time_point sStart = steady_clock::now();
  const auto micros = duration_cast<microseconds>(steady_clock::now() - sStart).count();
  return static_cast<std::uint64_t>(micros) / 1000u;
}
