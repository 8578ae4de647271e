#pragma once
// "ZOLTA Partials": the sinusoidal analysis as a Vamp plugin. The host's
// blocks are gathered into one channel (mixed as the analyses mix a sound
// file's channels) and analysed when the host asks for the remaining
// features, with the same core function and the same parameters as
// `zolta-cli analyze`, so the partials are the same whatever block and
// step sizes the host chooses. With "harmonic" on, the analysis is the
// harmonic one (zolta-cli analyze --harmonic); the fundamental is given in
// either mode.

#include "analysis/FundamentalTracker.h"
#include "analysis/HarmonicTracker.h"
#include "vamp/SoundGatherer.h"

#include <vamp-sdk/Plugin.h>

#include <string>

class ZTPartialsPlugin : public Vamp::Plugin {
public:
  // The outputs, by their index in getOutputDescriptors(). New outputs go
  // at the end, so that hosts' saved choices of the existing ones stay
  // valid.
  enum Output {
    kPartialsOutput = 0,
    kSoundingCountOutput = 1,
    kFundamentalOutput = 2,
    kHarmonicPartialsOutput = 3,
    kOutputCount
  };
  // The parameters, in the order hosts list them (new ones at the end).
  enum Parameter {
    kResolution,
    kMinimumAmplitude,
    kPeakThreshold,
    kReassignment,
    kHarmonicMode,
    kFundamentalMin,
    kFundamentalMax,
    kTolerance,
    kParameterCount
  };

  explicit ZTPartialsPlugin(float inputSampleRate);

  std::string getIdentifier() const override;
  std::string getName() const override;
  std::string getDescription() const override;
  std::string getMaker() const override;
  std::string getCopyright() const override;
  int getPluginVersion() const override;

  ParameterList getParameterDescriptors() const override;
  float getParameter(std::string identifier) const override;
  void setParameter(std::string identifier, float value) override;

  InputDomain getInputDomain() const override { return TimeDomain; }
  size_t getPreferredBlockSize() const override;
  size_t getPreferredStepSize() const override;
  size_t getMinChannelCount() const override;
  size_t getMaxChannelCount() const override;

  OutputList getOutputDescriptors() const override;

  bool initialise(size_t channels, size_t stepSize, size_t blockSize) override;
  void reset() override;
  FeatureSet process(const float* const* inputBuffers, Vamp::RealTime timestamp) override;
  FeatureSet getRemainingFeatures() override;

private:
  // The input rate as the analysis takes it (whole Hz), 0 when unusable.
  unsigned SampleRate() const;
  // The analysis' hop at the current resolution.
  unsigned HopSize() const;
  FeatureSet Analyse();
  // The fundamental's and the harmonic analysis' settings from the
  // parameters.
  ZTFundamentalSettings FundamentalSettings() const;
  ZTHarmonicSettings HarmonicSettings() const;
  bool HarmonicMode() const { return values_[kHarmonicMode] >= 0.5f; }
  // The index of the parameter named identifier, -1 for an unknown name.
  static int ParameterIndex(const std::string& identifier);

  float values_[kParameterCount];
  size_t channels_ = 0, blockSize_ = 0;
  ZTSoundGatherer sound_;
};
