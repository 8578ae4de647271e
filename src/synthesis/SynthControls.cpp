/*
 * Maps synthesis methods to and from short names and stored preference numbers. It also converts
 * user units (speed, semitones, decibels) into the linear factors the synthesis model holds, and
 * copies those factors between ZTSynthControls and a SynthModel. kMethodNames is the one table
 * behind every name lookup, and its order is the order SynthMethodNames returns.
 */
#include "synthesis/SynthControls.h"

#include "host/Preferences.h"
#include "synthesis/SynthModel.h"

#include <cmath>

namespace {
struct MethodName {
  ZTSynthMethod method;
  const char* name;
};
// Lookups scan in order and take the first match, so each name and each method should appear once.
constexpr MethodName kMethodNames[] = {
    {ZTSynthMethod::kOscillators, "osc"},
    {ZTSynthMethod::kOscillatorsWithPhase, "phase"},
    {ZTSynthMethod::kInverseFFT, "ifft"},
    {ZTSynthMethod::kPhaseVocoder, "pvoc"},
};
} // namespace

ZTSynthMethod PreferredFileSynthMethod() {
  long setting = 0;
  ReadPref("syn_file_method_default", &setting);
  return SynthMethodFromSetting(setting);
}

// Only 1 and 2 select other methods; every other value, 0 included, gives the oscillators, and no
// setting selects the phase vocoder.
ZTSynthMethod SynthMethodFromSetting(long setting) {
  switch (setting) {
  case 1: return ZTSynthMethod::kOscillatorsWithPhase;
  case 2: return ZTSynthMethod::kInverseFFT;
  default: return ZTSynthMethod::kOscillators;
  }
}

const char* SynthMethodName(ZTSynthMethod method) {
  for (const MethodName& m : kMethodNames)
    if (m.method == method) return m.name;
  // Reached only for a method missing from the table.
  return "osc";
}

bool SynthMethodFromName(const wxString& name, ZTSynthMethod* method) {
  for (const MethodName& m : kMethodNames)
    if (name == m.name) {
      if (method) *method = m.method;
      return true;
    }
  return false;
}

std::vector<std::string> SynthMethodNames() {
  std::vector<std::string> names;
  for (const MethodName& m : kMethodNames) names.emplace_back(m.name);
  return names;
}

// Speed 2 gives a time scale of 0.5, so the output lasts half as long.
float TimeScaleForSpeed(double speed) { return static_cast<float>(1.0 / speed); }

// +12 semitones gives 2.0 and -12 gives 0.5.
float PitchRatioForSemitones(double semitones) { return static_cast<float>(std::pow(2.0, semitones / 12.0)); }

// 0 dB gives 1.0 and -6 dB gives about 0.501.
float GainForDecibels(double decibels) { return static_cast<float>(std::pow(10.0, decibels / 20.0)); }

// Inverse of PitchRatioForSemitones: a ratio of 2 gives 12 semitones.
double SemitonesForPitchRatio(float ratio) { return 12.0 * std::log2(double(ratio)); }

// Inverse of GainForDecibels: a gain of 0.5 gives about -6.02 dB.
double DecibelsForGain(float gain) { return 20.0 * std::log10(double(gain)); }

ZTSynthControls ZTSynthControls::FromUserUnits(double speed, double semitones, double gainDecibels,
                                               double noiseDecibels) {
  ZTSynthControls c;
  c.timeScale = TimeScaleForSpeed(speed);
  c.pitchRatio = PitchRatioForSemitones(semitones);
  c.ampGain = GainForDecibels(gainDecibels);
  c.noiseGain = GainForDecibels(noiseDecibels);
  return c;
}

ZTSynthControls ZTSynthControls::OfModel(const SynthModel& model) {
  ZTSynthControls c;
  c.timeScale = model.timeScale;
  c.pitchRatio = model.pitchRatio;
  c.ampGain = model.ampGain;
  c.noiseGain = model.noiseGain;
  return c;
}

void ZTSynthControls::ApplyTo(SynthModel& model) const {
  // The time scale goes through SetTimeScale and only when it differs; the other three fields are
  // assigned plainly every time.
  if (model.timeScale != timeScale) model.SetTimeScale(timeScale);
  model.pitchRatio = pitchRatio;
  model.ampGain = ampGain;
  model.noiseGain = noiseGain;
}
