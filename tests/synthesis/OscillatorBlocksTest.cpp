// The oscillator blocks: whichever processor's copy the loader chose must
// give the bits of the lane-by-lane arithmetic that the header states.

#include "synthesis/OscillatorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 2048;

struct Table {
  alignas(16) double pairs[2 * kSize];
  Table() {
    for (int i = 0; i < kSize; ++i) pairs[2 * i] = std::cos(2.0 * M_PI * i / kSize);
    for (int i = 0; i < kSize; ++i) pairs[2 * i + 1] = pairs[2 * ((i + 1) % kSize)] - pairs[2 * i];
  }
  ZTCosinePairs Pairs() const { return {pairs, kSize - 1, kSize / (2.0 * M_PI)}; }
};

// The header's arithmetic, one lane at a time.
void Reference(ZTOscillatorLanes s, const ZTCosinePairs& table, float* out, long long count) {
  for (long long m = 0; m < count; m += 4) {
    for (int j = 0; j < 4; ++j) {
      const double k = s.phase[j] * table.scale;
      const std::int32_t t = static_cast<std::int32_t>(k);
      const double f = k - static_cast<double>(t);
      const double* e = table.pairs + 2 * (t & table.mask);
      out[m + j] += static_cast<float>(s.amp[j] * (e[0] + f * e[1]));
      s.phase[j] += s.phaseStep[j];
      s.phaseStep[j] += s.phaseChange[j];
      s.phaseChange[j] += s.phaseJerk;
      s.amp[j] += s.ampStep[j];
      s.ampStep[j] += s.ampChange;
    }
  }
}

struct Case {
  const char* name;
  double phase, step, change, jerk; // per sample
  double amp, ampStep, ampChange;
};

// The lanes of a per-sample recurrence, four samples apart.
ZTOscillatorLanes LanesOf(const Case& c) {
  ZTOscillatorLanes l{};
  double ph = c.phase, e1 = c.step, e2 = c.change, am = c.amp, s = c.ampStep;
  for (int j = 0; j < 4; ++j) {
    l.phase[j] = ph, l.phaseStep[j] = 4 * e1 + 6 * e2 + 4 * c.jerk, l.phaseChange[j] = 16 * e2 + 48 * c.jerk;
    l.amp[j] = am, l.ampStep[j] = 4 * s + 6 * c.ampChange;
    ph += e1, e1 += e2, e2 += c.jerk;
    am += s, s += c.ampChange;
  }
  l.phaseJerk = 64 * c.jerk;
  l.ampChange = 16 * c.ampChange;
  return l;
}

TEST(OscillatorBlocksTest, ChosenCopyGivesTheLaneByLaneBits) {
  const Table table;
  const Case cases[] = {
      {"steady 440 Hz", 0.3, 2 * M_PI * 440 / 44100, 0, 0, 0.5, 0, 0},
      {"gliding up with a fade in", 6.2, 0.01, 1e-6, 0, 0, 1e-3, -2e-7},
      {"cubic phase", 1.0, 0.2, -3e-4, 2e-7, 0.25, -1e-4, 0},
      // Below zero the index runs backwards through the table.
      {"falling through zero", 0.05, -0.013, -1e-6, 0, 0.8, 0, 1e-8},
      {"near the top of the band", 3.0, 3.1, 1e-5, 0, 1.0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Below, at and across the 64 samples of the AVX2 copy's passes.
    for (const long long count : {4LL, 64LL, 68LL, 1000LL}) {
      std::vector<float> got(static_cast<size_t>(count), 0.125f), want(got);
      AddOscillatorBlocks(LanesOf(c), table.Pairs(), got.data(), count);
      Reference(LanesOf(c), table.Pairs(), want.data(), count);
      EXPECT_EQ(0, std::memcmp(got.data(), want.data(), sizeof(float) * got.size())) << count << " samples";
    }
  }
}

} // namespace
