#pragma once
// What every front end (the document window, the transport window,
// zolta-cli, bindings) says about a rendering: the method, and the
// transport controls with their one conversion from the units the user
// sets them in (speed, semitones, dB) into the realtime model's fields.

#include <wx/string.h>

#include <string>
#include <vector>

class SynthModel;

// The methods of synthesis to a sound file. The first three values are the
// document's synthesis-method setting and the preference
// "syn_file_method_default" (0, 1, 2).
enum class ZTSynthMethod {
  kOscillators = 0,          // one oscillator per partial, frequency linear between breakpoints
  kOscillatorsWithPhase = 1, // the same, with cubic phase through the measured phases
  kInverseFFT = 2,           // the realtime model driven offline (44100 Hz)
  kPhaseVocoder = 3,         // overlap-add of a phase-vocoder analysis
};

// The method of a stored setting (0, 1, 2); Oscillators for any other value.
ZTSynthMethod SynthMethodFromSetting(long setting);
// The method's command-line name ("osc", "phase", "ifft", "pvoc").
const char* SynthMethodName(ZTSynthMethod method);
// The method of a command-line name; false for a name that is none of them.
bool SynthMethodFromName(const wxString& name, ZTSynthMethod* method);
// Every method's command-line name, in the order of the enum.
std::vector<std::string> SynthMethodNames();

// The model's field values of the transport controls (Speed, Pitch, Volume,
// Noise).
float TimeScaleForSpeed(double speed);       // speed: times the original (> 0); 1/speed
float PitchRatioForSemitones(double semitones); // 2^(semitones / 12)
float GainForDecibels(double decibels);      // 10^(dB / 20), for Volume and Noise
// Back to the units the user sets: what the transport window shows.
double SemitonesForPitchRatio(float ratio);  // 12 log2(ratio)
double DecibelsForGain(float gain);          // 20 log10(gain)

// The method "syn_file_method_default" names: what a rendering without a
// method of its own uses.
ZTSynthMethod PreferredFileSynthMethod();

// The ranges front ends accept for the controls in the user's units.
constexpr double kMinSynthSpeed = 0.01, kMaxSynthSpeed = 100.0;      // times the original
constexpr double kMinSynthPitch = -48.0, kMaxSynthPitch = 48.0;      // semitones
constexpr double kMinSynthLevelDb = -96.0, kMaxSynthLevelDb = 48.0;  // gain and noise, dB

// The four controls as the model holds them; all 1 is neutral.
struct ZTSynthControls {
  float timeScale = 1.0f;  // output duration factor (1 / speed), > 0
  float pitchRatio = 1.0f; // frequency factor
  float ampGain = 1.0f;    // linear
  float noiseGain = 1.0f;  // linear, on each partial's noise level

  // From the units the user sets them in.
  static ZTSynthControls FromUserUnits(double speed, double semitones, double gainDecibels,
                                       double noiseDecibels);
  // The controls the model holds now (the transport window's settings).
  static ZTSynthControls OfModel(const SynthModel& model);
  // Writes the four fields into model (main thread; any time, the audio
  // thread reads them once per buffer). A new speed goes through
  // SynthModel::SetTimeScale, so that a running play follows it.
  void ApplyTo(SynthModel& model) const;
};
