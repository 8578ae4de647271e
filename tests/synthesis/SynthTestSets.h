#pragma once
// Small partial sets made in code for the synthesis tests.

#include "model/PartialSet.h"
#include "support/SineFit.h"

#include <cmath>
#include <memory>
#include <vector>

// A partial of the given row width with breakpoints every `step` seconds
// from t0 to t1 (inclusive) at a steady frequency and amplitude; a phase
// column (width >= 4) holds phaseAt(t) and a noise column (width >= 5)
// holds noise.
inline ZT_Par* SteadyPartial(float hz, float amp, float t0, float t1, float step, int width = 3,
                             float noise = 0.0f) {
  auto* p = new ZT_Par(width, 0);
  const int n = static_cast<int>(std::lround((t1 - t0) / step));
  std::vector<float> row(width, 0.0f);
  for (int i = 0; i <= n; ++i) {
    row[0] = t0 + (t1 - t0) * i / n;
    row[1] = hz;
    row[2] = amp;
    if (width >= 4) row[3] = std::fmod(2.0 * M_PI * hz * row[0], 2.0 * M_PI);
    if (width >= 5) row[4] = noise;
    p->AppendElem(row.data(), width);
  }
  p->UpdateStats();
  return p;
}

// A partial from explicit rows.
inline ZT_Par* RowsPartial(const std::vector<std::vector<float>>& rows) {
  const int width = static_cast<int>(rows.front().size());
  auto* p = new ZT_Par(width, 0);
  for (const auto& r : rows) p->AppendElem(r.data(), width);
  p->UpdateStats();
  return p;
}

inline std::unique_ptr<ZT_ParSet> MakeSet(const std::vector<ZT_Par*>& partials) {
  auto set = std::make_unique<ZT_ParSet>();
  for (ZT_Par* p : partials) set->AppendElem(p);
  set->UpdateTimeSet();
  return set;
}

