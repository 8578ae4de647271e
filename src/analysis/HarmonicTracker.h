#pragma once
// The harmonic stage of the sinusoidal analysis: fed each frame's peaks
// (through the analysis' peak hook, SinusoidalAnalysis.h) and a fundamental
// track made beforehand, it assigns the peaks of voiced frames to harmonic
// numbers and makes one partial per harmonic number per voiced stretch.
//
// In a voiced frame with fundamental f0, harmonic h takes the strongest
// free peak within the tolerance (cents) of h * f0', where f0' is f0
// refined by the harmonics already found in the frame (so that the higher
// ones follow vibrato that the track smooths). A harmonic's partial starts
// at a peak that stands out (6 dB over the median power of the frame's
// peaks that lie off the harmonics, its noise floor, and over the mean
// power of the other peaks within half a fundamental that do not stand
// out of that floor themselves) and then takes its harmonic's peak in every
// voiced frame; a gap of more than three frames falls silent (breakpoints
// of amplitude 0 on either side). When the voicing ends, each harmonic's
// partial joins the set if its peaks stood out in at least three frames
// and 65 % of its frames: noise always offers some peak near a harmonic,
// seldom one that stands out, and never frame after frame.
//
// The peaks not taken (all of them in unvoiced frames) stay in the
// vector for the ordinary tracker when keepInharmonic is set, and are
// removed otherwise.

#include "analysis/FundamentalTracker.h"
#include "analysis/SinusoidalAnalysis.h"
#include "analysis/SpectralPeaks.h"
#include "model/FundamentalTrack.h"

#include <memory>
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

// The frequency resolution (Hz) that suits the harmonics of fundamental:
// 0.68 times its low fundamentals (the tenth percentile of its voiced
// frames), so that harmonics a fundamental apart are resolved by a window
// as short as can be; 0 without voiced frames.
float HarmonicResolution(const ZTFundamentalTrack& fundamental);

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
  // The open partial of harmonic h at h (its partial null when none); the
  // partials join the set when their stretch ends.
  std::vector<Harmonic> harmonics_;
  std::vector<char> used_;    // scratch: the frame's peaks taken
  std::vector<double> floor_; // scratch: powers of the peaks off the harmonics
  bool inStretch_ = false;
};
