#include "editing/Transforms.h"

#include "model/PartialSet.h"

ZTEditResult EditTranspose(ZT_ParSet&, float, bool) { return {}; }
ZTEditResult EditScaleAmp(ZT_ParSet&, float, bool) { return {}; }
ZTEditResult EditFadeAmp(ZT_ParSet&, float, bool) { return {}; }
ZTEditResult EditShiftTimeFreq(ZT_ParSet&, float, float, bool, bool) { return {}; }
ZTEditResult EditScaleTime(ZT_ParSet&, float, bool, bool, bool, bool&, std::vector<int>&) { return {}; }
ZTEditResult EditFlipFreq(ZT_ParSet&) { return {}; }

const ZTTransformText& TransformText(ZTTransform command) {
  static const ZTTransformText texts[] = {
      {"Transpose", "Transposition: ", "semitones", "12", 0.0},
      {"Change Amplitude", "Amplitude Change: ", "dB", "+6", 0.0},
      {"Fade In", "Fade duration: ", "sec.", "0.5", 0.0},
      {"Fade Out", "Fade duration: ", "sec.", "0.5", 0.0},
      {"Time Shift", "Time offset: ", "seconds", "1.0", 0.0},
      {"Frequency Shift", "Shift amount: ", "Hz", "100.00", 0.0},
      {"Scale Time", "Time scaling: ", "x", "2.0", 1.0},
  };
  return texts[static_cast<int>(command)];
}

wxString CheckTransformAmount(ZTTransform, double) { return wxString(); }
ZTEditResult RunTransformCommand(ZT_ParSet&, ZTTransform, double) { return {}; }
ZTEditResult RunFlipFrequencies(ZT_ParSet&) { return {}; }
