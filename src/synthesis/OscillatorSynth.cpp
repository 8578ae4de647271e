#include "synthesis/OscillatorSynth.h"

#include "host/HostServices.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "model/PartialSet.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundFileWriter.h"
#include "synthesis/OscillatorBlocks.h"
#include "synthesis/PhaseWrap.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kCosTableSize = 2048;
constexpr double kTwoPi = 2.0 * M_PI;
constexpr float kTwoPiSingle = 6.2831855f;
constexpr double kTableScale = kCosTableSize / kTwoPi; // 325.94932345220167
// 10^1.2 - 1: the top of the noise control turns plain partials into noise.
constexpr double kNoiseBoostRange = 14.848933;

struct CosineTable {
  double cos[kCosTableSize];
  double diff[kCosTableSize]; // cos[(i + 1) mod N] - cos[i]
  // The same, interleaved (cos, diff) so that one aligned load fetches both.
  alignas(16) double pairs[2 * kCosTableSize];
  CosineTable() {
    for (int i = 0; i < kCosTableSize; ++i) cos[i] = std::cos(kTwoPi * i / kCosTableSize);
    for (int i = 0; i < kCosTableSize; ++i) diff[i] = cos[(i + 1) % kCosTableSize] - cos[i];
    for (int i = 0; i < kCosTableSize; ++i) pairs[2 * i] = cos[i], pairs[2 * i + 1] = diff[i];
  }
};

// Into [0, 2 pi) as fmod and a turn up when negative; exactly so (see
// PhaseWrap.h), without a division.
inline double WrapPhase(double phase) { return WrapTurn(phase); }

// Uniform values in [-1, 1] for the noise; each rendering has its own.
class NoiseSource {
public:
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) * (2.0 / 9007199254740991.0) - 1.0;
  }

private:
  std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// The state advanced by `count` samples without output (samples before the
// slot's first), exactly as run_oscillator would advance it.
void skip_oscillator(oscil_state& s, NoiseSource& random, long long count) {
  for (long long n = 0; n < count; ++n) {
    if (s.noise > 0.0) s.filter.Filter(random.Next());
    s.amp += s.ampStep;
    s.ampStep += s.ampChange;
    s.phase += s.d1;
    s.d1 += s.d2;
    s.d2 += s.d3;
    while (s.phase < 0.0) s.phase += kTwoPi;
    s.noise += s.noiseStep;
  }
}

// Table lookup with linear interpolation at phase (radians, any sign).
// The conversion is guarded: a phase from a damaged file must not overflow.
inline double table_cosine(const CosineTable& table, double phase) {
  double k = phase * kTableScale;
  if (!(std::abs(k) < 4.0e18)) k = 0.0;
  const std::int64_t j = static_cast<std::int64_t>(k);
  const int i = static_cast<int>(j & (kCosTableSize - 1));
  return table.cos[i] + (k - static_cast<double>(j)) * table.diff[i];
}

// Phases below this (in table steps) fit the packed 32-bit conversion.
constexpr double kPackedPhaseLimit = 2.0e9 / kTableScale;

// The oscillator without noise in blocks of four samples (see
// OscillatorBlocks.h: the differences of a cubic over four steps are
// 4 d1 + 6 d2 + 4 d3, 16 d2 + 48 d3, 64 d3; of a quadratic 4 s + 6 c, 16 c).
// Negative phases need no wrapping: the truncated index extrapolates the
// table by less than a step. Afterwards the state is set from the closed
// form at the samples done. Returns that number (a multiple of 4); the
// caller does the rest.
long long run_plain_blocks(double& phase, double& d1, double& d2, double d3, double& amp, double& ampStep,
                           double ampChange, const CosineTable& table, float* out, long long count) {
  const double t = static_cast<double>(count);
  const double reach = std::abs(phase) + std::abs(d1) * t + std::abs(d2) * t * t / 2 + std::abs(d3) * t * t * t / 6;
  if (!(reach < kPackedPhaseLimit) || count < 4) return 0; // the guarded scalar loop copes
  // Lane values at samples 0..3 and their four-step differences.
  ZTOscillatorLanes lanes;
  {
    double e1 = d1, e2 = d2, ph = phase, am = amp, s = ampStep;
    for (int j = 0; j < 4; ++j) {
      lanes.phase[j] = ph;
      lanes.phaseStep[j] = 4 * e1 + 6 * e2 + 4 * d3;
      lanes.phaseChange[j] = 16 * e2 + 48 * d3;
      lanes.amp[j] = am;
      lanes.ampStep[j] = 4 * s + 6 * ampChange;
      ph += e1, e1 += e2, e2 += d3;
      am += s, s += ampChange;
    }
  }
  lanes.phaseJerk = 64 * d3;
  lanes.ampChange = 16 * ampChange;
  const long long m = count & ~3LL;
  AddOscillatorBlocks(lanes, {table.pairs, kCosTableSize - 1, kTableScale}, out, m);
  // Newton's forward formula at m samples on.
  const double mm = static_cast<double>(m), c2 = mm * (mm - 1) / 2, c3 = c2 * (mm - 2) / 3;
  phase = WrapPhase(phase + mm * d1 + c2 * d2 + c3 * d3);
  d1 = d1 + mm * d2 + c2 * d3;
  d2 = d2 + mm * d3;
  amp = amp + mm * ampStep + c2 * ampChange;
  ampStep = ampStep + mm * ampChange;
  return m;
}

// Adds count samples of one oscillator to out. The state lives in locals
// for the loop (kept in registers; through the struct every step would
// wait for a store to be read back).
void run_oscillator(oscil_state& s, const CosineTable& table, NoiseSource& random, float* out, long long count) {
  double phase = s.phase, d1 = s.d1, d2 = s.d2, d3 = s.d3;
  double amp = s.amp, ampStep = s.ampStep, ampChange = s.ampChange;
  double noise = s.noise;
  const double noiseStep = s.noiseStep;
  const bool noisy = noise > 0.0 || noise + noiseStep * double(count) > 0.0;
  long long n = 0;
  if (!noisy) {
    // Wrapping first keeps the packed conversion in range; the cosine is
    // the same.
    phase = WrapPhase(phase);
    n = run_plain_blocks(phase, d1, d2, d3, amp, ampStep, ampChange, table, out, count);
  }
  for (; n < count; ++n) {
    double v = amp;
    if (noisy && noise > 0.0) {
      const double z = std::min(noise, 1.0);
      const double x = s.filter.Filter(random.Next());
      v = amp * (std::sqrt(1.0 - z) + 6.0 * std::sqrt(2.0 * z) * x);
    }
    out[n] += static_cast<float>(v * table_cosine(table, phase));
    amp += ampStep;
    ampStep += ampChange;
    phase += d1;
    d1 += d2;
    d2 += d3;
    while (phase < 0.0) phase += kTwoPi;
    if (noisy) noise += noiseStep;
  }
  if (!noisy) noise += noiseStep * double(count);
  s.phase = phase, s.d1 = d1, s.d2 = d2, s.d3 = d3;
  s.amp = amp, s.ampStep = ampStep, s.ampChange = ampChange;
  s.noise = noise;
}

// Saturating, so that hostile times cannot overflow.
long long SampleAt(double seconds, const ZTOscillatorControls& c) {
  const double v = seconds * c.timeScale * c.sampleRate + 0.5;
  if (!(v > -9.0e18)) return v != v ? 0 : -9000000000000000000LL;
  if (v >= 9.0e18) return 9000000000000000000LL;
  return static_cast<long long>(v);
}

constexpr double kMaxSlotSamples = 1 << 26;

} // namespace

ZTBiquadCascade DesignSynthNoiseFilter(double sampleRate) {
  // The registered defaults apply when the store has no value.
  double bw = 0.0;
  long order = 0;
  ReadPref("syn_file_noise_bw", &bw);
  ReadPref("syn_file_noise_filter_order", &order);
  bw = std::max(bw, 10.0);
  bw = std::min(bw, 0.75 * sampleRate);
  order = std::clamp(order, 2L, 20L);
  std::vector<double> b, a;
  ChebyshevLowpassCascadeBiquadCoeffs(static_cast<unsigned>(order), bw, sampleRate, 1.0, b, a);
  return ZTBiquadCascade(b, a);
}

bool SetupSegment(const ZT_Par& partial, int index, double t0, const ZTOscillatorControls& c, oscil_state& s,
                  bool isNew) {
  const int last = partial.count - 1;
  if (isNew) {
    while (s.segment + 1 < last && t0 > partial.Elem(s.segment + 1)[0]) ++s.segment;
  }
  const float* F = partial.Elem(s.segment);
  const float* G = partial.Elem(s.segment + 1);
  const long long start = isNew ? SampleAt(F[0], c) : s.segmentEnd;
  const long long end = SampleAt(G[0], c);
  if (isNew) {
    s.current = start;
    if (F[0] < t0)
      wxLogMessage("for partial %d pointA time %f starting time is %f, ending time is %f, time slot starts at %f!",
                   index, F[0], partial.startTime, partial.endTime, t0);
  }
  s.segmentStart = start;
  s.segmentEnd = end;
  const long long T = end - start;
  if (T < 1) return false;

  // One division per segment; the rest multiply by reciprocals.
  const double perSample = kTwoPiSingle * c.pitchRatio / c.sampleRate;
  const double w0 = perSample * F[1];
  const double w1 = perSample * G[1];
  const double dT = T, inv = 1.0 / dT, inv2 = inv * inv;
  const bool hasPhase = partial.GetDataTypeCount() >= 4;
  if (hasPhase && c.withPhase) {
    // Cubic phase from (phi0, w0) to (phi1 + 2 pi M, w1), M the number of
    // whole turns that keeps the frequency closest to linear.
    const double phi0 = WrapPhase(F[3]), phi1 = WrapPhase(G[3]);
    const double M = std::trunc((phi0 + w0 * dT - phi1 + (w1 - w0) * dT / 2.0) * (1.0 / kTwoPi) + 0.5);
    const double delta = phi1 - phi0 - w0 * dT + kTwoPi * M;
    const double alpha = 3.0 * delta * inv2 - (w1 - w0) * inv;
    const double beta = -2.0 * delta * inv2 * inv + (w1 - w0) * inv2;
    s.phase = phi0;
    s.d1 = w0 + alpha + beta;
    s.d2 = 2.0 * alpha + 6.0 * beta;
    s.d3 = 6.0 * beta;
  } else {
    if (isNew) s.phase = hasPhase ? WrapPhase(F[3]) : 0.0;
    s.d1 = w0;
    s.d2 = (w1 - w0) * inv;
    s.d3 = 0.0;
  }

  // Amplitude a(n) = c0 + c1 n + c2 n^2 as value, step and change.
  const double A0 = c.ampGain * F[2], A1 = c.ampGain * G[2];
  const bool first = s.segment == 0 && A0 != 0.0;
  const bool lastSeg = s.segment + 1 == last && A1 != 0.0;
  double c0, c1, c2;
  if (first && lastSeg) { // up to the mean at the middle and back to 0
    const double m = (A0 + A1) / 2.0; // the middle is at h = T/2: 2m/h = 4m/T, m/h^2 = 4m/T^2
    c0 = 0.0, c1 = 4.0 * m * inv, c2 = -4.0 * m * inv2;
  } else if (first) { // fade in to A1
    c0 = 0.0, c1 = 2.0 * A1 * inv, c2 = -A1 * inv2;
  } else if (lastSeg) { // fade out from A0
    c0 = A0, c1 = 0.0, c2 = -A0 * inv2;
  } else {
    c0 = A0, c1 = (A1 - A0) * inv, c2 = 0.0;
  }
  s.amp = c0;
  s.ampStep = c1 + c2;
  s.ampChange = 2.0 * c2;

  if (partial.GetDataTypeCount() > 4) {
    s.noise = c.noiseGain * F[4];
    s.noiseStep = (c.noiseGain * G[4] - s.noise) * inv;
  } else {
    s.noise = c.noiseDefault;
    s.noiseStep = 0.0;
  }
  return true;
}

bool SynthWithPhase(ZT_ParSet* set, const wxString& path, double sampleRate, bool all, bool withPhase,
                    bool linearFrequency, double timeScale, double pitchRatio, double ampGain, double noiseGain) {
  SF_INFO info{};
  if (!SetupMonoSoundInfo(info, sampleRate) || !SetupDefaultSoundFormat(&info)) return false;
  const double R = set && set->slotsPerSecond > 0.0f ? set->slotsPerSecond : 4.0;
  const double slotSamples = sampleRate * std::abs(timeScale) / R + 0.5 + 1;
  if (!(slotSamples <= kMaxSlotSamples)) {
    ShowErrorDialog("The sound is too long to synthesize at this speed.", " ");
    return false;
  }
  ZTSoundFileWriter file;
  if (!file.Open(path, info)) return false;

  StProgressDialog progress("Synthesizing", "Synthesizing file...");
  const CosineTable table;
  const ZTBiquadCascade designed = DesignSynthNoiseFilter(sampleRate);

  ZTOscillatorControls c;
  c.sampleRate = sampleRate;
  c.timeScale = std::abs(timeScale);
  c.pitchRatio = pitchRatio;
  c.ampGain = ampGain;
  c.noiseGain = noiseGain;
  c.withPhase = withPhase;
  c.linearFrequency = linearFrequency;
  if (set && set->count > 0 && noiseGain > 1.0 && set->Partial(0)->GetDataTypeCount() <= 4)
    c.noiseDefault = (noiseGain - 1.0) / kNoiseBoostRange;

  const int S = set ? static_cast<int>(set->timeIndex.size()) : 0;
  auto slotEnd = [&](int i) { return i < 0 ? 0LL : SampleAt((i + 1) / R, c); };
  std::vector<float> slot(static_cast<size_t>(slotSamples));
  const int slotSize = static_cast<int>(slot.size());

  std::unordered_map<int, oscil_state> states(193);
  // A partial whose last segment is done never starts again, even when a
  // later slot still lists it.
  std::vector<char> finished(set ? set->count : 0, 0);
  NoiseSource random;

  for (int i = 0; i < S; ++i) {
    std::fill(slot.begin(), slot.end(), 0.0f);
    const long long base = slotEnd(i - 1), end = slotEnd(i);
    const double t0 = i / R;
    int maxIndex = -1;
    for (int h : set->timeIndex[i]) {
      if (h < 0 || h >= set->count || finished[h]) continue;
      const ZT_Par* p = set->Partial(h);
      if (!p || p->count < 2 || (!all && p->selection.empty()) || p->endTime <= t0) continue;

      auto found = states.find(h);
      if (found == states.end()) {
        found = states.emplace(h, oscil_state{}).first;
        // Only a partial that may draw noise needs the filter (a copy costs
        // three allocations): one with a noise column, or any when the
        // noise control adds noise to partials without one.
        if (p->GetDataTypeCount() > 4 || c.noiseDefault > 0.0) found->second.filter = designed;
        SetupSegment(*p, h, t0, c, found->second, true);
      }
      oscil_state& s = found->second;
      for (;;) {
        if (s.current >= end) break; // the state stays for the next slot
        if (s.current >= s.segmentEnd) {
          if (++s.segment >= p->count - 1) {
            finished[h] = 1;
            states.erase(found);
            break;
          }
          SetupSegment(*p, h, t0, c, s, false);
          continue;
        }
        const long long to = std::min(s.segmentEnd, end);
        // Samples before the slot (a partial that starts before time 0)
        // only advance the oscillator; the slot buffer covers [base, end).
        const long long first = std::min(std::max(s.current, base), to);
        if (first > s.current) skip_oscillator(s, random, first - s.current);
        const long long last = std::min(to, base + slotSize);
        if (last > first) run_oscillator(s, table, random, slot.data() + (first - base), last - first);
        if (to > last) skip_oscillator(s, random, to - last);
        if (to > base) maxIndex = static_cast<int>(std::max<long long>(maxIndex, std::min<long long>(to - 1 - base, slotSize - 1)));
        s.current = to;
      }
    }
    for (int n = 0; n <= maxIndex; ++n) slot[n] = std::clamp(slot[n], -1.0f, 1.0f);
    const long frames = i == S - 1 ? maxIndex + 1 : static_cast<long>(std::min<long long>(end - base, slotSize));
    if (!file.Write(slot.data(), frames)) return false;
    if (!SetReadProgress(i, S, false)) break;
  }
  return true;
}
