#pragma once
// Sound-file subtraction: the residual of a sound minus another, for
// example a source minus the resynthesis of its partials.

#include <wx/string.h>

// Writes to out, as one channel at a's sample rate in the sound-output
// format (SetupDefaultSoundFormat: the preferences or an active
// StSoundFormatOverride), the frame-by-frame difference
//   out[k] = sum of a's channels at k - sum of b's channels at k
// for every frame of a; b is silence past its end and its extra frames are
// ignored. Channel sums are not divided by the channel count. Streams in
// blocks of 4096 frames with progress (SetReadProgress) and cancel.
// The output goes to a temporary file beside out that replaces out only
// when complete: on any failure or cancel out is left as it was.
// Returns false when either input cannot be opened, the sample rates
// differ, a file has no channels or more than 128, the format is refused,
// the output cannot be written, a read or write fails, or on cancel. Shows
// nothing itself (a refused format excepted); when reason is given it
// receives a one-line explanation of a failure (empty after a cancel).
// Main thread.
// Any channelOfA outside 0 .. a's channel count - 1 takes the sum.
bool SubtractSoundFiles(const char* a, const char* b, const char* out, wxString* reason = nullptr,
                        int channelOfA = -1);
