#include "analysis/WindowReader.h"

#include "soundfile/SoundInput.h"

#include <algorithm>
#include <cstring>
#include <limits>

ZTWindowReader::ZTWindowReader(SNDFILE* file, unsigned length, int channel, int channelCount, int firstFrame,
                               int endFrame)
    : file_(file), length_(length), channel_(channel), channelCount_(channelCount), firstFrame_(firstFrame),
      endFrame_(endFrame), window_(length),
      scratch_(static_cast<size_t>(length) * static_cast<size_t>(channelCount > 0 ? channelCount : 1)) {}

bool ZTWindowReader::Read(int centreFrame) {
  const long long start = static_cast<long long>(centreFrame) - static_cast<long long>((length_ - 1) / 2);
  const long long shift = start - start_;
  const long long tailStart = start_ + length_;
  const long long tailCentre = tailStart + (shift - 1) / 2;
  const bool slides = valid_ && shift > 0 && shift < static_cast<long long>(length_) &&
                      tailCentre <= std::numeric_limits<int>::max();
  valid_ = false;
  if (!slides) {
    if (!FillInputBuffer(centreFrame, window_.data(), scratch_.data(), file_, length_, channel_, 1,
                         channelCount_, firstFrame_, endFrame_))
      return false;
  } else {
    // Every sample depends on its frame position alone (the file's sample,
    // or zero outside the region), so the kept part is what a whole read
    // would give, and the new part is a window of its own: shift frames
    // whose first frame is the old window's end.
    const unsigned kept = length_ - static_cast<unsigned>(shift);
    std::memmove(window_.data(), window_.data() + shift, sizeof(float) * kept);
    if (!FillInputBuffer(static_cast<int>(tailCentre), window_.data() + kept, scratch_.data(), file_,
                         static_cast<unsigned>(shift), channel_, 1, channelCount_, firstFrame_, endFrame_))
      return false;
  }
  start_ = start;
  valid_ = true;
  return true;
}

ZTSampleWindows::ZTSampleWindows(const float* samples, size_t frameCount, unsigned length, int firstFrame,
                                 int endFrame)
    : samples_(samples), frameCount_(static_cast<long long>(frameCount)), length_(length),
      firstFrame_(std::max(firstFrame, 0)), endFrame_(std::min<long long>(endFrame, frameCount_)),
      window_(length) {}

bool ZTSampleWindows::Read(int centreFrame) {
  const long long start = static_cast<long long>(centreFrame) - static_cast<long long>((length_ - 1) / 2);
  const long long end = start + length_;
  // The part of the window inside the region is copied; the rest is zero.
  const long long from = std::max(start, firstFrame_);
  const long long to = std::min(end, endFrame_);
  if (from >= to) {
    std::fill(window_.begin(), window_.end(), 0.0f);
    return true;
  }
  float* const out = window_.data();
  std::fill(out, out + (from - start), 0.0f);
  std::memcpy(out + (from - start), samples_ + from, sizeof(float) * static_cast<size_t>(to - from));
  std::fill(out + (to - start), out + length_, 0.0f);
  return true;
}
