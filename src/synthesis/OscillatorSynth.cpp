#include "synthesis/OscillatorSynth.h"

#include "host/HostServices.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "model/PartialSet.h"
#include "synthesis/SoundFileFormats.h"
#include "synthesis/SoundFileWriter.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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
  CosineTable() {
    for (int i = 0; i < kCosTableSize; ++i) cos[i] = std::cos(kTwoPi * i / kCosTableSize);
    for (int i = 0; i < kCosTableSize; ++i) diff[i] = cos[(i + 1) % kCosTableSize] - cos[i];
  }
};

double WrapPhase(double phase) {
  double p = std::fmod(phase, kTwoPi);
  if (p < 0.0) p += kTwoPi;
  return p;
}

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

// The oscillator without noise, two samples per step: the pair's phases
// and amplitudes come from the running values, and the recurrences advance
// by two samples at once (2 d1 + d2, 2 d2 + d3, 2 d3 and alike), which
// halves the chains of dependent additions. Returns the samples done (an
// even number); the caller finishes the rest one by one.
long long run_plain_pairs(double& phase, double& d1, double& d2, double d3, double& amp, double& ampStep,
                          double ampChange, const CosineTable& table, float* out, long long count) {
  long long n = 0;
#if defined(__SSE2__)
  const double t = static_cast<double>(count);
  const double reach = std::abs(phase) + std::abs(d1) * t + std::abs(d2) * t * t / 2 + std::abs(d3) * t * t * t / 6;
  if (!(reach < kPackedPhaseLimit)) return 0; // the guarded scalar loop copes
  const __m128d scale = _mm_set1_pd(kTableScale);
  const __m128i mask = _mm_set1_epi32(kCosTableSize - 1);
  const double d3x2 = 2.0 * d3, changex2 = 2.0 * ampChange;
  for (; n + 2 <= count; n += 2) {
    const __m128d ph = _mm_set_pd(phase + d1, phase);
    const __m128d am = _mm_set_pd(amp + ampStep, amp);
    const __m128d k = _mm_mul_pd(ph, scale);
    const __m128i j = _mm_cvttpd_epi32(k);
    const __m128d frac = _mm_sub_pd(k, _mm_cvtepi32_pd(j));
    const __m128i idx = _mm_and_si128(j, mask);
    const int i0 = _mm_cvtsi128_si32(idx), i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 1));
    const __m128d c = _mm_set_pd(table.cos[i1], table.cos[i0]);
    const __m128d d = _mm_set_pd(table.diff[i1], table.diff[i0]);
    const __m128 v = _mm_cvtpd_ps(_mm_mul_pd(am, _mm_add_pd(c, _mm_mul_pd(frac, d))));
    const __m128 o = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(out + n)));
    _mm_store_sd(reinterpret_cast<double*>(out + n), _mm_castps_pd(_mm_add_ps(o, v)));
    phase += 2.0 * d1 + d2;
    d1 += 2.0 * d2 + d3;
    d2 += d3x2;
    amp += 2.0 * ampStep + ampChange;
    ampStep += changex2;
    while (phase < 0.0) phase += kTwoPi;
  }
#else
  (void)phase, (void)d1, (void)d2, (void)d3, (void)amp, (void)ampStep, (void)ampChange, (void)table, (void)out;
  (void)count;
#endif
  return n;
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
    n = run_plain_pairs(phase, d1, d2, d3, amp, ampStep, ampChange, table, out, count);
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
  double bw = 250.0;
  long order = 4;
  if (!ReadPref("syn_file_noise_bw", &bw)) bw = 250.0;
  if (!ReadPref("syn_file_noise_filter_order", &order)) order = 4;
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

  const double w0 = kTwoPiSingle * c.pitchRatio * F[1] / c.sampleRate;
  const double w1 = kTwoPiSingle * c.pitchRatio * G[1] / c.sampleRate;
  const double dT = T;
  const bool hasPhase = partial.GetDataTypeCount() >= 4;
  if (hasPhase && c.withPhase) {
    // Cubic phase from (phi0, w0) to (phi1 + 2 pi M, w1), M the number of
    // whole turns that keeps the frequency closest to linear.
    const double phi0 = WrapPhase(F[3]), phi1 = WrapPhase(G[3]);
    const double M = std::trunc((phi0 + w0 * dT - phi1 + (w1 - w0) * dT / 2.0) / kTwoPi + 0.5);
    const double delta = phi1 - phi0 - w0 * dT + kTwoPi * M;
    const double alpha = 3.0 * delta / (dT * dT) - (w1 - w0) / dT;
    const double beta = -2.0 * delta / (dT * dT * dT) + (w1 - w0) / (dT * dT);
    s.phase = phi0;
    s.d1 = w0 + alpha + beta;
    s.d2 = 2.0 * alpha + 6.0 * beta;
    s.d3 = 6.0 * beta;
  } else {
    if (isNew) s.phase = hasPhase ? WrapPhase(F[3]) : 0.0;
    s.d1 = w0;
    s.d2 = (w1 - w0) / dT;
    s.d3 = 0.0;
  }

  // Amplitude a(n) = c0 + c1 n + c2 n^2 as value, step and change.
  const double A0 = c.ampGain * F[2], A1 = c.ampGain * G[2];
  const bool first = s.segment == 0 && A0 != 0.0;
  const bool lastSeg = s.segment + 1 == last && A1 != 0.0;
  double c0, c1, c2;
  if (first && lastSeg) { // up to the mean at the middle and back to 0
    const double m = (A0 + A1) / 2.0, h = dT / 2.0;
    c0 = 0.0, c1 = 2.0 * m / h, c2 = -m / (h * h);
  } else if (first) { // fade in to A1
    c0 = 0.0, c1 = 2.0 * A1 / dT, c2 = -A1 / (dT * dT);
  } else if (lastSeg) { // fade out from A0
    c0 = A0, c1 = 0.0, c2 = -A0 / (dT * dT);
  } else {
    c0 = A0, c1 = (A1 - A0) / dT, c2 = 0.0;
  }
  s.amp = c0;
  s.ampStep = c1 + c2;
  s.ampChange = 2.0 * c2;

  if (partial.GetDataTypeCount() > 4) {
    s.noise = c.noiseGain * F[4];
    s.noiseStep = (c.noiseGain * G[4] - s.noise) / dT;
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
        found->second.filter = designed;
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
