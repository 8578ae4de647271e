#include "analysis/SinusoidalAnalysis.h"

#include "analysis/AnalysisParams.h"
#include "analysis/PartialTracker.h"
#include "analysis/SpectralPeaks.h"
#include "analysis/SpectrumPower.h"
#include "analysis/WindowReader.h"
#include "dsp/AnalysisWindow.h"
#include "dsp/FFT.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "model/PartialSet.h"

#include <wx/log.h>

#include <sched.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

ZTTrackerSettings ReadTrackerSettings(const ZTPropertyMap& params, float resolutionHz, unsigned hopSize,
                                      unsigned sampleRate) {
  double lowDb = -26.0, highDb = 6.0, base = 0.0075, highFreq = 20000.0;
  float drift = 0.75f;
  ReadPref("an_emphasis_curve_lowdb", &lowDb);
  ReadPref("an_emphasis_curve_highdb", &highDb);
  ReadPref("an_emphasis_curve_base", &base);
  ReadPref("an_emphasis_curve_highfreq", &highFreq);
  ReadPref("an_frequency_drift_limit", &drift);

  ZTTrackerSettings s;
  s.sampleRate = sampleRate;
  s.hopSize = hopSize;
  s.driftLimitHz = resolutionHz * drift;
  s.amplitudeMinimumDb = kDefaultAmplitudeMinimumDb;
  s.peakThreshDb = kDefaultAmplitudePeakThreshDb;
  GetPropertyValue(params, zt_analysis_keys::kAmplitudeMinimum, s.amplitudeMinimumDb);
  GetPropertyValue(params, zt_analysis_keys::kAmplitudePeakThresh, s.peakThreshDb);
  GetPropertyValue(params, zt_analysis_keys::kTimeReassignment, s.timeReassignment);
  // E(f) = scale * base^(f/highFreq) + (lowDb - scale): lowDb at 0 Hz,
  // highDb at highFreq.
  const double scale = (highDb - lowDb) / (base - 1.0);
  s.emphasisScale = scale;
  s.emphasisBase = base;
  s.emphasisHighFreq = highFreq;
  s.emphasisOffset = lowDb - scale;
  return s;
}

// Index of sample 0 of the window in the FFT arrays, so that the window's
// centre lands at index 0 (zero phase).
unsigned ZeroPhaseOffset(unsigned windowSize, unsigned fftSize) {
  long r = (1L - static_cast<long>(windowSize)) / 2;
  r %= static_cast<long>(fftSize);
  if (r < 0) r += fftSize;
  return static_cast<unsigned>(r);
}

} // namespace

namespace {

// Everything a frame needs before tracking: its windowed input, the
// transforms, the power and the peaks. Several of them let later frames'
// transforms run on a second core while this frame is tracked; each has its
// own transform objects (plans made by the caller's thread), and every value
// is computed exactly as on one core.
class StSpectrumStage {
public:
  StSpectrumStage(unsigned fftSize, bool reassign)
      : fft(static_cast<int>(fftSize)), timeFFT(reassign ? static_cast<int>(fftSize) : 0) {}
  bool Ready(bool reassign) const { return fft.Ready() && (!reassign || timeFFT.Ready()); }

  ZTFFT fft, timeFFT;
  std::vector<float> input, roughPower, blockMax;
  std::vector<MagPeak> peaks;
  ZTPeakTerms terms;
  float frameMaxDb = 0.0f;
  double frameTime = 0.0;
};

// The per-frame work that does not depend on tracking, shared by both
// stages.
class StSpectrumMaker {
public:
  StSpectrumMaker(unsigned fftSize, unsigned windowSize, unsigned sampleRate, unsigned hopSize,
                  double amplitudeMinimumDb, bool reassign, const ZTPartialTracker& tracker)
      : tracker_(tracker), n_(fftSize), windowSize_(windowSize), reassign_(reassign),
        minimumDb_(amplitudeMinimumDb), window_(windowSize) {
    MakeFFTWindow(window_.data(), windowSize, 0.42, 0.5, 0.08, 1.0);
    if (reassign) {
      timeWindow_.resize(windowSize);
      float t = -static_cast<float>(windowSize - 1) / 2.0f;
      for (unsigned i = 0; i < windowSize; ++i, t += 1.0f) timeWindow_[i] = t * window_[i];
    }
    double windowSum = 0.0;
    for (float w : window_) windowSum += w;
    // Spectrum value times gain = amplitude of a real sinusoid.
    gain_ = 2.0 / windowSum;
    offset_ = ZeroPhaseOffset(windowSize, fftSize);
    // Window sample i goes to (offset + i) mod fftSize: two straight runs.
    firstRun_ = std::min(windowSize, fftSize - offset_);
    frame_.fftSize = fftSize;
    frame_.gain = gain_;
    frame_.sampleRate = sampleRate;
    frame_.hopSize = hopSize;
  }

  void Prepare(StSpectrumStage& stage) const {
    // The transforms leave their input arrays alone, and every frame fills
    // the same positions of them: everything else is zero once and for all.
    std::memset(stage.fft.WorkReal(), 0, sizeof(float) * n_);
    std::memset(stage.fft.WorkImag(), 0, sizeof(float) * n_);
    if (reassign_) {
      std::memset(stage.timeFFT.WorkReal(), 0, sizeof(float) * n_);
      std::memset(stage.timeFFT.WorkImag(), 0, sizeof(float) * n_);
    }
    stage.input.resize(windowSize_);
    stage.roughPower.resize(n_ / 2);
    stage.blockMax.resize(n_ / 2 / kPowerBlockBins + 1);
    stage.peaks.reserve(512);
  }

  // Transforms, power, peaks and the tracker's peak terms of the window in
  // stage.input.
  void Make(StSpectrumStage& stage) const {
    const float* const input = stage.input.data();
    float* const re = stage.fft.WorkReal();
    for (unsigned i = 0; i < firstRun_; ++i) re[offset_ + i] = input[i] * window_[i];
    for (unsigned i = firstRun_; i < windowSize_; ++i) re[i - firstRun_] = input[i] * window_[i];
    stage.fft.DFTWork();

    if (reassign_) {
      float* const timeRe = stage.timeFFT.WorkReal();
      float* const timeIm = stage.timeFFT.WorkImag();
      for (unsigned i = 0; i < firstRun_; ++i) {
        timeRe[offset_ + i] = input[i] * timeWindow_[i];
        timeIm[offset_ + i] = input[i];
      }
      for (unsigned i = firstRun_; i < windowSize_; ++i) {
        timeRe[i - firstRun_] = input[i] * timeWindow_[i];
        timeIm[i - firstRun_] = input[i];
      }
      stage.timeFFT.DFTWork();
    }

    const double maxPower =
        SpectrumPower(stage.fft.Spectrum(), n_ / 2, stage.roughPower.data(), stage.blockMax.data());
    stage.frameMaxDb = static_cast<float>(10.0 * std::log10(gain_ * gain_ * maxPower));

    ZTFrameSpectrum frame = frame_;
    frame.bins = stage.fft.Spectrum();
    frame.timeBins = reassign_ ? stage.timeFFT.Spectrum() : nullptr;
    frame.roughPower = stage.roughPower.data();
    frame.blockMax = stage.blockMax.data();
    frame.frameTime = static_cast<float>(stage.frameTime);
    stage.peaks.clear();
    pick_spectral_peaks(frame, minimumDb_, stage.peaks);
    tracker_.PeakTerms(stage.peaks, stage.frameMaxDb, stage.terms);
  }

private:
  const ZTPartialTracker& tracker_;
  size_t n_;
  unsigned windowSize_;
  bool reassign_;
  double minimumDb_;
  std::vector<float> window_, timeWindow_;
  double gain_ = 1.0;
  unsigned offset_ = 0, firstRun_ = 0;
  ZTFrameSpectrum frame_{};
};

// Frames in flight between the reading and tracking thread and the
// spectrum thread.
constexpr unsigned kStages = 8;

// Whether this process may run on more than one processor.
bool SeveralProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
  return CPU_COUNT(&set) > 1;
}

// Makes the spectra of submitted frames on its own thread, in order, frame
// k in stage k % kStages. The caller fills a stage's input, submits it, and
// asks for it (Take) before reading its peaks; a stage is refilled only
// after its frame was tracked. Several frames in flight let either thread
// run ahead while the other waits for a processor. A thread that has caught
// up sleeps until half the stages wait for it, so that it is woken once per
// few frames rather than for each. A caller that needs a frame not made yet
// makes the frames this thread has not started itself (the needed one
// first, when it is among them) instead of waiting: the caller's tracking
// and the frames' spectra then share the two processors whichever of them
// takes longer.
class StSpectrumThread {
public:
  StSpectrumThread(const StSpectrumMaker& maker, StSpectrumStage* const* stages)
      : maker_(maker), stages_(stages) {
    thread_ = std::thread([this] { Run(); });
  }
  ~StSpectrumThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Submit() {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++submitted_;
      wake = sleeping_ && submitted_ - started_ >= kWakeBatch;
    }
    if (wake) wake_.notify_one();
  }
  // Returns once frame k (submitted) is made, making it here when this
  // thread has not started it. While this thread makes frame k, the caller
  // makes the next frames that it has not started rather than wait.
  void Take(unsigned long k) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (made_[k % kStages] != k + 1) {
      if (started_ == submitted_) {
        needed_ = k + 1;
        done_.wait(lock, [&] { return made_[k % kStages] == k + 1; });
        needed_ = 0;
        return;
      }
      const unsigned long next = started_++;
      lock.unlock();
      maker_.Make(*stages_[next % kStages]);
      lock.lock();
      made_[next % kStages] = next + 1;
    }
  }

private:
  static constexpr unsigned long kWakeBatch = kStages / 2;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (submitted_ == started_) {
        sleeping_ = true;
        wake_.wait(lock, [&] { return stop_ || submitted_ - started_ >= kWakeBatch; });
        sleeping_ = false;
      }
      if (stop_) return;
      if (submitted_ == started_) continue;
      const unsigned long next = started_++;
      lock.unlock();
      maker_.Make(*stages_[next % kStages]);
      lock.lock();
      made_[next % kStages] = next + 1;
      if (needed_ == next + 1) done_.notify_all();
    }
  }

  const StSpectrumMaker& maker_;
  StSpectrumStage* const* stages_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // Frames submitted, and started (by either thread); per stage, the
  // number + 1 of the last frame made in it.
  unsigned long submitted_ = 0, started_ = 0, needed_ = 0;
  unsigned long made_[kStages] = {};
  bool sleeping_ = false, stop_ = false;
  std::thread thread_;
};

// Frames below this many are not worth a thread.
constexpr unsigned kThreadedFrames = 64;

} // namespace

bool AnalyzeAndTrack(unsigned fftSize, unsigned windowSize, float resolutionHz, unsigned hopSize,
                     unsigned sampleRate, unsigned frameCount, SNDFILE* file, unsigned channelCount,
                     unsigned channel, unsigned firstFrame, unsigned endFrame, const ZTPropertyMap& params,
                     ZT_ParSet& set, ZTFramePeaksHook* hook) {
  if (channelCount == 0) {
    wxLogError("FFT setup failed");
    return false;
  }
  if (channelCount == 1) channel = 0;
  if (channel > channelCount) {
    // Beyond the mix choice there is nothing to read.
    wxLogError("AnalyzeAndTrack: the file has no channel %u", channel + 1);
    return false;
  }
  ZTWindowReader reader(file, windowSize, static_cast<int>(channel), static_cast<int>(channelCount),
                        static_cast<int>(firstFrame), static_cast<int>(endFrame));
  return AnalyzeAndTrack(fftSize, windowSize, resolutionHz, hopSize, sampleRate, frameCount, reader, firstFrame,
                         params, set, hook);
}

bool AnalyzeAndTrack(unsigned fftSize, unsigned windowSize, float resolutionHz, unsigned hopSize,
                     unsigned sampleRate, unsigned frameCount, ZTWindowSource& reader, unsigned firstFrame,
                     const ZTPropertyMap& params, ZT_ParSet& set, ZTFramePeaksHook* hook) {
  const ZTTrackerSettings settings = ReadTrackerSettings(params, resolutionHz, hopSize, sampleRate);
  const bool reassign = settings.timeReassignment;

  const bool threaded = frameCount >= kThreadedFrames && SeveralProcessors();
  std::vector<std::unique_ptr<StSpectrumStage>> stageStore;
  StSpectrumStage* stages[kStages];
  bool ready = true;
  for (unsigned i = 0; i < kStages; ++i) {
    if (i == 0 || threaded) {
      stageStore.push_back(std::make_unique<StSpectrumStage>(fftSize, reassign));
      ready = ready && stageStore.back()->Ready(reassign);
    }
    stages[i] = stageStore.back().get();
  }
  if (!ready || windowSize > fftSize || windowSize == 0) {
    wxLogError("FFT setup failed");
    return false;
  }

  ZTPartialTracker tracker(settings, set);
  const StSpectrumMaker maker(fftSize, windowSize, sampleRate, hopSize, settings.amplitudeMinimumDb, reassign,
                              tracker);
  for (auto& stage : stageStore) maker.Prepare(*stage);

  // Reads frame k's window into its stage (on this thread, where reading
  // failures are reported).
  const auto read = [&](unsigned k) {
    const long long centre = static_cast<long long>(firstFrame) + static_cast<long long>(k) * hopSize;
    if (centre > std::numeric_limits<int>::max()) return false;
    if (!reader.Read(static_cast<int>(centre))) return false;
    StSpectrumStage& stage = *stages[k % kStages];
    std::memcpy(stage.input.data(), reader.Window(), sizeof(float) * windowSize);
    stage.frameTime = static_cast<double>(centre - firstFrame) / sampleRate;
    return true;
  };

  // Tracks frame k; a hook's changes to the peaks void their terms.
  const auto track = [&](unsigned k, StSpectrumStage& stage) {
    if (!hook) {
      tracker.ProcessFrame(static_cast<int>(k), stage.peaks, stage.frameMaxDb, stage.terms);
      return;
    }
    hook->TakePeaks(static_cast<int>(k), stage.frameTime, stage.peaks);
    tracker.ProcessFrame(static_cast<int>(k), stage.peaks, stage.frameMaxDb);
  };

  std::unique_ptr<StSpectrumThread> worker;
  if (threaded) {
    try {
      worker = std::make_unique<StSpectrumThread>(maker, stages);
    } catch (const std::system_error&) {
      worker.reset(); // no thread to be had: one core does it all
    }
  }

  if (!worker) {
    for (unsigned k = 0; k < frameCount; ++k) {
      if (!SetReadProgress(k, frameCount, false)) return false;
      if (!read(k)) return false;
      StSpectrumStage& stage = *stages[k % kStages];
      maker.Make(stage);
      track(k, stage);
    }
    tracker.UpdateLiveStatistics();
    return true;
  }

  // Frames up to k + kStages - 1 are read and handed over before frame k is
  // tracked. After a failed read the frames before it are still tracked,
  // as on one core.
  unsigned readCount = 0;
  bool readFailed = false;
  for (unsigned k = 0; k < frameCount; ++k) {
    if (!SetReadProgress(k, frameCount, false)) return false;
    const unsigned ahead = std::min(frameCount, k + kStages);
    for (; !readFailed && readCount < ahead; ++readCount) {
      if (!read(readCount)) {
        readFailed = true;
        break;
      }
      worker->Submit();
    }
    if (k >= readCount) return false;
    worker->Take(k);
    track(k, *stages[k % kStages]);
  }
  tracker.UpdateLiveStatistics();
  return true;
}
