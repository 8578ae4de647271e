#pragma once
#include <cstdint>

// Milliseconds of a monotonic clock since an arbitrary start (the process's
// first call). Never goes backwards; any thread may call it.
std::uint64_t GetMilliseconds();
