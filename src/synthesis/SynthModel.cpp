#include "synthesis/SynthModel.h"

#include "model/PartialSet.h"
#include "synthesis/HintedInterpolation.h"
#include "synthesis/NoiseTables.h"
#include "synthesis/PhaseWrap.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

SynthModel* gSynthControl = nullptr;

namespace {
constexpr float kTwoPi = 6.2831855f;
// Phase update weights: the previous frequency counts for (N/2 + H/2)/N of
// the hop, the new one for (N/2 - H/2)/N, so a steady partial of K bins
// gains 2 pi K H/N per frame, the phase a sinusoid gains in one hop.
constexpr float kLastPhaseOverlap = 0.6875f;
constexpr float kNewPhaseStep = 1.9634955f;
// 10^1.2 - 1: a noise gain at its top (+24 dB) turns plain sinusoids into
// full noise bands.
constexpr float kNoiseBoostRange = 14.848933f;
// Rows narrower than this still get room for phase and noise.
constexpr int kMinInterpRow = 8;

// t * rate as an unsigned 32-bit slot number, saturating.
std::uint32_t SlotAt(double t, double rate) {
  const double s = t * rate;
  if (!(s > 0.0)) return 0;
  if (s >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(s);
}

// Sample counts of hostile material (times near the float range) must not
// overflow an int.
int SaturatedInt(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : -2147483647 - 1;
  if (v >= 2147483647.0) return 2147483647;
  return static_cast<int>(v);
}

// The remaining play in frames for `samples` samples of output.
int HopsFor(double samples, int windowLength) {
  return SaturatedInt(static_cast<float>(samples) / static_cast<float>(windowLength / 2) + 0.5f - 1.0f);
}
} // namespace

SynthModel* SynthModel::SetupSynthModel() {
  if (!gSynthControl) {
    gSynthControl = new SynthModel;
    gSynthControl->Init(nullptr);
  }
  return gSynthControl;
}

bool SynthBusy() { return gSynthControl && gSynthControl->playing; }

SynthModel::SynthModel() = default;

void SynthModel::SetStatus(const char* text) {
  std::strncpy(statusText, text, sizeof statusText - 1);
  statusText[sizeof statusText - 1] = '\0';
}

bool SynthModel::Init(ZT_ParSet* set) {
  playing = false;
  initialized = false;
  repositionPending = false;

  if (!fft) {
    fftSize = 512;
    oversampling = 32;
    lobeWidth = 9;
    windowLength = 384;
    windowOffset = 64;
    hopSize = 192;
    sampleRate = 44100.0;
    binsPerHz = fftSize / sampleRate;
    fft = std::make_unique<ZTFFT>(fftSize);
    if (!fft->Ready()) {
      wxLogError("FFT setup failed");
      fft.reset();
      return false;
    }
  }

  playSet = set;
  float maxEnd = 0.0f;
  int widest = kMinInterpRow;
  if (set) {
    for (int i = 0; i < set->count; ++i) {
      const ZT_Par* p = set->Partial(i);
      if (!p) continue;
      maxEnd = std::max(maxEnd, p->endTime);
      widest = std::max(widest, p->GetDataTypeCount());
    }
    endTime = set->endTime;
  } else {
    endTime = maxEnd;
  }

  const float start = startTime > 0.0f ? float(startTime) : 0.0f;
  playAll = !selectionOnly;
  const float ts = useControls ? float(timeScale) : 1.0f;
  currentTime = start;
  totalSamples = SaturatedInt((double(maxEnd) - start) * sampleRate * ts);
  hopsRemaining = std::max(0, HopsFor(totalSamples, windowLength));
  // The first frame lies one hop of output after the start, since each
  // buffer ends at the centre of the frame just synthesized; at another
  // speed that hop covers more or less of the material.
  positionSamples = SaturatedInt(start * sampleRate + 0.5);
  positionFraction = 0.0;
  AdvancePosition(ts);
  partialLimit = maxPartials;

  if (!arraysReady) {
    phases.assign(tableCapacity, 0.0f);
    bins.assign(tableCapacity, 0.0f);
    amps.assign(tableCapacity, 0.0f);
    noises.assign(tableCapacity, 0.0f);
    if (!make_oversampled_window(fftSize, oversampling, lobeWidth, lobeReal, lobeImag)) return false;
    make_lobe_phases(lobeReal.data(), lobeImag.data(), oversampling, lobeWidth, lobePhases);
    triWindow.assign(fftSize, 0.0f);
    inverseWindow.assign(fftSize, 0.0f);
    frameA.assign(fftSize, 0.0f);
    frameB.assign(fftSize, 0.0f);
    imagScratch.assign(fftSize, 0.0f);
    fill_tri_window(triWindow.data(), fftSize, 3, 4);
    fill_inverse_window(inverseWindow.data(), fftSize, triWindow.data());
    SynthNoiseTables(); // built here, never first on the audio thread
    arraysReady = true;
  }
  if (static_cast<int>(interpRow.size()) < widest) interpRow.assign(widest, 0.0f);

  frameToggle = true;
  std::fill(frameB.begin(), frameB.end(), 0.0f);
  stateTable->Clear();
  stateTable->failedInsertions = 0;
  maxSkipped = maxComputed = 0;
  SetStatus("OK");
  initialized = true;
  return true;
}

int SynthModel::EndStream(const char* reason, float* output) {
  SetStatus(reason);
  playing = false;
  if (output) {
    // The falling half of the last frame's window, which the next buffer
    // would have added to the rising half of a new frame.
    const float* last = (frameToggle ? frameB.data() : frameA.data()) + fftSize / 2;
    for (int i = 0; i < hopSize; ++i) {
      const float s = std::clamp(last[i], -1.0f, 1.0f);
      output[2 * i] = s;
      output[2 * i + 1] = s;
    }
  }
  return 1;
}

int SynthModel::SynthesizeBuffer(const void*, void* output, unsigned long frameCount, double) {
  float* out = static_cast<float*>(output);
  // What the device plays when nothing can be rendered.
  auto silence = [&] {
    if (out) std::fill(out, out + 2 * frameCount, 0.0f);
  };
  try {
    if (frameCount != static_cast<unsigned long>(hopSize)) {
      std::snprintf(statusText, sizeof statusText, "Hop size inavlid: framesPerBuffer = %lu, hopSize = %d",
                    frameCount, hopSize);
      playing = false;
      silence();
      return 1;
    }
    if (!initialized || !fft) {
      silence();
      return EndStream("synth model not initialized", nullptr);
    }
    return RenderBuffer(out);
  } catch (...) {
    silence();
    return EndStream("exception during processing", nullptr);
  }
}

void SynthModel::AdvancePosition(float ts) {
  const double step = ts == 1.0f ? double(hopSize) : hopSize / double(ts);
  const double next = double(positionSamples) + positionFraction + step;
  const double whole = std::floor(next);
  positionSamples = SaturatedInt(whole);
  positionFraction = double(positionSamples) == whole ? next - whole : 0.0;
}

int SynthModel::RenderBuffer(float* output) {
  const float scrub = scrubTime;
  const bool scrubbing = scrub >= 0.0f;
  if (hopsRemaining <= 0 && !scrubbing) return EndStream("num_frames is zero, stream done", output);

  float* cur = frameToggle ? frameA.data() : frameB.data();
  const float* prev = frameToggle ? frameB.data() : frameA.data();

  const bool controls = useControls;
  const float ts = controls ? float(timeScale) : 1.0f;
  const float binScale = controls ? static_cast<float>(binsPerHz) * pitchRatio : static_cast<float>(binsPerHz);
  const float amp = controls ? float(ampGain) : 1.0f;
  const float nz = controls ? float(noiseGain) : 1.0f;

  int computed = 0;
  ZT_ParSet* set = playSet;
  if (!set) return EndStream("num_partials is zero or less", output);
  if (set->TryAcquire()) {
    if (set->count <= 0) {
      set->Release();
      return EndStream("num_partials is zero or less", output);
    }
    const double t = scrubbing ? double(scrub) : (positionSamples + positionFraction) / sampleRate;
    if (scrubbing || repositionPending) {
      hopsRemaining = HopsFor(std::trunc(sampleRate * (double(endTime) - t) * ts), windowLength);
      if (scrubbing) {
        positionSamples = SaturatedInt(t * sampleRate);
        positionFraction = 0.0;
      }
      repositionPending = false;
    }
    currentTime = static_cast<float>(t);
    if (SlotAt(t, set->slotsPerSecond) >= set->timeIndex.size()) {
      set->Release();
      return EndStream("time slot out of time set range!", output);
    }
    computed = GatherPartials(t, binScale, amp, nz);
    set->Release();
  }

  synthesize_sinusoids_with_noise(bins.data(), phases.data(), amps.data(), computed, fftSize, oversampling,
                                  lobeWidth, cur, imagScratch.data(), lobeReal.data(), lobeImag.data(),
                                  inverseWindow.data(), fft.get(), noises.data(), random, &lobePhases);

  if (!scrubbing) {
    AdvancePosition(ts);
    --hopsRemaining;
  }
  frameToggle = !frameToggle;
  const float* prevTail = prev + fftSize / 2;
  const float* curHead = cur + windowOffset;
  for (int i = 0; i < hopSize; ++i) {
    const float s = std::clamp(prevTail[i] + curHead[i], -1.0f, 1.0f);
    output[2 * i] = s;
    output[2 * i + 1] = s;
  }
  return 0;
}

// With the set held: carries the states of the partials still sounding at
// t into a fresh table and fills the per-frame arrays. Returns the number
// of partials to render.
int SynthModel::GatherPartials(double t, float binScale, float amp, float nz) {
  ZT_ParSet& set = *playSet;
  spareTable->Clear();
  spareTable->failedInsertions = 0;
  // The partials' objects and breakpoint rows lie all over the heap: fetch
  // them ahead (a few slots ahead for the objects; each carried partial's
  // current row as it is carried, ready for the gathering below).
  const auto& slots = stateTable->slots;
  const auto& occupied = stateTable->occupied;
  constexpr size_t kAhead = 8;
  for (size_t j = 0; j < occupied.size(); ++j) {
    if (j + kAhead < occupied.size()) {
      const int next = slots[occupied[j + kAhead]].key;
      if (next >= 0 && next < set.count) __builtin_prefetch(set.Partial(next));
    }
    const auto& e = slots[occupied[j]];
    if (e.key < 0 || e.key >= set.count) continue;
    const ZT_Par* p = set.Partial(e.key);
    if (p && p->startTime <= t && t <= p->endTime) {
      spareTable->Insert(e.key, e.value);
      if (e.value.row > 0 && e.value.row + 1 < p->count) {
        __builtin_prefetch(p->Elem(e.value.row - 1));
        __builtin_prefetch(p->Elem(e.value.row + 1));
      }
    }
  }
  spareTable->failedInsertions += stateTable->failedInsertions;
  std::swap(stateTable, spareTable);

  const bool selOnly = !playAll && set.hasSelection;
  const bool boost = nz > 1.0f;
  const float boostLevel = (nz - 1.0f) / kNoiseBoostRange;
  const float ft = static_cast<float>(t);
  const int rowCapacity = static_cast<int>(interpRow.size());
  float* row = interpRow.data();
  std::fill(interpRow.begin(), interpRow.end(), 0.0f);

  int c = 0, skipped = 0;
  for (int h : set.timeIndex[SlotAt(t, set.slotsPerSecond)]) {
    if (h < 0 || h >= set.count) continue;
    const ZT_Par* p = set.Partial(h);
    if (!p || !(p->startTime <= t && t <= p->endTime)) continue;
    if (selOnly && p->selection.empty()) continue;
    if (c >= partialLimit) {
      ++skipped;
      continue;
    }
    const int width = p->GetDataTypeCount();
    if (width > rowCapacity) continue; // wider than any partial at Init: cannot be read here
    // Phase and noise come only from this partial's row (an exact hit).
    row[3] = 0.0f;
    row[4] = 0.0f;
    freqPhaseInfo* state = stateTable->Find(h);
    int hint = state ? state->row : 0;
    if (!FastInterpWithHint(*p, ft, row, selOnly, hint)) continue;
    if (!state) state = stateTable->Insert(h, freqPhaseInfo{0.0f, row[3], hint});
    if (!state) continue; // table full: counted
    state->row = hint;
    const float K = binScale * row[1];
    float phi = FmodTwoPi(kLastPhaseOverlap * kTwoPi * state->frequency - kNewPhaseStep * K + state->phase);
    if (phi < 0.0f) phi += kTwoPi;
    state->frequency = K;
    state->phase = phi;

    phases[c] = phi;
    bins[c] = K;
    amps[c] = amp * row[2];
    float v = width > 4 ? row[4] : 0.0f;
    if (v == 0.0f && boost) v = boostLevel;
    else v *= nz;
    noises[c] = std::clamp(v, 0.0f, 1.0f);
    ++c;
  }
  maxComputed = std::max(maxComputed, c);
  maxSkipped = std::max(maxSkipped, skipped);
  return c;
}
