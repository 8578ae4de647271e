/*
 * Turns an analysed partial set and a fundamental track into Vamp feature lists. The two
 * breakpoint outputs share one template that gathers the breakpoints of labelled partials,
 * stable-sorts them by time and gives each a duration up to its partial's next breakpoint; the
 * label function both filters and names. The sounding count marks each partial's span of analysis
 * frames in a difference array and sums it once over the frames, so its cost grows with partials
 * plus frames. Every timestamp is origin plus a time in seconds.
 */
#include "vamp/PartialFeatures.h"

#include "model/FundamentalTrack.h"
#include "model/PartialSet.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Column layout of a breakpoint row.
constexpr int kTime = 0, kFrequency = 1, kAmplitude = 2;

Vamp::RealTime Seconds(double seconds) { return Vamp::RealTime::fromSeconds(seconds); }

// The time of analysis frame k, exactly as the analysis stores it.
float FrameTime(unsigned k, unsigned hopSize, unsigned sampleRate) {
  // Multiplied in 64 bits so k * hopSize cannot wrap as unsigned, divided in double and only then
  // rounded to float, so it compares like for like with the float breakpoint times.
  const long long centre = static_cast<long long>(k) * hopSize;
  return static_cast<float>(static_cast<double>(centre) / sampleRate);
}

// The breakpoints of the partials that label names (an empty label leaves
// the partial out), in time order.
template <typename Label>
Vamp::Plugin::FeatureList LabelledBreakpoints(const ZT_ParSet& set, const Vamp::RealTime& origin, Label label) {
  struct Place {
    float time;
    int partial, point;
  };
  std::vector<Place> places;
  size_t total = 0;
  // Counts all breakpoints to reserve once; an upper bound, since skipped partials add none.
  for (int p = 0; p < set.count; ++p) total += static_cast<size_t>(set.Partial(p)->count);
  places.reserve(total);
  for (int p = 0; p < set.count; ++p) {
    const ZT_Par& par = *set.Partial(p);
    // row[kAmplitude] is read below, so a partial whose GetDataTypeCount is not above kAmplitude
    // (2) is left out with those the label rejects.
    if (par.GetDataTypeCount() <= kAmplitude || label(p, par).empty()) continue;
    for (int i = 0; i < par.count; ++i) places.push_back({par.Elem(i)[kTime], p, i});
  }
  // Stable, so breakpoints at equal times stay in insertion order, by partial then point: partials
  // 1 and 3 both at 0.5 s come out 1 then 3.
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.time < b.time; });

  Vamp::Plugin::FeatureList features;
  features.reserve(places.size());
  for (const Place& place : places) {
    const ZT_Par& par = *set.Partial(place.partial);
    const float* row = par.Elem(place.point);
    Vamp::Plugin::Feature feature;
    feature.hasTimestamp = true;
    feature.timestamp = origin + Seconds(row[kTime]);
    feature.hasDuration = true;
    // Times 1.0 and 1.25 give 0.25 s; the last breakpoint gives 0, and a next time that is
    // earlier, or a NaN difference, is clamped to 0 by std::max.
    const double next = place.point + 1 < par.count ? par.Elem(place.point + 1)[kTime] : row[kTime];
    feature.duration = Seconds(std::max(0.0, next - static_cast<double>(row[kTime])));
    feature.values = {row[kFrequency], row[kAmplitude]};
    feature.label = label(place.partial, par);
    features.push_back(std::move(feature));
  }
  return features;
}

} // namespace

Vamp::Plugin::FeatureList BreakpointFeatures(const ZT_ParSet& set, const Vamp::RealTime& origin) {
  // The label is never empty, so every partial with an amplitude column is kept.
  return LabelledBreakpoints(set, origin, [](int p, const ZT_Par&) { return std::to_string(p + 1); });
}

Vamp::Plugin::FeatureList HarmonicBreakpointFeatures(const ZT_ParSet& set, const Vamp::RealTime& origin) {
  return LabelledBreakpoints(set, origin, [](int, const ZT_Par& par) {
    // An empty name for harmonic <= 0 makes the empty() test drop the partial.
    return par.harmonic > 0 ? "harmonic " + std::to_string(par.harmonic) : std::string();
  });
}

Vamp::Plugin::FeatureList FundamentalFeatures(const ZTFundamentalTrack& track, const Vamp::RealTime& origin) {
  Vamp::Plugin::FeatureList features;
  features.reserve(static_cast<size_t>(track.VoicedCount()));
  for (const ZTFundamentalFrame& frame : track.frames) {
    if (!frame.Voiced()) continue;
    Vamp::Plugin::Feature feature;
    feature.hasTimestamp = true;
    feature.timestamp = origin + Seconds(frame.time);
    feature.values = {static_cast<float>(frame.frequency)};
    features.push_back(std::move(feature));
  }
  return features;
}

Vamp::Plugin::FeatureList SoundingCountFeatures(const ZT_ParSet& set, unsigned frameCount, unsigned hopSize,
                                                unsigned sampleRate, const Vamp::RealTime& origin) {
  Vamp::Plugin::FeatureList features;
  // Also keeps the divisions in framesPerSecond and FrameTime away from zero.
  if (frameCount == 0 || hopSize == 0 || sampleRate == 0) return features;
  // Each partial adds one from its first sounding frame and takes it away
  // after its last.
  std::vector<long long> change(static_cast<size_t>(frameCount) + 1, 0);
  const double framesPerSecond = static_cast<double>(sampleRate) / hopSize;
  const auto time = [&](unsigned k) { return FrameTime(k, hopSize, sampleRate); };
  // The first frame whose time is not before t (frameCount when none).
  const auto firstFrom = [&](float t) -> unsigned {
    // The guess is clamped to [0, frameCount] and then walked with time() so that float rounding
    // decides; e.g. hop 512, rate 44100, t = 0.0232 s: guess 1.998 gives k = 1, time(1) = 0.01161
    // < t so k becomes 2, and time(2) = 0.02322 is not before t.
    const double guess = std::max(0.0, static_cast<double>(t) * framesPerSecond);
    // Comparing in double first keeps a huge guess from overflowing the unsigned cast.
    unsigned k = guess >= frameCount ? frameCount : static_cast<unsigned>(guess);
    while (k > 0 && time(k - 1) >= t) --k;
    while (k < frameCount && time(k) < t) ++k;
    return k;
  };
  for (int p = 0; p < set.count; ++p) {
    const ZT_Par& par = *set.Partial(p);
    if (par.count == 0) continue;
    const float first = par.Elem(0)[kTime];
    const float last = par.Elem(par.count - 1)[kTime];
    // First after last is skipped the same way.
    if (!(first <= last)) continue; // NaN times sound nowhere
    const unsigned from = firstFrom(first);
    unsigned to = firstFrom(last); // the first frame after the partial is the first one after last
    while (to < frameCount && time(to) <= last) ++to;
    // A partial lying wholly between two frames counts nowhere: breakpoints from 0.012 to 0.020 s
    // with frames at 0.0116 and 0.0232 s give from = to = 2.
    if (from >= to) continue;
    ++change[from];
    // change has frameCount + 1 entries, so to == frameCount stays in range.
    --change[to];
  }
  features.reserve(frameCount);
  long long sounding = 0;
  for (unsigned k = 0; k < frameCount; ++k) {
    // The running sum of changes is the count at frame k.
    sounding += change[k];
    Vamp::Plugin::Feature feature;
    feature.hasTimestamp = true;
    feature.timestamp = origin + Seconds(time(k));
    feature.values = {static_cast<float>(sounding)};
    features.push_back(std::move(feature));
  }
  return features;
}
