#pragma once
// The residual of an analysis: a source sound minus the resynthesis of its
// partials with cubic phase, which leaves what the partials do not hold
// (noise, onsets, partials the analysis missed).

#include <wx/string.h>

class ZT_ParSet;

// Writes to outPath (one channel, 32-bit float WAV, the source's sample
// rate) the source minus the cubic-phase oscillator resynthesis of every
// partial of set, for the frames whose times lie in [startTime, endTime]
// (seconds; the whole source when endTime <= startTime); frames outside
// that range are silence. channel is the source channel the partials were
// analysed from (0-based); any other value (a negative one, or the channel
// count as an analysis records a mix) sums the channels, as the analysis
// reads them then. The resynthesis is the file synthesis of the
// oscillators with phase, without the transport controls and without the
// partials' noise (random noise cannot cancel). outPath is replaced only
// when the residual is complete.
//
// Returns false with a one-line reason naming the file when the set has no
// partials or no phases, the source cannot be read, or a file cannot be
// written; false with an empty reason after a cancel. Progress and cancel
// go through SetReadProgress (one display for the resynthesis, one for the
// subtraction). Main thread.
bool WriteResidualSound(const ZT_ParSet& set, const wxString& sourcePath, double startTime, double endTime,
                        const wxString& outPath, wxString* reason, int channel = -1);
