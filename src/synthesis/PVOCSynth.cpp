/*
 * Resynthesizes a phase vocoder analysis by inverse FFT and overlap-add, one partial per bin, so n
 * or n + 1 partials give a transform of 2n or 2n - 2 points. Init sizes the buffers for the set
 * and must run before SynthPVOCBuffer. Each call of SynthPVOCBuffer advances frame by frame, a
 * quarter of the transform apart on output, until one hop of finished samples can be handed out.
 * SynthesizeFrame interpolates every bin at the frame's time and locks its phase to the peak whose
 * region holds it. It then adds the windowed inverse transform into the ring of N samples that
 * SynthPVOCBuffer drains, and SynthOverlapPVOC writes those hops to a file.
 */
#include "synthesis/PVOCSynth.h"

#include "dsp/AnalysisWindow.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "model/PartialSet.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundFileWriter.h"
#include "synthesis/SynthModel.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>

namespace {
bool IsPowerOfTwo(long n) { return n > 0 && (n & (n - 1)) == 0; }
constexpr int kMaxPVOCSize = 32768;
constexpr double kTwoPi = 6.2831854820251465; // 2 pi rounded to float
} // namespace

bool ValidPVOCPartials(ZT_ParSet* set) {
  if (!set || set->count < 1) return false;
  const ZT_Par* first = set->Partial(0);
  if (!first || first->GetDataTypeCount() <= 2) return false;
  // The bins of a 2n-point spectrum: n partials, or n + 1 with the Nyquist bin, e.g. 512 or 513
  // partials for 1024 points.
  if (!IsPowerOfTwo(set->count) && !IsPowerOfTwo(set->count - 1L)) return false;
  for (int i = 1; i < set->count; ++i) {
    const ZT_Par* p = set->Partial(i);
    // Exact float comparison: every partial must span exactly the first one's times.
    if (!p || p->startTime != first->startTime || p->endTime != first->endTime) return false;
  }
  return true;
}

int PVOCSynthSize(int n) {
  long N = 0;
  if (IsPowerOfTwo(n)) N = 2L * n;
  else if (IsPowerOfTwo(n - 1L)) N = 2L * n - 2;
  // One partial (1 is a power of two) gives N = 2 and is refused, as is anything above 32768
  // points; 2 or 3 partials give 4.
  return N >= 4 && N <= kMaxPVOCSize ? static_cast<int>(N) : 0;
}

void ShowInvalidPVOCError(bool singlePartial) {
  ShowErrorDialog("This document does not appear to be a valid phase vocoder analysis.",
                  singlePartial ? "For overlap add resynthesis, a phase vocoder analysis needs at least two partials."
                                : "For overlap add resynthesis, the number of partials must be a power of two and all "
                                  "partials must have the same duration.");
}

bool PVOCSynth::Init(ZT_ParSet* newSet, float rate) {
  set = newSet;
  sampleRate = rate > 0.0f ? rate : 44100.0f;
  // With no set only the rate is taken; the buffers keep their sizes.
  if (!set) return true;

  const int N = PVOCSynthSize(set->count);
  if (N == 0) return false;
  if (!fft || fft->Size() != N) {
    fft = std::make_unique<ZTFFT>(N);
    if (!fft->Ready()) {
      wxLogError("FFT setup failed");
      fft.reset();
      return false;
    }
  }
  fftSize = N;
  real.assign(N, 0.0f);
  imag.assign(N, 0.0f);
  window.assign(N, 0.0f);
  ring.assign(N, 0.0f);
  outPhase.resize(N / 2 + 1, 0.0f);

  MakeFFTWindow(window.data(), N - 1, 0.5, 0.5, 0.0, 1.0);
  window[N - 1] = 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < N - 1; ++i) sum += window[i] * window[i];
  windowNorm = static_cast<float>(static_cast<double>(N - 1) / sum);

  hop = N / 4;
  // The first frame is centred on sample 0; it and the next one only fill the ring, and the first
  // block comes with the third.
  outputPosition = -N / 2;
  analysisHop = static_cast<float>(hop);
  // analysisHop is how far input time moves per output hop: a timeScale of 2 halves it, so the
  // sound lasts twice as long.
  if (gSynthControl && gSynthControl->timeScale != 1.0f) {
    const float stretched = hop / gSynthControl->timeScale;
    // A speed the loop could not advance with keeps the plain hop.
    if (std::isfinite(stretched) && stretched > 0.0f) analysisHop = stretched;
  }
  position = 0.0f;
  frameCount = 0;

  const int size = std::min(set->count, N / 2 + 1);
  amp_.assign(size, 0.0f);
  freq_.assign(size, 0.0f);
  phaseIn_.assign(size, 0.0f);
  // row_ must hold every column InterpAllValues fills, at least the three whose indices 1 and 2
  // are read as frequency and amplitude.
  int widest = 3;
  for (int i = 0; i < size; ++i)
    if (const ZT_Par* p = set->Partial(i)) widest = std::max(widest, p->GetDataTypeCount());
  row_.assign(widest, 0.0f);
  return true;
}

void PVOCSynth::SynthesizeFrame(float t) {
  const int N = fftSize;
  const int size = std::min(set->count, N / 2 + 1);
  for (int i = 0; i < size; ++i) {
    const ZT_Par* p = set->Partial(i);
    bool interpolated = false;
    if (p && p->InterpAllValues(t, row_.data(), interpolated)) {
      amp_[i] = row_[2];
      freq_[i] = row_[1];
      phaseIn_[i] = p->GetDataTypeCount() >= 4 ? row_[3] : 0.0f;
    } else {
      amp_[i] = freq_[i] = phaseIn_[i] = 0.0f;
    }
  }
  std::fill(real.begin(), real.end(), 0.0f);
  std::fill(imag.begin(), imag.end(), 0.0f);

  const bool firstFrame = outputPosition == -N / 2;
  const float omega = static_cast<float>(hop * kTwoPi / sampleRate); // radians per hop per Hz
  const float* a = amp_.data();
  // Peaks: strictly rising over two bins before and falling over two after.
  // Each peak's region runs from the trough before it to the trough after.
  int regionStart = 0, prevPeak = -1;
  auto writeRegion = [&](int p, int from, int to) { // bins [from, to)
    // The peak's phase runs on from its previous output phase by one hop at its frequency: 440 Hz
    // with a hop of 256 at 44100 Hz advances about 16.05 radians.
    const double advance = firstFrame ? 0.0 : double(omega * freq_[p]);
    // Kept within one turn: the sum grows without bound otherwise, and a
    // float loses the phase after a few thousand frames.
    const float phiP = static_cast<float>(std::fmod(double(outPhase[p]) + advance, kTwoPi));
    const float peakIn = phaseIn_[p];
    for (int j = from; j < to; ++j) {
      // Each bin keeps its input phase offset from the peak, so the whole region moves together.
      const float phi = (phaseIn_[j] - peakIn) + phiP;
      // DC and Nyquist are not halved; every other bin is, as its mirror in the upper half
      // supplies the other half.
      const float mag = (j > 0 && j < N / 2) ? a[j] * 0.5f : a[j];
      real[j] = static_cast<float>(mag * std::cos(double(phi)));
      imag[j] = static_cast<float>(mag * std::sin(double(phi)));
      outPhase[j] = phi;
    }
  };
  // The first two and last two bins are never peaks; with no peak at all the frame stays silent.
  for (int k = 2; k + 2 < size; ++k) {
    if (!(a[k - 2] < a[k - 1] && a[k - 1] < a[k] && a[k] > a[k + 1] && a[k + 1] > a[k + 2])) continue;
    if (prevPeak >= 0) {
      int trough = prevPeak + 1;
      // The trough is the first lowest bin strictly between the two peaks; the first region starts
      // at bin 0 and the last runs to size.
      for (int j = prevPeak + 2; j < k; ++j)
        if (a[j] < a[trough]) trough = j;
      writeRegion(prevPeak, regionStart, trough);
      regionStart = trough;
    }
    prevPeak = k;
  }
  if (prevPeak >= 0) writeRegion(prevPeak, regionStart, size);

  for (int k = 1; k < N / 2; ++k) {
    real[N - k] = real[k];
    imag[N - k] = -imag[k];
  }
  fft->IDFT(real.data(), imag.data());

  // outputPosition is negative for the first two frames; the double modulo keeps b in [0, N).
  const int b = ((outputPosition % N) + N) % N;
  for (int i = 0; i < N; ++i) {
    // Rotating by N/2 centres the zero-phase sample in the window; each output sample is the sum
    // of four overlapping frames.
    const float y = real[(N / 2 + i) % N] * window[i] * windowNorm * 0.25f;
    ring[(b + i) % N] += y;
  }
}

float* SynthPVOCBuffer(int& count, PVOCSynth* synth) {
  count = 0;
  if (!synth || !synth->set || synth->fftSize < 4 || !synth->fft) return nullptr;
  PVOCSynth& s = *synth;
  const int N = s.fftSize;
  for (;;) {
    const float t = static_cast<float>(double(s.position) / s.sampleRate);
    const float E = s.set->endTime * s.sampleRate;
    if (s.position - N / 2 >= E) return nullptr;

    // This frame's tail lands on the hop just before outputPosition, the block handed out on the
    // previous call; it is cleared only now, so the returned pointer stays readable until the next
    // call.
    const int cleared = (((s.outputPosition - s.hop) % N) + N) % N;
    for (int i = 0; i < s.hop; ++i) s.ring[(cleared + i) % N] = 0.0f;
    // Past the end time no frames are added, but the ring still drains.
    if (t <= s.set->endTime) s.SynthesizeFrame(t);

    float* block = nullptr;
    if (s.outputPosition >= 0) {
      // outputPosition and N are multiples of hop, so the block never wraps round the ring.
      const int b = s.outputPosition % N;
      for (int i = 0; i < s.hop; ++i) s.ring[b + i] = std::clamp(s.ring[b + i], -1.0f, 1.0f);
      const float rest = E - (s.position - N / 2) + 0.5f; // inf for a damaged end time
      // The last block is cut to the rounded count of samples left: with 100.3 left and a hop of
      // 256, count is 100.
      count = rest >= static_cast<float>(s.hop) ? s.hop : static_cast<int>(rest);
      block = s.ring.data() + b;
    }
    if (s.frameCount == 2147483647 || s.outputPosition > 2147483647 - s.hop) return nullptr; // beyond any file
    ++s.frameCount;
    s.outputPosition += s.hop;
    // Computed from the frame count rather than summed, so a fractional analysisHop accumulates no
    // rounding.
    s.position = s.frameCount * s.analysisHop;
    if (block) return block;
  }
}

bool SynthOverlapPVOC(ZT_ParSet* set, const wxString& path, double sampleRate, bool) {
  SF_INFO info{};
  if (!SetupMonoSoundInfo(info, sampleRate) || !SetupDefaultSoundFormat(&info)) return false;
  // Refused before the file is made: a one-partial set has no hop to run on.
  if (!set || PVOCSynthSize(set->count) == 0) {
    ShowInvalidPVOCError(set && set->count == 1);
    return false;
  }
  ZTSoundFileWriter file;
  if (!file.Open(path, info)) return false;

  StProgressDialog progress("Synthesizing", "Synthesizing file...");
  PVOCSynth synth;
  synth.Init(nullptr);
  if (!synth.Init(set, static_cast<float>(info.samplerate))) return false;

  // Progress total: the end time times the file's integer rate, at least 1.
  const float total = std::max(1.0f, static_cast<float>(std::trunc(double(set->endTime) * info.samplerate)));
  long written = 0;
  for (;;) {
    // A cancel ends the loop and still returns true, leaving a shorter file.
    if (!SetReadProgress(written, total, false)) break;
    int count = 0;
    const float* block = SynthPVOCBuffer(count, &synth);
    if (!block) break;
    if (!file.Write(block, count)) return false;
    // Only a final, shortened block differs from hop.
    if (count != synth.hop) wxLogMessage("Warning: SynthOverlapPVOC output length %d", count);
    written += count;
  }
  return true;
}
