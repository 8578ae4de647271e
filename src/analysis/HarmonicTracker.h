#pragma once
// The harmonic stage of the sinusoidal analysis: fed each frame's peaks
// (through the analysis' peak hook, SinusoidalAnalysis.h) and a fundamental
// track made beforehand, it assigns the peaks of voiced frames to harmonic
// numbers and makes one partial per harmonic number per voiced stretch.
//
// In a voiced frame with fundamental f0, harmonic h takes the strongest
// peak within the tolerance (cents) of h * f0', where f0' is f0 corrected
// by the harmonics already found in the frame (so that the higher ones
// follow vibrato that the track smooths). A harmonic whose partial exists
// but that has no peak in a voiced frame gets a breakpoint of amplitude 0
// on its harmonic, so that the partial stays one and falls silent there. A
// partial is born only from a peak at most peakThreshDb under the frame's
// strongest peak. At the end of a voiced stretch every harmonic partial
// ends (its trailing silent breakpoints but one dropped).
//
// The peaks not taken (all of them in unvoiced frames) stay in the
// vector for the ordinary tracker when keepInharmonic is set, and are
// removed otherwise.

#include "analysis/FundamentalTracker.h"
#include "analysis/SinusoidalAnalysis.h"
#include "analysis/SpectralPeaks.h"
#include "model/FundamentalTrack.h"

#include <vector>

class ZT_Par;
class ZT_ParSet;

struct ZTHarmonicSettings {
  double toleranceCents = 50.0;
  bool keepInharmonic = false;
  double peakThreshDb = -60.0; // births: at most this far under the frame's strongest peak
  double sampleRate = 44100.0;
};

// Why the settings cannot be used (a sentence), or empty: the fundamental
// range as FundamentalSettingsProblem says, a tolerance in (0, 600] cents.
wxString HarmonicSettingsProblem(const ZTFundamentalSettings& fundamental, const ZTHarmonicSettings& harmonic,
                                 double sampleRate);

class ZTHarmonicTracker : public ZTFramePeaksHook {
public:
  ZTHarmonicTracker(const ZTHarmonicSettings& settings, const ZTFundamentalTrack& fundamental, ZT_ParSet& set);
  ~ZTHarmonicTracker() override;

  // Frame k at frameTime (s, the partials' axis). Takes the peaks it
  // assigns out of peaks (ascending frequency, as the analysis gives
  // them); the rest are left for the ordinary tracker or cleared, as the
  // settings say.
  void ProcessFrame(int k, double frameTime, std::vector<MagPeak>& peaks);
  void TakePeaks(int frame, double frameTime, std::vector<MagPeak>& peaks) override {
    ProcessFrame(frame, frameTime, peaks);
  }
  // Ends the open partials; call once after the last frame.
  void Finish();

private:
  struct Harmonic;
  void EndStretch();

  ZTHarmonicSettings settings_;
  const ZTFundamentalTrack& fundamental_;
  ZT_ParSet& set_;
  std::vector<ZT_Par*> open_;        // partial of harmonic h at h, null when none
  std::vector<float> lastPhase_, lastTime_;
  std::vector<int> taken_;           // scratch: peak index per harmonic
  std::vector<char> used_;           // scratch: peaks taken
  bool inStretch_ = false;
};
