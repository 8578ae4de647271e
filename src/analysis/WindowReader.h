#pragma once
// Successive analysis windows of one channel (or the mix) of a sound file,
// as FillInputBuffer fills them, without reading again what overlapping
// windows share: when the next window starts inside the last one, the
// common samples move down and only the new ones are read.

#include <sndfile.h>

#include <vector>

class ZTWindowReader {
public:
  // length frames per window; the other arguments as for FillInputBuffer
  // (one copy per frame). file stays the caller's.
  ZTWindowReader(SNDFILE* file, unsigned length, int channel, int channelCount, int firstFrame, int endFrame);

  // Fills Window() with the window centred on centreFrame. Any order of
  // centres works; advancing by less than a window is what saves reading.
  // False when reading failed (FillInputBuffer has reported it); the next
  // call then reads its window whole.
  bool Read(int centreFrame);
  const float* Window() const { return window_.data(); }

private:
  SNDFILE* file_;
  unsigned length_;
  int channel_, channelCount_, firstFrame_, endFrame_;
  std::vector<float> window_, scratch_;
  bool valid_ = false;
  long long start_ = 0; // first frame of the window held
};
