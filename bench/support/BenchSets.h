#pragma once
// Partial sets made in code for the synthesis and playback benchmarks.

#include "model/PartialSet.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// count partials sounding together for `seconds`, breakpoints every 5.8 ms
// (a 256-sample analysis hop), gently wandering frequencies spread over
// 60 Hz .. 16 kHz, phases on the breakpoints, optional noise column.
inline std::unique_ptr<ZT_ParSet> Chorus(int count, double seconds, int width) {
  auto set = std::make_unique<ZT_ParSet>();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
  const double step = 256.0 / 44100.0;
  const int rows = static_cast<int>(seconds / step) + 1;
  for (int i = 0; i < count; ++i) {
    auto* p = new ZT_Par(width, rows);
    const double f0 = 60.0 * std::pow(16000.0 / 60.0, double(i) / count);
    double phase = 0.0;
    std::vector<float> row(width, 0.0f);
    for (int r = 0; r < rows; ++r) {
      const double f = f0 * (1.0 + 0.003 * std::sin(r * 0.05 + i));
      row[0] = static_cast<float>(r * step);
      row[1] = static_cast<float>(f);
      row[2] = static_cast<float>(0.5 / count * (1.0 + 0.2 * jitter(random)));
      if (width >= 4) row[3] = static_cast<float>(std::fmod(phase, 2 * M_PI));
      if (width >= 5) row[4] = 0.1f;
      phase += 2 * M_PI * f * step;
      p->AppendElem(row.data(), width);
    }
    p->UpdateStats();
    set->AppendElem(p);
  }
  set->UpdateTimeSet();
  return set;
}
