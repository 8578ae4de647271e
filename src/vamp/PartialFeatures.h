#pragma once
// What the plugin's outputs hold, made from an analysis' partials: the
// breakpoints as timed features, the number of partials sounding at each
// analysis frame, and the fundamental the harmonic analysis follows.

#include <vamp-sdk/Plugin.h>

class ZT_ParSet;
struct ZTFundamentalTrack;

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

// The breakpoints of the partials with a harmonic number only, as
// BreakpointFeatures gives them, each labelled "harmonic k" by its
// partial's number k.
Vamp::Plugin::FeatureList HarmonicBreakpointFeatures(const ZT_ParSet& set, const Vamp::RealTime& origin);

// One feature per voiced frame of track, in time order: timestamp origin +
// the frame's time, the one value its fundamental in Hz. Unvoiced frames
// give nothing, so that a host draws the line only where there is one.
Vamp::Plugin::FeatureList FundamentalFeatures(const ZTFundamentalTrack& track, const Vamp::RealTime& origin);
