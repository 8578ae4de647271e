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

  const size_t from = static_cast<size_t>(first - position); // in the block
  const size_t count = static_cast<size_t>(blockEnd - first);
  const size_t at = mix_.size();
  mix_.resize(at + count);
  float* const out = mix_.data() + at;
  const int channelCount = static_cast<int>(channels_);
  if (channelCount == 1) {
    // One channel is the sound itself, as a one-channel file is analysed.
    std::copy(channels[0] + from, channels[0] + from + count, out);
  } else {
    for (size_t i = 0; i < count; ++i)
      out[i] = MixFrame(channelCount, [&](int c) { return channels[c][from + i]; });
  }
  // The block's last frame in which any channel is not zero (a NaN is not
  // zero either), found from the end: usually its very last frame.
  for (size_t i = count; i-- > 0;) {
    bool sounding = false;
    for (int c = 0; c < channelCount && !sounding; ++c) sounding = channels[c][from + i] != 0.0f;
    if (sounding) {
      soundFrames_ = at + i + 1;
      break;
    }
  }
}
