#pragma once
// What the plugin's outputs hold, made from an analysis' partials: the
// breakpoints as timed features, and the number of partials sounding at
// each analysis frame.

#include <vamp-sdk/Plugin.h>

class ZT_ParSet;

// One feature per breakpoint, in time order (breakpoints at the same time
// by partial number): timestamp origin + the breakpoint's time, values
// {frequency in Hz, linear amplitude}, duration until the partial's next
// breakpoint (zero for its last), label the partial's number from 1 (its
// position in the set, as the partial files number them).
Vamp::Plugin::FeatureList BreakpointFeatures(const ZT_ParSet& set, const Vamp::RealTime& origin);

// For each of frameCount analysis frames, frame k at time k * hopSize /
// sampleRate from the sound's start (computed as the analysis computes
// its frames' times): the number of partials sounding then, those whose
// first breakpoint is not after the frame and whose last is not before it.
// Timestamps are origin plus the frame's time.
Vamp::Plugin::FeatureList SoundingCountFeatures(const ZT_ParSet& set, unsigned frameCount, unsigned hopSize,
                                                unsigned sampleRate, const Vamp::RealTime& origin);
