#include "editing/HarmonicEdits.h"

#include "editing/EditScopes.h"
#include "editing/SelectionCommands.h"
#include "editing/UndoManager.h"
#include "host/Progress.h"
#include "model/PartialSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The fundamental from partials: a harmonic sieve per frame.
constexpr int kSievePeaks = 24;       // strongest breakpoints of a frame weighed
constexpr int kSieveSources = 8;      // of which the strongest propose candidates
constexpr int kSieveDivisors = 12;    // f / 1 .. f / 12
constexpr double kSieveCents = 25.0;  // a breakpoint within this of a harmonic counts
constexpr double kLeastExplained = 0.7;
// A candidate explaining nearly as much as the best is preferred when it is
// higher (the sub-octaves of the fundamental explain everything too).
constexpr double kNearlyAsMuch = 0.92;
constexpr int kPathCandidates = 3;
constexpr double kOctaveJumpCost = 3.0;
constexpr double kVoicingChangeCost = 0.4;
constexpr double kUnvoicedCost = 0.4;
constexpr int kShortestVoicedRun = 3;
constexpr double kLaterCandidateCost = 0.15;
// Distilling: a breakpoint stands out when its power is this many times the
// mean of the other breakpoints in its harmonic's band at its time; a
// harmonic is distilled in a run from its loudest breakpoint at each time,
// when this many of those and this share of them stand out.
constexpr double kStandOutPower = 4.0;
constexpr int kLeastStandOutRows = 3;
constexpr double kLeastStandOutShare = 0.2;

struct SieveCandidate {
  double frequency = 0.0;
  double explained = 0.0;
};

// The share of the weight of peaks (frequency, weight) within kSieveCents
// of a harmonic of f0.
double Explained(const std::vector<std::pair<float, float>>& peaks, double f0, double total) {
  double on = 0.0;
  const double ratio = std::exp2(kSieveCents / 1200.0);
  for (const auto& p : peaks) {
    const double h = std::round(p.first / f0);
    if (h < 1.0) continue;
    const double r = p.first / (h * f0);
    if (r <= ratio && r >= 1.0 / ratio) on += p.second;
  }
  return total > 0.0 ? on / total : 0.0;
}

// The best candidates of one frame's breakpoints, best first.
int SieveFrame(std::vector<std::pair<float, float>>& peaks, double fmin, double fmax,
               SieveCandidate* out) {
  if (peaks.empty()) return 0;
  std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (peaks.size() > static_cast<size_t>(kSievePeaks)) peaks.resize(kSievePeaks);
  double total = 0.0;
  for (const auto& p : peaks) total += p.second;
  std::vector<SieveCandidate> candidates;
  const size_t sources = std::min<size_t>(peaks.size(), kSieveSources);
  for (size_t i = 0; i < sources; ++i)
    for (int n = 1; n <= kSieveDivisors; ++n) {
      const double f0 = peaks[i].first / n;
      if (f0 < fmin || f0 > fmax) continue;
      candidates.push_back({f0, Explained(peaks, f0, total)});
    }
  if (candidates.empty()) return 0;
  // Refine each candidate to the weighted fit of the peaks it explains.
  for (SieveCandidate& c : candidates) {
    double sum = 0.0, weight = 0.0;
    const double ratio = std::exp2(kSieveCents / 1200.0);
    for (const auto& p : peaks) {
      const double h = std::round(p.first / c.frequency);
      if (h < 1.0) continue;
      const double r = p.first / (h * c.frequency);
      if (r > ratio || r < 1.0 / ratio) continue;
      sum += p.second * std::log(p.first / h);
      weight += p.second;
    }
    if (weight > 0.0) {
      const double fit = std::exp(sum / weight);
      if (fit >= fmin && fit <= fmax) c.frequency = fit;
    }
  }
  double best = 0.0;
  for (const SieveCandidate& c : candidates) best = std::max(best, c.explained);
  // Highest first among those nearly as good as the best, then the rest by
  // how much they explain; candidates within a few cents are one.
  std::sort(candidates.begin(), candidates.end(), [&](const SieveCandidate& a, const SieveCandidate& b) {
    const bool goodA = a.explained >= kNearlyAsMuch * best, goodB = b.explained >= kNearlyAsMuch * best;
    if (goodA != goodB) return goodA;
    if (goodA) return a.frequency > b.frequency;
    return a.explained > b.explained;
  });
  int n = 0;
  for (const SieveCandidate& c : candidates) {
    bool duplicate = false;
    for (int k = 0; k < n; ++k)
      if (std::fabs(std::log2(c.frequency / out[k].frequency)) < 0.01) duplicate = true;
    if (duplicate) continue;
    out[n++] = c;
    if (n == kPathCandidates) break;
  }
  return n;
}

// The voiced run of the track each frame belongs to (-1 unvoiced).
std::vector<int> VoicedRuns(const ZTFundamentalTrack& track) {
  std::vector<int> run(track.frames.size(), -1);
  int id = -1;
  bool voiced = false;
  for (size_t i = 0; i < track.frames.size(); ++i) {
    if (track.frames[i].Voiced()) {
      if (!voiced) ++id;
      run[i] = id;
    }
    voiced = track.frames[i].Voiced();
  }
  return run;
}

} // namespace

wxString DistillSettingsProblem(const ZTDistillSettings& s) {
  if (!std::isfinite(s.fminHz) || !std::isfinite(s.fmaxHz) || !(s.fminHz > 0.0) || !(s.fmaxHz > s.fminHz))
    return "The fundamental range must be two frequencies above 0 Hz, the lowest first.";
  if (!std::isfinite(s.toleranceCents) || !(s.toleranceCents > 0.0) || s.toleranceCents > 600.0)
    return "The tolerance must be above 0 and at most 600 cents.";
  return wxString();
}

ZTFundamentalTrack EstimatePartialsFundamental(const ZT_ParSet& set, double fminHz, double fmaxHz,
                                               double hopSeconds) {
  ZTFundamentalTrack track;
  if (set.count == 0 || !(hopSeconds > 0.0) || !(fminHz > 0.0) || !(fmaxHz > fminHz)) return track;
  float first = std::numeric_limits<float>::infinity(), last = -first;
  for (int p = 0; p < set.count; ++p) {
    const ZT_Par* partial = set.Partial(p);
    if (partial->count == 0 || partial->dataTypeCount < 3) continue;
    const float a = partial->Elem(0)[0], b = partial->Elem(partial->count - 1)[0];
    if (std::isfinite(a)) first = std::min(first, a);
    if (std::isfinite(b)) last = std::max(last, b);
  }
  if (!(last >= first)) return track;
  // Frames no closer than the breakpoints, or some would hold none: the
  // median of the partials' mean spacings (of up to 256 partials).
  std::vector<double> spacings;
  for (int p = 0; p < set.count && spacings.size() < 256; ++p) {
    const ZT_Par* partial = set.Partial(p);
    if (partial->count < 2) continue;
    const double span = static_cast<double>(partial->Elem(partial->count - 1)[0]) - partial->Elem(0)[0];
    if (span > 0.0 && std::isfinite(span)) spacings.push_back(span / (partial->count - 1));
  }
  if (!spacings.empty()) {
    std::nth_element(spacings.begin(), spacings.begin() + static_cast<long>(spacings.size() / 2), spacings.end());
    const double spacing = spacings[spacings.size() / 2];
    if (spacing * 1.01 > hopSeconds && spacing < 1.0) hopSeconds = spacing * 1.01;
  }
  // So many frames cannot come from a real sound; a damaged file's times
  // must not decide an allocation.
  const double frameCount = std::floor((static_cast<double>(last) - first) / hopSeconds) + 1.0;
  if (!(frameCount < 5e7)) return track;
  const size_t n = static_cast<size_t>(frameCount);
  track.startTime = first;
  track.hop = hopSeconds;

  // Each breakpoint in its nearest frame, the loudest per partial and frame.
  std::vector<std::vector<std::pair<float, float>>> frames(n);
  for (int p = 0; p < set.count; ++p) {
    const ZT_Par* partial = set.Partial(p);
    if (partial->dataTypeCount < 3) continue;
    long previous = -1;
    for (int i = 0; i < partial->count; ++i) {
      const float* row = partial->Elem(i);
      if (!(row[2] > 0.0f) || !(row[1] > 0.0f) || !std::isfinite(row[0])) continue;
      const long k = std::lround((row[0] - first) / hopSeconds);
      if (k < 0 || k >= static_cast<long>(n)) continue;
      auto& list = frames[static_cast<size_t>(k)];
      if (k == previous && !list.empty() && list.back().first > 0.0f) {
        // One partial counts once per frame.
        if (row[2] > list.back().second) list.back() = {row[1], row[2]};
        continue;
      }
      list.push_back({row[1], row[2]});
      previous = k;
    }
  }

  // Candidates per frame, then the smoothest path through them.
  std::vector<std::array<SieveCandidate, kPathCandidates>> candidates(n);
  std::vector<int> counts(n, 0);
  for (size_t k = 0; k < n; ++k) {
    if (k % 256 == 0) SetReadProgress(static_cast<double>(k), static_cast<double>(n));
    counts[k] = SieveFrame(frames[k], fminHz, fmaxHz, candidates[k].data());
    std::vector<std::pair<float, float>>().swap(frames[k]);
  }
  constexpr int kStates = kPathCandidates + 1, kUnvoiced = kPathCandidates;
  auto local = [&](size_t k, int s) {
    if (s == kUnvoiced) return kUnvoicedCost;
    if (s >= counts[k] || candidates[k][static_cast<size_t>(s)].explained < kLeastExplained)
      return std::numeric_limits<double>::infinity();
    // Later candidates are lower or explain less: the path takes them only
    // to stay smooth.
    return 1.0 - candidates[k][static_cast<size_t>(s)].explained + kLaterCandidateCost * s;
  };
  std::vector<double> cost(kStates), next(kStates);
  std::vector<signed char> from(n * kStates, kUnvoiced);
  for (int s = 0; s < kStates; ++s) cost[static_cast<size_t>(s)] = local(0, s);
  for (size_t k = 1; k < n; ++k) {
    for (int s = 0; s < kStates; ++s) {
      const double own = local(k, s);
      double best = std::numeric_limits<double>::infinity();
      int bestFrom = kUnvoiced;
      if (std::isfinite(own))
        for (int p = 0; p < kStates; ++p) {
          if (!std::isfinite(cost[static_cast<size_t>(p)])) continue;
          double step = 0.0;
          if ((p == kUnvoiced) != (s == kUnvoiced))
            step = kVoicingChangeCost;
          else if (s != kUnvoiced)
            step = kOctaveJumpCost * std::fabs(std::log2(candidates[k][static_cast<size_t>(s)].frequency /
                                                         candidates[k - 1][static_cast<size_t>(p)].frequency));
          if (cost[static_cast<size_t>(p)] + step < best) {
            best = cost[static_cast<size_t>(p)] + step;
            bestFrom = p;
          }
        }
      next[static_cast<size_t>(s)] = best + own;
      from[k * kStates + static_cast<size_t>(s)] = static_cast<signed char>(bestFrom);
    }
    cost.swap(next);
  }
  int state = kUnvoiced;
  double best = std::numeric_limits<double>::infinity();
  for (int s = 0; s < kStates; ++s)
    if (cost[static_cast<size_t>(s)] < best) {
      best = cost[static_cast<size_t>(s)];
      state = s;
    }
  track.frames.assign(n, ZTFundamentalFrame());
  for (size_t k = n; k-- > 0;) {
    ZTFundamentalFrame& frame = track.frames[k];
    frame.time = first + static_cast<double>(k) * hopSeconds;
    if (state != kUnvoiced && state < counts[k]) {
      frame.frequency = candidates[k][static_cast<size_t>(state)].frequency;
      frame.confidence = candidates[k][static_cast<size_t>(state)].explained;
    } else {
      frame.confidence = counts[k] > 0 ? candidates[k][0].explained : 0.0;
    }
    if (k > 0) state = from[k * kStates + static_cast<size_t>(state)];
  }
  // Runs too short to be a pitched sound are unvoiced.
  for (size_t i = 0; i < n;) {
    if (!track.frames[i].Voiced()) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && track.frames[j].Voiced()) ++j;
    if (j - i < static_cast<size_t>(kShortestVoicedRun))
      for (size_t k = i; k < j; ++k) track.frames[k].frequency = 0.0;
    i = j;
  }
  return track;
}

ZTEditResult DistillHarmonics(ZT_ParSet& set, const ZTDistillSettings& settings) {
  const wxString problem = DistillSettingsProblem(settings);
  if (!problem.empty()) return ZTEditResult::Refuse(problem);
  if (set.count == 0) return {};

  ZTFundamentalTrack estimated;
  const ZTFundamentalTrack* fundamental = settings.fundamental;
  if (!fundamental) {
    estimated = EstimatePartialsFundamental(set, settings.fminHz, settings.fmaxHz);
    fundamental = &estimated;
  }
  if (fundamental->Empty() || !(fundamental->hop > 0.0)) return {};
  const std::vector<int> runs = VoicedRuns(*fundamental);
  const double ratio = std::exp2(settings.toleranceCents / 1200.0);
  const int width = std::max(3, set.Partial(0)->dataTypeCount);

  // Which breakpoints lie on a harmonic: (run, harmonic) per breakpoint.
  // Every breakpoint of a voiced frame also counts in its harmonic's band
  // (within half a fundamental), to tell a harmonic that stands out from
  // noise that merely lies near it.
  struct Taken {
    int run, harmonic, partial, row;
    float time;
    bool standsOut;
  };
  struct BandCell {
    float time;
    int band;
    float power;
    bool operator<(const BandCell& o) const { return time != o.time ? time < o.time : band < o.band; }
  };
  std::vector<Taken> candidates;
  std::vector<BandCell> cells;
  // Per partial, its breakpoints in each voiced run it crosses: (partial,
  // run, count), in the order of the partials and their times.
  struct RunShare {
    int partial, run, count;
  };
  std::vector<RunShare> shares;
  for (int p = 0; p < set.count; ++p) {
    if (p % 1024 == 0 && !SetReadProgress(p, 2.0 * set.count)) return {};
    const ZT_Par* partial = set.Partial(p);
    if (partial->dataTypeCount < 3) continue;
    for (int i = 0; i < partial->count; ++i) {
      const float* row = partial->Elem(i);
      const double position = (row[0] - fundamental->startTime) / fundamental->hop;
      if (!(position > -0.5) || !(position < static_cast<double>(runs.size()) - 0.5)) continue;
      const int run = runs[static_cast<size_t>(std::lround(position))];
      if (run < 0) continue;
      if (!shares.empty() && shares.back().partial == p && shares.back().run == run)
        ++shares.back().count;
      else
        shares.push_back({p, run, 1});
      const double f0 = fundamental->FrequencyAt(row[0]);
      if (!(f0 > 0.0) || !(row[1] > 0.0f)) continue;
      const double h = std::round(row[1] / f0);
      if (h < 1.0 || h > kMaxHarmonicNumber) continue;
      cells.push_back({row[0], static_cast<int>(h), row[2] * row[2]});
      const double r = row[1] / (h * f0);
      if (r > ratio || r < 1.0 / ratio) continue;
      candidates.push_back({run, static_cast<int>(h), p, i, row[0], false});
    }
  }
  if (candidates.empty()) return {};
  std::sort(cells.begin(), cells.end());
  for (Taken& c : candidates) {
    const float* row = set.Partial(c.partial)->Elem(c.row);
    const BandCell key{c.time, c.harmonic, 0.0f};
    const auto first = std::lower_bound(cells.begin(), cells.end(), key);
    double others = 0.0;
    int count = 0;
    for (auto it = first; it != cells.end() && !(key < *it); ++it) {
      others += it->power;
      ++count;
    }
    const double own = static_cast<double>(row[2]) * row[2];
    others -= own;
    --count;
    c.standsOut = count <= 0 || own >= kStandOutPower * std::max(0.0, others) / count;
  }
  std::vector<BandCell>().swap(cells);

  // A fragment joins harmonic h in a run when most of its breakpoints
  // there lie on h: then all of them do (its ends glide off the harmonic
  // as it starts and stops), and a fragment is never cut into pieces
  // within a run.
  std::sort(candidates.begin(), candidates.end(), [](const Taken& a, const Taken& b) {
    if (a.partial != b.partial) return a.partial < b.partial;
    if (a.run != b.run) return a.run < b.run;
    if (a.harmonic != b.harmonic) return a.harmonic < b.harmonic;
    return a.row < b.row;
  });
  std::vector<Taken> members;
  {
    size_t c = 0;
    for (const RunShare& share : shares) {
      while (c < candidates.size() && (candidates[c].partial < share.partial ||
                                       (candidates[c].partial == share.partial && candidates[c].run < share.run)))
        ++c;
      // The harmonic with the most of this run's breakpoints on it.
      int bestHarmonic = 0, bestCount = 0;
      size_t bestFirst = c;
      size_t e = c;
      while (e < candidates.size() && candidates[e].partial == share.partial && candidates[e].run == share.run) {
        size_t f = e;
        while (f < candidates.size() && candidates[f].partial == share.partial && candidates[f].run == share.run &&
               candidates[f].harmonic == candidates[e].harmonic)
          ++f;
        if (static_cast<int>(f - e) > bestCount) {
          bestCount = static_cast<int>(f - e);
          bestHarmonic = candidates[e].harmonic;
          bestFirst = e;
        }
        e = f;
      }
      if (bestHarmonic > 0 && 2 * bestCount > share.count) {
        const ZT_Par* partial = set.Partial(share.partial);
        size_t k = bestFirst;
        const size_t bestEnd = bestFirst + static_cast<size_t>(bestCount);
        for (int i = 0; i < partial->count; ++i) {
          const float* row = partial->Elem(i);
          const double position = (row[0] - fundamental->startTime) / fundamental->hop;
          if (!(position > -0.5) || !(position < static_cast<double>(runs.size()) - 0.5)) continue;
          if (runs[static_cast<size_t>(std::lround(position))] != share.run) continue;
          // Its own stand-out judgement where it lies on the harmonic.
          bool standsOut = false;
          while (k < bestEnd && candidates[k].row < i) ++k;
          if (k < bestEnd && candidates[k].row == i) standsOut = candidates[k].standsOut;
          members.push_back({share.run, bestHarmonic, share.partial, i, row[0], standsOut});
        }
      }
      c = e;
    }
  }
  std::vector<Taken>().swap(candidates);
  std::vector<RunShare>().swap(shares);
  candidates.swap(members);

  // A run's harmonic is distilled when its breakpoints stood out often
  // enough (as the harmonic analysis judges its partials).
  std::sort(candidates.begin(), candidates.end(), [](const Taken& a, const Taken& b) {
    if (a.run != b.run) return a.run < b.run;
    if (a.harmonic != b.harmonic) return a.harmonic < b.harmonic;
    return a.time < b.time;
  });
  std::vector<Taken> taken;
  std::vector<char> touched(static_cast<size_t>(set.count), 0);
  std::vector<size_t> loudest; // per time of a group: its loudest candidate
  std::vector<std::pair<int, int>> consumed; // (partial, row) of every member of a distilled group
  for (size_t a = 0; a < candidates.size();) {
    size_t b = a;
    loudest.clear();
    int standing = 0;
    for (; b < candidates.size() && candidates[b].run == candidates[a].run &&
           candidates[b].harmonic == candidates[a].harmonic;
         ++b) {
      const Taken& c = candidates[b];
      if (!loudest.empty() && candidates[loudest.back()].time == c.time) {
        const float amplitude = set.Partial(c.partial)->Elem(c.row)[2];
        const Taken& held = candidates[loudest.back()];
        if (amplitude > set.Partial(held.partial)->Elem(held.row)[2]) loudest.back() = b;
        continue;
      }
      loudest.push_back(b);
    }
    for (size_t k : loudest) standing += candidates[k].standsOut ? 1 : 0;
    if (standing >= kLeastStandOutRows && standing >= kLeastStandOutShare * static_cast<double>(loudest.size())) {
      for (size_t k : loudest) taken.push_back(candidates[k]);
      // The quieter rows of overlapping fragments give way: they leave with
      // their fragments.
      for (size_t k = a; k < b; ++k) {
        touched[static_cast<size_t>(candidates[k].partial)] = 1;
        consumed.push_back({candidates[k].partial, candidates[k].row});
      }
    }
    a = b;
  }
  std::vector<Taken>().swap(candidates);
  if (taken.empty()) return {};

  // One partial per run and harmonic, its rows in time order; where
  // fragments overlap, rows closer than half the set's spacing give way to
  // the louder.
  const float closest = set.minTimeSpan > 0.0f ? 0.5f * set.minTimeSpan : 1e-4f;
  ZT_ParSet made;
  std::vector<float> scratch(static_cast<size_t>(width), 0.0f);
  int distilled = 0;
  for (size_t a = 0; a < taken.size();) {
    size_t b = a;
    while (b < taken.size() && taken[b].run == taken[a].run && taken[b].harmonic == taken[a].harmonic) ++b;
    auto partial = std::make_unique<ZT_Par>(width, static_cast<int>(b - a));
    partial->harmonic = taken[a].harmonic;
    for (size_t k = a; k < b; ++k) {
      const ZT_Par* source = set.Partial(taken[k].partial);
      const float* row = source->Elem(taken[k].row);
      std::fill(scratch.begin(), scratch.end(), 0.0f);
      std::copy(row, row + std::min(width, source->dataTypeCount), scratch.begin());
      if (partial->count > 0) {
        float* lastRow = partial->Elem(partial->count - 1);
        if (row[0] - lastRow[0] < closest) {
          if (row[2] > lastRow[2]) std::copy(scratch.begin(), scratch.end(), lastRow);
          continue;
        }
      }
      partial->AppendElem(scratch.data(), width);
    }
    partial->UpdateStats();
    made.AppendElem(partial.release());
    ++distilled;
    a = b;
  }

  // What is left of each touched partial: its runs of breakpoints not
  // taken, each a partial of its own.
  std::vector<char> isTaken;
  std::sort(consumed.begin(), consumed.end());
  size_t t = 0;
  for (int p = 0; p < set.count; ++p) {
    if (!touched[static_cast<size_t>(p)]) continue;
    const ZT_Par* partial = set.Partial(p);
    isTaken.assign(static_cast<size_t>(partial->count), 0);
    for (; t < consumed.size() && consumed[t].first == p; ++t) isTaken[static_cast<size_t>(consumed[t].second)] = 1;
    for (int i = 0; i < partial->count;) {
      if (isTaken[static_cast<size_t>(i)]) {
        ++i;
        continue;
      }
      int j = i;
      while (j < partial->count && !isTaken[static_cast<size_t>(j)]) ++j;
      auto piece = std::make_unique<ZT_Par>(partial->dataTypeCount, j - i);
      for (int k = i; k < j; ++k) piece->AppendElem(partial->Elem(k), partial->dataTypeCount);
      piece->harmonic = partial->harmonic;
      piece->UpdateStats();
      made.AppendElem(piece.release());
      i = j;
    }
  }

  // One undo step: the touched partials leave (recorded from the highest
  // index down, so each index holds as recorded), the new ones are appended.
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  StUndoStep step;
  ZTUndoManager* undo = ZTUndoManager::Current();
  if (undo) undo->DoRecordDataSelection(&set, 0);
  for (int p = set.count - 1; p >= 0; --p) {
    if (!touched[static_cast<size_t>(p)] || !undo) continue;
    undo->DoRecordInsertPartial(&set, p, 0);
    undo->DoRecordRemovePartial(&set, p, 1);
  }
  int kept = 0;
  for (int p = 0; p < set.count; ++p) {
    ZT_Par* partial = set.Partial(p);
    if (touched[static_cast<size_t>(p)])
      delete partial;
    else
      *set.Elem(kept++) = partial;
  }
  set.RemoveElems(kept, set.count - kept);
  set.SelectNone();
  const int firstNew = set.count;
  made.UpdateTimeSet();
  set.CopyFrom(made, false, true, false, 0.0f, false);
  for (int p = firstNew; p < firstNew + distilled && p < set.count; ++p) set.Partial(p)->SelectAll();
  set.UpdateSelectionStats();
  if (undo) undo->DoRecordDataSelection(&set, 1);
  SetReadProgress(set.count, set.count, true);
  ZTEditResult r;
  r.done = r.dataChanged = r.timeLimitsChanged = true;
  return r;
}

ZTEditResult SelectHarmonicNumber(ZT_ParSet& set, int k, int mode) {
  if (k < 0 || k > kMaxHarmonicNumber)
    return ZTEditResult::Refuse(
        wxString::Format("The harmonic number must be a whole number from 0 to %d.", kMaxHarmonicNumber));
  if (mode < kSelectReplace || mode > kSelectIntersect)
    return ZTEditResult::Refuse("The selection mode must be replace, add, remove or intersect.");
  if (set.count == 0) return {};
  StParSetLock guard(set);
  if (!guard.Held()) return {};
  for (int p = 0; p < set.count; ++p) {
    ZT_Par* partial = set.Partial(p);
    const bool match = partial->harmonic == k;
    const bool selected = !partial->selection.empty();
    switch (mode) {
    case kSelectReplace:
      if (match)
        partial->SelectAll();
      else
        partial->selection.clear();
      break;
    case kSelectAdd:
      if (match) partial->SelectAll();
      break;
    case kSelectRemove:
      if (match) partial->selection.clear();
      break;
    default: // intersect
      if (match && selected)
        partial->SelectAll();
      else
        partial->selection.clear();
      break;
    }
  }
  set.UpdateSelectionStats();
  ZTEditResult r;
  r.done = true;
  return r;
}
