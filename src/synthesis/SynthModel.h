#pragma once
// SynthModel: the realtime oscillator bank. Plays one partial set (not
// owned) by rendering, once per 192-sample hop, one 512-point inverse-FFT
// frame of every partial sounding at the playback time, and overlap-adding
// the frames under triangular windows. Phases run on from frame to frame
// through a per-partial state table. The same model renders sound files
// offline (SynthToFile).
//
// Geometry (fixed): 44100 Hz, frame N = 512, window L = 384 at samples
// 64..447, hop H = 192 samples, 32-fold oversampled lobe table, 9 lobe
// bins, up to 2048 partials per frame (512 while playing live).
//
// Threads: the main thread (the window's or zolta-cli's) calls Init,
// SetupSynthModel and SynthToFile, and writes the control fields at any
// time; the audio thread calls SynthesizeBuffer, which never allocates,
// waits, logs or throws (it only tries the set's lock and records why it
// stopped in statusText). The main thread re-initialises the model only
// while no stream is running.

#include "dsp/FFT.h"
#include "synthesis/FrameSynth.h"
#include "synthesis/IndexHashTable.h"

#include <wx/string.h>

#include <atomic>
#include <memory>
#include <vector>

class ZT_ParSet;

class SynthModel {
public:
  // One partial's oscillator between frames.
  struct freqPhaseInfo {
    float frequency = 0.0f; // bins of the 512-point frame
    float phase = 0.0f;     // radians, referred to sample N of the last frame
    int row = 0;            // where the partial's last time fell (FastInterpWithHint)
  };
  using StateTable = index_hash_table<int, freqPhaseInfo>;

  // Controls: single words written by the main thread at any time, read
  // once per buffer by the audio thread.
  std::atomic<float> startTime{-1.0f}; // s; negative = from 0. Written before a start
  std::atomic<float> timeScale{1.0f};  // output duration factor (1/speed)
  std::atomic<float> ampGain{1.0f};    // linear
  std::atomic<float> noiseGain{1.0f};  // linear, on each partial's noise level
  std::atomic<float> pitchRatio{1.0f}; // frequency factor
  std::atomic<bool> selectionOnly{false};
  int maxPartials = 512;                // per-frame limit for live play
  std::atomic<bool> useControls{true};  // false: all four controls count as 1
  std::atomic<float> scrubTime{-1.0f};  // s; >= 0 holds playback at this time
  std::atomic<bool> repositionPending{false}; // timeScale changed: recompute the remaining length

  // The play.
  ZT_ParSet* playSet = nullptr;
  int totalSamples = 0;  // output length of the current play
  float endTime = 0.0f;  // end of the material, s
  double binsPerHz = 0.0;
  int positionSamples = 0; // playback position in partial time, samples at 44100 Hz
  // The part of a sample the position lies beyond positionSamples, [0, 1):
  // at slow speeds a hop advances the position by a fraction of a sample,
  // and rounding each step would change the length of the play.
  double positionFraction = 0.0;
  double sampleRate = 44100.0;
  bool frameToggle = true;

  int maxSkipped = 0, maxComputed = 0;
  const int tableCapacity = 2048;
  int fftSize = 512, oversampling = 32, lobeWidth = 9, windowLength = 384, windowOffset = 64, hopSize = 192;
  int hopsRemaining = 0;
  char statusText[96] = "";
  bool arraysReady = false;
  bool initialized = false;
  std::atomic<float> currentTime{0.0f}; // s, of the frame last synthesized; read by the view
  bool playAll = true;
  int partialLimit = 512;
  std::atomic<bool> playing{false};
  bool streamStopped = true;

  // The process-wide model, constructed on the first call; never destroyed.
  static SynthModel* SetupSynthModel();

  // Prepares a play of set (null allowed) from startTime, selectionOnly and
  // the controls; builds the FFT, windows and arrays on the first call.
  // False (logged) when the FFT or the window spectrum cannot be made.
  // Main thread, with no stream running.
  bool Init(ZT_ParSet* set);

  // Renders one buffer of frameCount (must be the hop, 192) interleaved
  // stereo float frames into output. Returns 0 to continue, 1 when the
  // stream is done (statusText says why; playing becomes false). Every
  // call writes the whole buffer, the last one too, since the device still
  // plays it: a play that ends fades out over that buffer (the second half
  // of the last frame), a failure gives silence. input and the last
  // argument are ignored. Audio thread.
  int SynthesizeBuffer(const void* input, void* output, unsigned long frameCount, double);

  // Renders set with the inverse-FFT method into a one-channel file at
  // 44100 Hz, in the format the preferences choose, exactly as live play
  // would sound (clipped, from time 0, up to 2048 partials per frame, the
  // controls applied only with applyControls). False when there is no model,
  // it is playing live, the format is refused, the file cannot be opened or
  // written, or Init fails; true also after a cancel (shorter file). Main
  // thread.
  static bool SynthToFile(ZT_ParSet* set, const wxString& path, bool applyControls);

  // Live playback on the audio output stream; these three are defined with
  // the stream (src/audio) and need that library. Main thread.
  // Starts (start) or stops playback of set. A start is refused while
  // playing unless force; a stop is refused without force, and with
  // sameSetOnly when set is not the one playing. Stops the stream first;
  // a start on a stream that was running only stops it (a toggle). True
  // when a play started.
  bool SynthPlay(ZT_ParSet* set, bool start, bool force, bool sameSetOnly);
  // SynthPlay(set, false, true, sameSetOnly) on the process-wide model.
  static bool SynthStop(ZT_ParSet* set, bool sameSetOnly);
  // SynthPlay(set, true, true, false) on the process-wide model.
  static bool ToggleSynthPlay(ZT_ParSet* set);

  // Changes the playback speed (time scale, 1/speed), during a play too:
  // the next buffer recomputes the remaining length from where the play
  // stands. The speed menu and the transport window both change it here;
  // the transport window shows what the model holds. Main thread.
  void SetTimeScale(float scale) {
    repositionPending = true;
    timeScale = scale;
  }

  // The state table that holds the states of the last frame (tests).
  const StateTable& CurrentStates() const { return *stateTable; }

  SynthModel();
  SynthModel(const SynthModel&) = delete;
  SynthModel& operator=(const SynthModel&) = delete;

private:
  std::unique_ptr<ZTFFT> fft;
  StateTable tableA{2048}, tableB{2048};
  StateTable* stateTable = &tableA;
  StateTable* spareTable = &tableB;
  std::vector<float> phases, bins, amps, noises;
  std::vector<float> lobeReal, lobeImag;
  ZTLobePhases lobePhases; // lobeReal/lobeImag regrouped for the frame synthesizer
  std::vector<float> triWindow, inverseWindow, frameA, frameB, imagScratch;
  std::vector<float> interpRow; // one breakpoint row of the widest partial of the set
  ZTNoiseRandom random;

  void SetStatus(const char* text);
  // Ends the stream for reason; the last buffer (null: none) holds the
  // fade-out of the last frame.
  int EndStream(const char* reason, float* output);
  // Moves the position one hop of output on at time scale ts.
  void AdvancePosition(float ts);
  int RenderBuffer(float* output);
  int GatherPartials(double t, float binScale, float amp, float nz);
};

extern SynthModel* gSynthControl;

// True while the process-wide model plays.
bool SynthBusy();
