#pragma once
// Links the peaks of successive frames into partials: continuation of live
// tracks by predicted frequency and amplitude, births from strong unclaimed
// peaks, deaths after a gap. Partials go straight into a ZT_ParSet with four
// values per breakpoint: time (s), frequency (Hz), amplitude (linear),
// phase (radians).

#include "analysis/CandidateSearch.h"
#include "analysis/SpectralPeaks.h"

#include <vector>

class ZT_Par;
class ZT_ParSet;

// The tracking state of one live partial.
struct PartialTrack {
  ZT_Par* partial; // owned by the set
  int birthFrame;
  int lastFrame; // frame of the last breakpoint that came from a peak
  double ampSum; // amplitudes of the last 15 breakpoints
  double maxAmp;
  // The partial's breakpoint count and last frequency, kept here so that a
  // frame's passes over the tracks need not visit the partials.
  int count = 0;
  float lastFrequency = 0.0f;
  const float* rows = nullptr; // the partial's rows (its storage moves as it grows)
  // The predictions for the next three frames, made when the partial had
  // predictedCount breakpoints (0: none yet). A track that missed a frame
  // has the same history and so the same predictions.
  int predictedCount = 0;
  float frequencyPrediction[3] = {0.0f, 0.0f, 0.0f};
  float amplitudePrediction[3] = {0.0f, 0.0f, 0.0f};
  // ln of the last two breakpoints' frequencies when the partial had
  // loggedCount breakpoints (0: not known).
  int loggedCount = 0;
  float logLast = 0.0f, logPrevious = 0.0f;
};

// Writes count predicted values of frequency and of amplitude for the next
// count frames of track's partial (Burg prediction, see LinearPrediction.h).
// count <= 3. Both fields run through one paired recursion, at about the
// cost of one.
void PredictNextPoints(const PartialTrack& track, float* frequency, float* amplitude, int count);

// Orders tracks so that the ones that should choose first come last: while
// both are shorter than limit breakpoints by length, otherwise by mean
// amplitude over min(limit, length) breakpoints.
struct LengthComp {
  explicit LengthComp(int limit) : limit(limit) {}
  bool operator()(const PartialTrack& a, const PartialTrack& b) const;
  int limit;
};

struct ZTTrackerSettings {
  double sampleRate = 44100.0; // Hz
  unsigned hopSize = 512;      // samples
  float driftLimitHz = 30.0f;  // resolution times the drift-limit preference
  bool timeReassignment = false;
  double amplitudeMinimumDb = -90.0;
  double peakThreshDb = -60.0;
  // Emphasis E(f) = emphasisScale * emphasisBase^(f / emphasisHighFreq) +
  // emphasisOffset, in dB.
  double emphasisScale = 0.0, emphasisBase = 1.0, emphasisHighFreq = 20000.0, emphasisOffset = 0.0;
};

// What the tracker takes from one frame's peaks alone, so that it can be
// worked out apart from the tracking (on another thread, ahead of it): per
// peak its frequency, ln(frequency), log10(amplitude) and whether the peak
// is strong enough to start a partial. The first three arrays hold peak i
// at kCandidatePad + i, with zeros around (+infinity after the last
// frequency), as the candidate search reads them, beside its index.
struct ZTPeakTerms {
  std::vector<float> frequency, logFrequency, log10Amplitude;
  std::vector<char> strongEnough;
  std::vector<int> bucketStart;
  float bucketScale = 0.0f;

  ZTCandidatePeaks Peaks() const {
    return {frequency.data() + kCandidatePad,
            logFrequency.data() + kCandidatePad,
            log10Amplitude.data() + kCandidatePad,
            static_cast<long>(strongEnough.size()),
            bucketStart.data(),
            static_cast<long>(bucketStart.size()),
            bucketScale};
  }
  float LogFrequency(size_t i) const { return logFrequency[static_cast<size_t>(kCandidatePad) + i]; }
};

class ZTPartialTracker {
public:
  ZTPartialTracker(const ZTTrackerSettings& settings, ZT_ParSet& set);

  // Continuation, extension, births and deaths for frame k with its peaks
  // (ascending frequency). frameMaxDb is the frame's strongest bin. The
  // peaks' claims are used as scratch.
  void ProcessFrame(int k, std::vector<MagPeak>& peaks, float frameMaxDb);
  // The same with the peaks' terms already worked out by PeakTerms.
  void ProcessFrame(int k, std::vector<MagPeak>& peaks, float frameMaxDb, const ZTPeakTerms& terms);
  // The terms of a frame's peaks. Reads only the settings, so it may run on
  // another thread while this tracker processes a frame.
  void PeakTerms(const std::vector<MagPeak>& peaks, float frameMaxDb, ZTPeakTerms& terms) const;

  // The statistics (ZT_Par::UpdateStats) of the live tracks' partials; the
  // partials of tracks that died have theirs already.
  void UpdateLiveStatistics();

  double EmphasisDb(double frequency) const;
  // The live tracks, in the order of the last sort (births after it).
  std::vector<PartialTrack> Tracks() const;

private:
  void Continue(int k, std::vector<MagPeak>& peaks);
  void Extend(int k, std::vector<MagPeak>& peaks);
  void Births(int k, std::vector<MagPeak>& peaks);
  void Deaths(int k);
  void SortTracks();
  // Predictions for every track that will look for a peak in frame k and
  // has none for its current history, kPredictionLanes series at a time.
  void PredictDue(int k);

  ZTTrackerSettings settings_;
  // EmphasisDb at j * emphasisStep_ for j up to kEmphasisCells (empty when
  // it cannot bound the emphasis between them).
  static constexpr int kEmphasisCells = 4096;
  std::vector<double> emphasisGrid_;
  double emphasisStep_ = 1.0;
  ZT_ParSet& set_;
  int gapLimit_;
  // The sort key of a track (LengthComp's two keys, read once per frame)
  // and its place.
  struct SortKey {
    int length;
    float meanAmp;
    int track;
  };

  // Tracks stay where they were born (a dead one's place is reused); order_
  // lists the live ones' places in the order that they choose peaks.
  std::vector<PartialTrack> tracks_;
  std::vector<int> order_, freeSlots_;
  std::vector<SortKey> keys_, keyScratch_;
  // PredictDue's tracks, by history length (the last bucket: the longest).
  std::vector<std::vector<int>> dueByLength_;
  // Continue's searches: the tracks that look for a peak, what each brings
  // and what each found.
  std::vector<int> searching_;
  std::vector<ZTCandidateQuery> queries_;
  std::vector<ZTCandidateChoice> choices_;
  // The current frame's peak terms, and room for them when the caller
  // brings none.
  const ZTPeakTerms* terms_ = nullptr;
  ZTPeakTerms ownTerms_;
};
