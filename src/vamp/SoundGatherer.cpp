#include "vamp/SoundGatherer.h"

#include "soundfile/SoundInput.h"

#include <algorithm>
#include <limits>

const size_t ZTSoundGatherer::kMaxFrames = static_cast<size_t>(std::numeric_limits<int>::max());

void ZTSoundGatherer::Reset(size_t channels) {
  Release();
  channels_ = std::max<size_t>(channels, 1);
}

void ZTSoundGatherer::Release() {
  std::vector<float>().swap(mix_);
  started_ = false;
  origin_ = 0;
  soundFrames_ = 0;
}

void ZTSoundGatherer::Add(const float* const* channels, size_t blockSize, long long startFrame) {
  if (!started_) {
    started_ = true;
    origin_ = startFrame;
  }
  // Where the block starts in the sound; frames before the sound's start
  // are not part of it.
  const long long position = startFrame - origin_;
  const long long held = static_cast<long long>(mix_.size());
  const long long limit = static_cast<long long>(kMaxFrames);
  const long long blockEnd = std::min(position + static_cast<long long>(blockSize), limit);
  const long long first = std::max({position, held, 0LL});
  if (first >= blockEnd) return;
  // A block after a gap: the frames between are silence.
  mix_.resize(static_cast<size_t>(first), 0.0f);

  const int channelCount = static_cast<int>(channels_);
  for (long long frame = first; frame < blockEnd; ++frame) {
    const size_t i = static_cast<size_t>(frame - position);
    bool sounding = false;
    for (int c = 0; c < channelCount; ++c) sounding = sounding || channels[c][i] != 0.0f; // NaN sounds too
    // One channel is the sound itself, as a one-channel file is analysed.
    const float value =
        channelCount == 1 ? channels[0][i] : MixFrame(channelCount, [&](int c) { return channels[c][i]; });
    mix_.push_back(value);
    if (sounding) soundFrames_ = static_cast<size_t>(frame) + 1;
  }
}
