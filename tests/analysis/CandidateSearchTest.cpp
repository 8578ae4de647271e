/*
 * Checks that choose_candidates, reading peaks from padded arrays indexed by
 * index_candidate_buckets, picks the same peak and a bit-identical cost as a plain loop over the
 * peaks. The reference loop finds the first frequency not below the prediction with a binary
 * search. It then scans a few peaks on either side and keeps the lowest cost among those close to
 * the predicted or the last frequency. Frames vary in peak count, crowding and duplication, and
 * queries include predictions that are negative, far above the peaks, NaN or infinite.
 */
#include "analysis/CandidateSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The search one candidate at a time, with a binary search for the first.
ZTCandidateChoice Reference(const std::vector<float>& frequency, const std::vector<float>& logFrequency,
                            const std::vector<float>& log10Amplitude, float limit,
                            const ZTCandidateQuery& q) {
  // Every pitch, step and slope term goes through this one scaling of a log-frequency difference,
  // so the reference and the search must agree on it exactly.
  const auto distance = [](float a, float b) { return 12.0f * (a - b) / 1.4426950408889634f; };
  // Without a slope this stays 0 and the slope term below becomes four times the step instead.
  const float slope = q.hasSlope ? distance(q.logLast, q.logPrevious) : 0.0f;
  const long n = long(frequency.size());
  // lower_bound compares element < fPred, which is false for a NaN prediction, so NaN and -5 give
  // at = 0 and +infinity gives at = n.
  const long at = std::lower_bound(frequency.begin(), frequency.end(), q.fPred) - frequency.begin();
  float best = std::numeric_limits<float>::infinity();
  long winner = -1;
  // The window runs from at-5 to at+3, clipped to [0, n), so it holds at most 9 peaks. For
  // example, at = 2 with n = 100 scans indices 0 through 5.
  for (long c = std::max(0L, at - 5); c < std::min(n, at + 4); ++c) {
    const float f = frequency[size_t(c)];
    // A NaN prediction fails its half of this test, so only the distance to fLast can admit a
    // peak.
    const bool near = std::fabs(f - q.fPred) < limit || std::fabs(f - q.fLast) < limit;
    const float dStep = distance(logFrequency[size_t(c)], q.logLast) / float(q.gap);
    // Written as !(x < 3) so that a NaN step is rejected along with steps of 3 or more.
    if (!near || !(std::fabs(dStep) < 3.0f)) continue;
    const float dPitch = distance(logFrequency[size_t(c)], q.logPred);
    const float dSlope = q.hasSlope ? dStep - slope : 4.0f * dStep;
    const float dAmp = 20.0f * (log10Amplitude[size_t(c)] - q.log10Pred) / 12.0f;
    const float cost = std::sqrt(dPitch * dPitch + dAmp * dAmp + dSlope * dSlope);
    // Strict < keeps the earlier index on equal costs, which is why the first of two repeated
    // peaks wins. A NaN cost never replaces the best.
    if (cost < best) {
      best = cost;
      winner = c;
    }
  }
  // When no peak passes, the result is peak -1 with cost +infinity.
  return {winner, best};
}

// Frames of peaks spread evenly, crowded into one place (more peaks than
// a row of lanes per bucket), each repeated (equal costs: the first of
// them wins) or few, and predictions anywhere: below, between, on and
// above the peaks, and not finite.
TEST(CandidateSearchTest, ChoosesWhatOneCandidateAtATimeChooses) {
  // A fixed seed makes every run build the same frames and queries.
  std::uint32_t state = 2024;
  const auto uniform = [&state] {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 give a value in [0, 1) that a float holds exactly.
    return float(state >> 8) / float(1u << 24);
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  long chosen = 0, checked = 0;
  for (int frame = 0; frame < 400; ++frame) {
    // The peak count cycles through eight sizes, so the empty frame and the 400-peak frame each
    // recur every eighth frame.
    const long distinct = std::vector<long>{0, 1, 2, 5, 9, 17, 60, 400}[size_t(frame % 8)];
    const bool crowded = frame % 3 == 0;
    const bool repeated = frame % 5 == 1;
    std::vector<float> frequency;
    float f = 20.0f + 50.0f * uniform();
    for (long i = 0; i < distinct; ++i) {
      frequency.push_back(f);
      if (repeated) frequency.push_back(f);
      // Crowded: a run of peaks 0.01 Hz apart in the middle.
      f += crowded && i > distinct / 3 && i < distinct / 3 + 20 ? 0.01f : 2.0f + 60.0f * uniform();
    }
    const long n = long(frequency.size());
    std::vector<float> logFrequency, log10Amplitude;
    for (size_t i = 0; i < frequency.size(); ++i) {
      logFrequency.push_back(std::log(frequency[i]));
      // Each duplicate copies the previous amplitude, so the two equal peaks get exactly equal
      // costs.
      const bool again = repeated && i % 2 == 1;
      log10Amplitude.push_back(again ? log10Amplitude.back() : std::log10(0.001f + uniform()));
    }
    // The search's layout: padded, +infinity past the last frequency.
    const size_t pad = size_t(kCandidatePad);
    std::vector<float> paddedF(size_t(n) + 2 * pad, 0.0f), paddedLog(paddedF), paddedAmp(paddedF);
    std::copy(frequency.begin(), frequency.end(), paddedF.begin() + long(pad));
    // Only the tail of the frequency array is infinity. The leading pad and the log and amplitude
    // pads stay 0.
    std::fill(paddedF.begin() + long(pad) + n, paddedF.end(), inf);
    std::copy(logFrequency.begin(), logFrequency.end(), paddedLog.begin() + long(pad));
    std::copy(log10Amplitude.begin(), log10Amplitude.end(), paddedAmp.begin() + long(pad));
    std::vector<int> buckets;
    const float scale = index_candidate_buckets(paddedF.data() + pad, n, buckets);
    // Every pointer is offset by pad, so index 0 is the first real peak and the pads lie before
    // and after it.
    const ZTCandidatePeaks peaks = {paddedF.data() + pad,
                                    paddedLog.data() + pad,
                                    paddedAmp.data() + pad,
                                    n,
                                    buckets.data(),
                                    long(buckets.size()),
                                    scale};

    std::vector<ZTCandidateQuery> queries;
    for (int i = 0; i < 200; ++i) {
      ZTCandidateQuery q;
      const float top = n > 0 ? frequency.back() : 100.0f;
      // Case 1 gives NaN at i = 1, 21, 41, …, +infinity at i = 11, 71, 131 and 191, and -5
      // otherwise. Case 2 lies above the top peak, up to twice it, and the other seven cases fall
      // anywhere from 0 to 1.05 times the top.
      switch (i % 10) {
      case 0:
        q.fPred = n > 0 ? frequency[size_t(i) % size_t(n)] : 50.0f;
        break; // on a peak
      case 1:
        q.fPred = i % 20 == 1 ? nan : (i % 30 == 11 ? inf : -5.0f);
        break;
      case 2:
        q.fPred = top * (1.0f + uniform());
        break;
      default:
        q.fPred = top * 1.05f * uniform();
        break;
      }
      // fLast lies within ±3 % of a finite prediction; otherwise it is fixed at 100.
      q.fLast = std::isfinite(q.fPred) ? q.fPred * (0.97f + 0.06f * uniform()) : 100.0f;
      q.logPred = std::log(q.fPred);
      q.logLast = std::log(q.fLast);
      q.logPrevious = std::log(q.fLast * (0.99f + 0.02f * uniform()));
      q.log10Pred = std::log10(0.001f + uniform());
      q.gap = 1 + i % 3;
      q.hasSlope = i % 7 != 0;
      queries.push_back(q);
    }
    std::vector<ZTCandidateChoice> choices(queries.size());
    const float limit = 30.0f;
    choose_candidates(peaks, limit, queries.data(), queries.size(), choices.data());
    for (size_t i = 0; i < queries.size(); ++i) {
      const ZTCandidateChoice expected =
          Reference(frequency, logFrequency, log10Amplitude, limit, queries[i]);
      EXPECT_EQ(choices[i].peak, expected.peak) << "frame " << frame << " query " << i;
      // memcmp compares the float bits, so the search must do the same float operations as the
      // reference, and two infinite misses also compare equal.
      EXPECT_EQ(0, std::memcmp(&choices[i].cost, &expected.cost, sizeof(float)))
          << "frame " << frame << " query " << i << ": " << choices[i].cost << " vs " << expected.cost;
      // Counts the queries whose reference found a peak, for the check after the loop.
      chosen += expected.peak >= 0;
      ++checked;
    }
  }
  // Most searches find a peak, so the costs were compared, not only misses.
  EXPECT_GT(chosen, checked / 2);
}

} // namespace
