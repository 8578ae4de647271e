#pragma once
// Restricts this process to its first allowed processor for a scope, so a
// test can check that work spread over threads gives the same result when
// the threads cannot run side by side.

#include <sched.h>

class StOneProcessor {
public:
  StOneProcessor() {
    CPU_ZERO(&saved_);
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &saved_)) {
        CPU_SET(c, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~StOneProcessor() { sched_setaffinity(0, sizeof saved_, &saved_); }
  StOneProcessor(const StOneProcessor&) = delete;
  StOneProcessor& operator=(const StOneProcessor&) = delete;

private:
  cpu_set_t saved_;
};
