#pragma once
// The processor-specific copies are chosen in dsp/, where every layer that
// computes can reach them.
#include "dsp/TargetClones.h"
