#pragma once
// The sound a Vamp host hands over block by block, gathered into one channel
// for an analysis at the end. Blocks come at the host's block and step
// sizes, overlapping or not; each is placed by its timestamp, so every
// frame is taken once and a frame a later block repeats is skipped. The
// channels are mixed as the analyses mix a sound file's channels
// (MixFrame), so memory grows with the sound's length (one float a frame)
// and not with the number or size of the blocks.

#include <cstddef>
#include <vector>

class ZTSoundGatherer {
public:
  // Frames past this many are dropped (the analysis addresses frames as
  // int): at 48 kHz, 12 hours of sound.
  static const size_t kMaxFrames;

  // Forgets the sound; blocks of channels channels follow.
  void Reset(size_t channels);

  // Adds blockSize frames of each of the channels, the first being frame
  // startFrame of the host's timeline (the first block added fixes where
  // the sound starts). Frames already held are kept as they are; a gap
  // before the block is silence.
  void Add(const float* const* channels, size_t blockSize, long long startFrame);

  // The host's frame number of the sound's first frame.
  long long Origin() const { return origin_; }
  // The sound: the mixed frames up to the last one in which any channel
  // is not zero. Hosts pad the last block with zeros, and the Vamp
  // interface does not say where the sound really ends, so silence at the
  // very end does not count as part of the sound.
  const float* Samples() const { return mix_.data(); }
  size_t SoundFrames() const { return soundFrames_; }

  // Frees the frames (after the analysis) and forgets the sound.
  void Release();

private:
  std::vector<float> mix_;
  size_t channels_ = 1;
  bool started_ = false;
  long long origin_ = 0;
  size_t soundFrames_ = 0;
};
