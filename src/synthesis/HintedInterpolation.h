#pragma once
// ZT_Par::FastInterpAllValues with a search hint, for the audio thread.
//
// Playback time moves forward a little per buffer, so a partial's next
// time usually falls in the segment it fell in last time, or the one
// after: checking those two first replaces most binary searches. The result
// is exactly FastInterpAllValues' (same segment, same formula; an exact hit
// on a breakpoint goes to FastInterpAllValues itself). hint is the index of
// the later breakpoint of the last segment used (0 = none yet); it is
// updated. No allocation, no locking.

#include "model/Partial.h"

bool FastInterpWithHint(const ZT_Par& partial, float time, float* out, bool selectedOnly, int& hint);
