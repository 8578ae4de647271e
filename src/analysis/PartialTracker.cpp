#include "analysis/PartialTracker.h"

#include "analysis/LinearPrediction.h"
#include "model/PartialSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kAmpHistory = 15;  // breakpoints summed in ampSum
constexpr int kLengthLimit = 16; // LengthComp's limit
constexpr int kValuesPerPoint = 4;
// More than the difference between a level taken from log10f (a few
// units in the last place) and from the double-precision log10.
constexpr double kRoughLevelDb = 1e-3;

} // namespace

void PredictNextPoints(const PartialTrack& track, float* frequency, float* amplitude, int count) {
  const ZT_Par& par = *track.partial;
  const int n = par.count;
  const int k = std::min(n, kMaxPredictionHistory);
  float values[2 * kMaxPredictionHistory];
  for (int i = 0; i < k; ++i) {
    const float* row = par.Elem(n - k + i);
    values[2 * i] = row[1];
    values[2 * i + 1] = row[2];
  }
  // With n < 5 all breakpoints are in values, whose means are the
  // predictions.
  predict_next_values_pair(values, k, count, frequency, amplitude);
}

bool LengthComp::operator()(const PartialTrack& a, const PartialTrack& b) const {
  const int na = a.partial->count, nb = b.partial->count;
  if (na < limit && nb < limit) return na < nb;
  const float meanA = static_cast<float>(a.ampSum / std::min(limit, na));
  const float meanB = static_cast<float>(b.ampSum / std::min(limit, nb));
  return meanA < meanB;
}

ZTPartialTracker::ZTPartialTracker(const ZTTrackerSettings& settings, ZT_ParSet& set)
    : settings_(settings), set_(set), gapLimit_(settings.timeReassignment ? 0 : 2) {
  tracks_.reserve(512);
  order_.reserve(512);
  // The emphasis at evenly spaced frequencies up to half the sample rate.
  // base^x is monotonic in x for a positive base, so between two of them
  // the emphasis lies between theirs; with a margin far beyond the
  // rounding of pow and the arithmetic around it, a peak well above or
  // below its threshold needs no pow of its own.
  const double top = settings.sampleRate / 2.0;
  if (settings.emphasisBase > 0.0 && std::isfinite(settings.emphasisBase) && top > 0.0 &&
      std::isfinite(top)) {
    emphasisStep_ = top / kEmphasisCells;
    emphasisGrid_.resize(kEmphasisCells + 1);
    for (int j = 0; j <= kEmphasisCells; ++j) {
      emphasisGrid_[static_cast<size_t>(j)] = EmphasisDb(j * emphasisStep_);
      if (!std::isfinite(emphasisGrid_[static_cast<size_t>(j)])) emphasisGrid_.clear();
      if (emphasisGrid_.empty()) break;
    }
  }
}

double ZTPartialTracker::EmphasisDb(double frequency) const {
  return settings_.emphasisScale * std::pow(settings_.emphasisBase, frequency / settings_.emphasisHighFreq) +
         settings_.emphasisOffset;
}

void ZTPartialTracker::ProcessFrame(int k, std::vector<MagPeak>& peaks, float frameMaxDb) {
  PeakTerms(peaks, frameMaxDb, ownTerms_);
  ProcessFrame(k, peaks, frameMaxDb, ownTerms_);
}

void ZTPartialTracker::ProcessFrame(int k, std::vector<MagPeak>& peaks, float frameMaxDb,
                                    const ZTPeakTerms& terms) {
  (void)frameMaxDb; // already in terms
  terms_ = &terms;
  Continue(k, peaks);
  Extend(k, peaks);
  Births(k, peaks);
  Deaths(k);
  terms_ = nullptr;
}

void ZTPartialTracker::PeakTerms(const std::vector<MagPeak>& peaks, float frameMaxDb,
                                 ZTPeakTerms& terms) const {
  const size_t n = peaks.size();
  const size_t pad = static_cast<size_t>(kCandidatePad);
  for (std::vector<float>* column : {&terms.frequency, &terms.logFrequency, &terms.log10Amplitude}) {
    column->assign(n + 2 * pad, 0.0f);
  }
  terms.strongEnough.resize(n);
  float* const frequency = terms.frequency.data() + pad;
  float* const logFrequency = terms.logFrequency.data() + pad;
  float* const log10Amplitude = terms.log10Amplitude.data() + pad;
  const double floorDb = settings_.amplitudeMinimumDb - 12.0;
  for (size_t i = 0; i < n; ++i) {
    const MagPeak& peak = peaks[i];
    frequency[i] = peak.frequency;
    logFrequency[i] = std::log(peak.frequency);
    log10Amplitude[i] = std::log10(peak.amplitude);
    const double frameDb = static_cast<double>(frameMaxDb) + settings_.peakThreshDb;
    const double cell = peak.frequency / emphasisStep_;
    if (!emphasisGrid_.empty() && cell >= 0.0 && cell < kEmphasisCells) {
      // The threshold is max(floorDb, frameDb - emphasis), which falls as
      // the emphasis rises.
      const size_t j = static_cast<size_t>(cell);
      const double a = emphasisGrid_[j], b = emphasisGrid_[j + 1];
      const double margin = 1e-6 + 1e-9 * (std::fabs(a) + std::fabs(b));
      const double highest = std::max(a, b) + margin, lowest = std::min(a, b) - margin;
      const double highestThreshold = std::max(floorDb, frameDb - lowest);
      const double lowestThreshold = std::max(floorDb, frameDb - highest);
      // The level from the single-precision logarithm above is within a
      // few hundredths of a millidecibel of the exact one: well clear of
      // both bounds it decides too.
      const double roughDb = 20.0 * static_cast<double>(log10Amplitude[i]);
      if (roughDb > highestThreshold + kRoughLevelDb) {
        terms.strongEnough[i] = true;
        continue;
      }
      if (roughDb < lowestThreshold - kRoughLevelDb) {
        terms.strongEnough[i] = false;
        continue;
      }
      const double levelDb = 20.0 * std::log10(static_cast<double>(peak.amplitude));
      if (levelDb > highestThreshold) {
        terms.strongEnough[i] = true;
        continue;
      }
      if (!(levelDb > lowestThreshold)) {
        terms.strongEnough[i] = false;
        continue;
      }
    }
    const double levelDb = 20.0 * std::log10(static_cast<double>(peak.amplitude));
    const double thresholdDb = std::max(floorDb, frameDb - EmphasisDb(peak.frequency));
    terms.strongEnough[i] = levelDb > thresholdDb;
  }
  std::fill(frequency + n, frequency + n + pad, std::numeric_limits<float>::infinity());
  terms.bucketScale = index_candidate_buckets(frequency, static_cast<long>(n), terms.bucketStart);
}

void ZTPartialTracker::SortTracks() {
  // A stable bottom-up merge sort into buffers kept between frames: no
  // allocation per frame once they have grown, and safe for any comparator
  // (LengthComp mixes two keys, so its order need not be transitive, and
  // the result is that of this very sequence of merges). It sorts compact
  // keys, taken once per track with LengthComp's own arithmetic; the
  // tracks stay where they are, only their order changes.
  const size_t n = order_.size();
  if (n < 2) return;
  constexpr int limit = kLengthLimit;
  keys_.resize(n);
  keyScratch_.resize(n);
  for (size_t t = 0; t < n; ++t) {
    const int slot = order_[t];
    const PartialTrack& track = tracks_[static_cast<size_t>(slot)];
    const int length = track.count;
    keys_[t] = {length, static_cast<float>(track.ampSum / std::min(limit, length)), slot};
  }
  const auto less = [](const SortKey& a, const SortKey& b) {
    if (a.length < limit && b.length < limit) return a.length < b.length;
    return a.meanAmp < b.meanAmp;
  };
  SortKey* src = keys_.data();
  SortKey* dst = keyScratch_.data();
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, out = lo;
      // A branch rather than a select: the input is mostly the last frame's
      // order, so one side tends to go several times in a row, which the
      // processor predicts, while a select makes every step wait for the
      // comparison before it.
      while (i < mid && j < hi) {
        if (less(src[j], src[i]))
          dst[out++] = src[j++];
        else
          dst[out++] = src[i++];
      }
      while (i < mid) dst[out++] = src[i++];
      while (j < hi) dst[out++] = src[j++];
    }
    std::swap(src, dst);
  }
  for (size_t t = 0; t < n; ++t) order_[t] = src[t].track;
}

void ZTPartialTracker::PredictDue(int k) {
  dueByLength_.resize(kMaxPredictionHistory + 1);
  for (std::vector<int>& due : dueByLength_) due.clear();
  for (const int slot : order_) {
    const PartialTrack& track = tracks_[static_cast<size_t>(slot)];
    const int gap = k - track.lastFrame;
    const int count = track.count;
    if (gap < 1 || gap > 3 || track.predictedCount == count) continue;
    dueByLength_[static_cast<size_t>(std::min(count, kMaxPredictionHistory))].push_back(slot);
  }
  // Each track fills two lanes: frequency, then amplitude. Histories of
  // one length (or all of the longest) run the same recursion, so they
  // share a batch; a batch that is not full repeats its last track.
  constexpr int kTracksPerBatch = kPredictionLanes / 2;
  constexpr int kSteps = 3;
  alignas(32) float values[kMaxPredictionHistory * kPredictionLanes];
  alignas(32) float predictions[kSteps * kPredictionLanes];
  for (const std::vector<int>& due : dueByLength_) {
    for (size_t start = 0; start < due.size(); start += kTracksPerBatch) {
      const int used = static_cast<int>(std::min<size_t>(kTracksPerBatch, due.size() - start));
      int n = 0;
      for (int slot = 0; slot < kTracksPerBatch; ++slot) {
        const PartialTrack& track = tracks_[static_cast<size_t>(due[start + std::min(slot, used - 1)])];
        n = track.count;
        const int history = std::min(n, kMaxPredictionHistory);
        const float* row = track.rows + static_cast<long>(n - history) * kValuesPerPoint;
        float* lane = values + 2 * slot;
        for (int i = 0; i < history; ++i, row += kValuesPerPoint, lane += kPredictionLanes) {
          lane[0] = row[1];
          lane[1] = row[2];
        }
      }
      predict_next_values_lanes(values, n, kSteps, predictions);
      for (int slot = 0; slot < used; ++slot) {
        PartialTrack& track = tracks_[static_cast<size_t>(due[start + slot])];
        for (int step = 0; step < kSteps; ++step) {
          track.frequencyPrediction[step] = predictions[step * kPredictionLanes + 2 * slot];
          track.amplitudePrediction[step] = predictions[step * kPredictionLanes + 2 * slot + 1];
        }
        track.predictedCount = track.count;
      }
    }
  }
}

void ZTPartialTracker::Continue(int k, std::vector<MagPeak>& peaks) {
  SortTracks();
  if (peaks.empty()) return;
  PredictDue(k);
  // What each track that looks for a peak brings to the search; the
  // choices do not depend on one another, only the claims below do.
  searching_.clear();
  queries_.clear();
  for (size_t t = order_.size(); t-- > 0;) {
    const int slot = order_[t];
    PartialTrack& track = tracks_[static_cast<size_t>(slot)];
    const int gap = k - track.lastFrame;
    if (gap < 1 || gap > 3) continue;
    const int count = track.count;
    const float fLast = track.lastFrequency;
    const bool hasSlope = count >= 2;
    if (track.loggedCount != count) {
      track.logLast = std::log(fLast);
      track.logPrevious = hasSlope ? std::log(track.partial->Elem(count - 2)[1]) : 0.0f;
      track.loggedCount = count;
    }
    if (track.predictedCount != count) {
      PredictNextPoints(track, track.frequencyPrediction, track.amplitudePrediction, 3);
      track.predictedCount = count;
    }
    const float fPred = track.frequencyPrediction[gap - 1], aPred = track.amplitudePrediction[gap - 1];
    // Filled in place: a query copied whole from a stack object written
    // field by field would wait for those stores.
    ZTCandidateQuery& query = queries_.emplace_back();
    query.fPred = fPred;
    query.fLast = fLast;
    query.logPred = std::log(fPred);
    query.logLast = track.logLast;
    query.logPrevious = track.logPrevious;
    query.log10Pred = std::log10(aPred);
    query.gap = gap;
    query.hasSlope = hasSlope;
    searching_.push_back(slot);
  }
  choices_.resize(queries_.size());
  choose_candidates(terms_->Peaks(), settings_.driftLimitHz, queries_.data(), queries_.size(),
                    choices_.data());
  // Claims in the tracks' order: a peak goes to the first track that
  // chose it unless a later one is cheaper and at least as long.
  for (size_t i = 0; i < searching_.size(); ++i) {
    const ZTCandidateChoice& choice = choices_[i];
    if (choice.peak < 0) continue;
    PartialTrack& track = tracks_[static_cast<size_t>(searching_[i])];
    MagPeak& peak = peaks[static_cast<size_t>(choice.peak)];
    // Extend will most likely add a row to this partial.
    __builtin_prefetch(track.partial);
    __builtin_prefetch(track.rows + static_cast<long>(track.count) * kValuesPerPoint);
    if (!peak.claim) {
      peak.claim = &track;
      peak.claimCost = choice.cost;
    } else if (choice.cost < peak.claimCost && peak.claim->count <= track.count) {
      peak.claim = &track;
      peak.claimCost = choice.cost;
    }
  }
}

void ZTPartialTracker::Extend(int k, std::vector<MagPeak>& peaks) {
  for (size_t i = peaks.size(); i-- > 0;) {
    const MagPeak& peak = peaks[i];
    if (!peak.claim) continue;
    PartialTrack& track = *peak.claim;
    ZT_Par& par = *track.partial;
    const float row[kValuesPerPoint] = {peak.time, peak.frequency, peak.amplitude, peak.phase};
    const int oldCount = track.count;
    if (!settings_.timeReassignment) {
      if (par.count < par.capacity && par.dataTypeCount == kValuesPerPoint) {
        // Room for the row: AppendElem's own result without its general
        // checks.
        std::memcpy(par.Elem(par.count), row, sizeof row);
        ++par.count;
      } else {
        par.AppendElem(row, kValuesPerPoint);
      }
      // The new last frequency is the peak's, whose logarithm this frame
      // already has.
      if (track.loggedCount == oldCount) {
        track.logPrevious = track.logLast;
        track.logLast = terms_->LogFrequency(i);
        track.loggedCount = par.count;
      }
    } else {
      // Reassigned times can run backwards: insert after the last
      // breakpoint that is strictly earlier.
      int position = oldCount;
      while (position > 0 && !(par.Elem(position - 1)[0] < peak.time)) --position;
      par.AddElem(row, kValuesPerPoint, position);
    }
    track.count = par.count;
    track.lastFrequency = par.Elem(par.count - 1)[1];
    track.rows = par.data;
    if (oldCount >= kAmpHistory) track.ampSum -= par.Elem(oldCount - kAmpHistory)[2];
    track.ampSum += peak.amplitude;
    if (peak.amplitude > track.maxAmp) track.maxAmp = peak.amplitude;
    track.lastFrame = k;
  }
}

void ZTPartialTracker::Births(int k, std::vector<MagPeak>& peaks) {
  const double halfHop = static_cast<double>(settings_.hopSize) / (2.0 * settings_.sampleRate);
  for (size_t i = peaks.size(); i-- > 0;) {
    const MagPeak& peak = peaks[i];
    if (peak.claim || !terms_->strongEnough[i]) continue;

    ZT_Par* par = new ZT_Par(kValuesPerPoint, 16);
    set_.AppendElem(par);
    if (settings_.timeReassignment) {
      const double leadTime = peak.time - halfHop;
      if (leadTime >= 0.0) {
        const float phase0 =
            wrap_phase(static_cast<float>(peak.phase - peak.frequency * halfHop * kTwoPiFloat));
        const float lead[kValuesPerPoint] = {static_cast<float>(leadTime), peak.frequency, 0.0f, phase0};
        par->AppendElem(lead, kValuesPerPoint);
      }
    }
    const float row[kValuesPerPoint] = {peak.time, peak.frequency, peak.amplitude, peak.phase};
    par->AppendElem(row, kValuesPerPoint);
    PartialTrack born{par, k, k, peak.amplitude, peak.amplitude};
    born.count = par->count;
    born.lastFrequency = peak.frequency;
    born.rows = par->data;
    if (freeSlots_.empty()) {
      order_.push_back(static_cast<int>(tracks_.size()));
      tracks_.push_back(born);
    } else {
      order_.push_back(freeSlots_.back());
      freeSlots_.pop_back();
      tracks_[static_cast<size_t>(order_.back())] = born;
    }
  }
}

void ZTPartialTracker::Deaths(int k) {
  const double hopSeconds = static_cast<double>(settings_.hopSize) / settings_.sampleRate;
  size_t kept = 0;
  for (size_t t = 0; t < order_.size(); ++t) {
    const int slot = order_[t];
    PartialTrack& track = tracks_[static_cast<size_t>(slot)];
    if (k - track.lastFrame <= gapLimit_) {
      order_[kept++] = slot;
      continue;
    }
    freeSlots_.push_back(slot);
    ZT_Par* par = track.partial;
    if (par->count < 3) {
      for (int i = set_.count - 1; i >= 0; --i) {
        if (set_.Partial(i) == par) {
          set_.RemoveElem(i);
          break;
        }
      }
      delete par;
    } else {
      const float* last = par->Elem(par->count - 1);
      const float fLast = last[1];
      const float phase = wrap_phase(static_cast<float>(last[3] + fLast * hopSeconds * kTwoPiFloat));
      const float close[kValuesPerPoint] = {static_cast<float>(last[0] + hopSeconds), fLast, 0.0f, phase};
      par->AppendElem(close, kValuesPerPoint);
      // The partial is complete: its statistics now, while its rows are
      // likely still in the cache.
      par->UpdateStats();
    }
  }
  order_.resize(kept);
}

void ZTPartialTracker::UpdateLiveStatistics() {
  for (const int slot : order_) tracks_[static_cast<size_t>(slot)].partial->UpdateStats();
}

std::vector<PartialTrack> ZTPartialTracker::Tracks() const {
  std::vector<PartialTrack> live;
  live.reserve(order_.size());
  for (const int slot : order_) live.push_back(tracks_[static_cast<size_t>(slot)]);
  return live;
}
