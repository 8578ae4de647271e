#pragma once
// The tracker's choice of a peak for each live track: among the peaks
// around the track's predicted frequency, the cheapest one that is near
// enough, by a cost of pitch, amplitude and pitch-slope distances.

#include <cstddef>
#include <vector>

// A frame's peaks as the search reads them, ascending in frequency: count
// values in each array, which may also be read (not used) from index
// -kCandidatePad to count + kCandidatePad - 1; frequency holds +infinity
// past the end.
struct ZTCandidatePeaks {
  const float* frequency;
  const float* logFrequency;   // ln(frequency)
  const float* log10Amplitude; // log10(amplitude)
  long count;
  // An index of the frequencies: bucket b = (long)(f * bucketScale) of
  // [0, buckets) starts at peak bucketStart[b], the first peak of a
  // bucket not below b. No buckets: none.
  const int* bucketStart;
  long buckets;
  float bucketScale;
};

constexpr long kCandidatePad = 8;

// Fills bucketStart (buckets values) and returns bucketScale for
// count ascending frequencies, about two buckets per peak.
float index_candidate_buckets(const float* frequency, long count, std::vector<int>& bucketStart);

// What one track brings to the search.
struct ZTCandidateQuery {
  float fPred, fLast;     // predicted and last frequency (Hz)
  float logPred, logLast; // their natural logarithms
  float logPrevious;      // ln of the frequency before the last (with hasSlope)
  float log10Pred;        // log10 of the predicted amplitude
  int gap;                // frames since the last peak, 1 to 3
  bool hasSlope;          // the partial has two breakpoints or more
};

struct ZTCandidateChoice {
  long peak;  // the chosen peak, or -1
  float cost; // its cost
};

// For each query, the first of the cheapest candidates among the five peaks
// below and four peaks from the predicted frequency on, that lie within
// driftLimitHz of the predicted or the last frequency and less than 3
// pitch units per frame from the last.
void choose_candidates(const ZTCandidatePeaks& peaks, float driftLimitHz, const ZTCandidateQuery* queries,
                       size_t count, ZTCandidateChoice* choices);
