#pragma once
// Successive analysis windows of one channel (or the mix) of a sound,
// centred on given frames, with zeros outside the analysed region: from a
// sound file (ZTWindowReader) or from samples in memory (ZTSampleWindows).

#include <sndfile.h>

#include <cstddef>
#include <vector>

// Where an analysis takes its windows from.
class ZTWindowSource {
public:
  virtual ~ZTWindowSource() = default;
  // Fills Window() with the window centred on centreFrame. False when
  // reading failed (already reported).
  virtual bool Read(int centreFrame) = 0;
  virtual const float* Window() const = 0;
};

// The windows of a sound file as FillInputBuffer fills them, without
// reading again what overlapping windows share: when the next window starts
// inside the last one, the common samples move down and only the new ones
// are read.
class ZTWindowReader : public ZTWindowSource {
public:
  // length frames per window; the other arguments as for FillInputBuffer
  // (one copy per frame). file stays the caller's.
  ZTWindowReader(SNDFILE* file, unsigned length, int channel, int channelCount, int firstFrame, int endFrame);

  // Fills Window() with the window centred on centreFrame. Any order of
  // centres works; advancing by less than a window is what saves reading.
  // False when reading failed (FillInputBuffer has reported it); the next
  // call then reads its window whole.
  bool Read(int centreFrame) override;
  const float* Window() const override { return window_.data(); }

private:
  SNDFILE* file_;
  unsigned length_;
  int channel_, channelCount_, firstFrame_, endFrame_;
  std::vector<float> window_, scratch_;
  bool valid_ = false;
  long long start_ = 0; // first frame of the window held
};

// The windows of one channel of samples held in memory (frame f is
// samples[f]), with the same zeros outside [firstFrame, endFrame) as a
// sound file's windows, so the same sound analyses alike from either.
// samples stay the caller's and must outlive this.
class ZTSampleWindows : public ZTWindowSource {
public:
  ZTSampleWindows(const float* samples, size_t frameCount, unsigned length, int firstFrame, int endFrame);

  bool Read(int centreFrame) override;
  const float* Window() const override { return window_.data(); }

private:
  const float* samples_;
  long long frameCount_;
  unsigned length_;
  long long firstFrame_, endFrame_;
  std::vector<float> window_;
};
