#pragma once
// Frames of a time grid: partials that all have one breakpoint per frame,
// at the frame's time, with four values (time, frequency, amplitude,
// phase), such as the phase vocoder makes, one partial per bin. A producer
// hands the frames in time order to a sink, which may keep them as partials
// (ZTGridSetBuilder) or write them out as they come, so that the whole grid
// never needs to be held in memory.

#include <vector>

class ZT_ParSet;
class ZT_Par;

class ZTGridFrameSink {
public:
  virtual ~ZTGridFrameSink() = default;
  // Before the first frame: partials per frame, frames to come, and the
  // sample rate (Hz) of the sound the frames come from. False: the run
  // cannot go ahead.
  virtual bool Begin(unsigned partials, unsigned frames, double sampleRate) = 0;
  // One frame: partial k's breakpoint is (time, frequency[k], amplitude[k],
  // phase[k]); the arrays hold the Begin's partial count and are the
  // producer's again when this returns. False stops the producer.
  virtual bool Frame(float time, const float* frequency, const float* amplitude, const float* phase) = 0;
  // After the last frame of a run that succeeded: whatever was held back
  // is stored or written. A run that fails never calls it.
  virtual bool End() = 0;
};

// Keeps grid frames as partials: Begin appends one ZT_Par of four values
// per partial to the set, with room for every frame, and each frame adds
// one breakpoint to each. The partials count their breakpoints after End,
// or when the builder goes however the run ended: then each holds every
// frame received.
class ZTGridSetBuilder final : public ZTGridFrameSink {
public:
  explicit ZTGridSetBuilder(ZT_ParSet& set) : set_(set) {}
  ~ZTGridSetBuilder() override;
  ZTGridSetBuilder(const ZTGridSetBuilder&) = delete;
  ZTGridSetBuilder& operator=(const ZTGridSetBuilder&) = delete;

  bool Begin(unsigned partials, unsigned frames, double sampleRate) override;
  bool Frame(float time, const float* frequency, const float* amplitude, const float* phase) override;
  bool End() override;

private:
  void Store();
  ZT_ParSet& set_;
  std::vector<ZT_Par*> partials_; // the ones this builder fills
  std::vector<float*> nextRow_;   // where each partial's next stored row goes
  unsigned frames_ = 0;           // room in each partial
  unsigned received_ = 0, stored_ = 0;
  std::vector<float> staged_;
};
