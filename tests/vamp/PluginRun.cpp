/*
 * Loads the built plugin through the host SDK's loader, reads a sound file into interleaved floats
 * with libsndfile, and drives a plugin through setParameter, initialise, process and
 * getRemainingFeatures in that order. RunPlugin copies each block out of the interleaved frames
 * into one buffer per channel, pads past the sound's end with zeros, then sends any extra silent
 * blocks and appends every output's features in arrival order.
 */
#include "PluginRun.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <vamp-hostsdk/PluginLoader.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::unique_ptr<Vamp::Plugin> LoadPartialsPlugin(float rate, int adapterFlags) {
  // The loader reads VAMP_PATH once, when first used.
  static const bool pathSet = setenv("VAMP_PATH", ZOLTA_VAMP_DIR, 1) == 0;
  // The static runs setenv only on the first call, so later calls check that same result.
  EXPECT_TRUE(pathSet);
  return std::unique_ptr<Vamp::Plugin>(
      Vamp::HostExt::PluginLoader::getInstance()->loadPlugin(kPluginKey, rate, adapterFlags));
}

HostSound ReadHostSound(const std::string& path) {
  HostSound sound;
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
    return sound;
  }
  sound.rate = info.samplerate;
  sound.channels = info.channels;
  sound.frames.resize(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_float(file, sound.frames.data(), info.frames);
  sf_close(file);
  // A short read leaves zeros from the resize in the tail and fails the test.
  EXPECT_EQ(got, info.frames);
  return sound;
}

Vamp::Plugin::FeatureSet RunPlugin(Vamp::Plugin& plugin, const HostSound& sound, const HostRun& run) {
  Vamp::Plugin::FeatureSet all;
  const auto gather = [&all](const Vamp::Plugin::FeatureSet& some) {
    for (const auto& [output, list] : some) all[output].insert(all[output].end(), list.begin(), list.end());
  };
  for (const auto& [name, value] : run.parameters) plugin.setParameter(name, value);
  // Parameters are set before initialise.
  if (!plugin.initialise(sound.channels, run.stepSize, run.blockSize)) {
    ADD_FAILURE() << "initialise refused " << sound.channels << " channels, step " << run.stepSize << ", block "
                  << run.blockSize;
    // A refused initialise gives an empty feature set.
    return all;
  }
  const size_t frames = sound.FrameCount();
  std::vector<std::vector<float>> block(sound.channels, std::vector<float>(run.blockSize));
  std::vector<const float*> pointers(sound.channels);
  for (int c = 0; c < sound.channels; ++c) pointers[c] = block[c].data();
  size_t blocks = 0;
  // The blocks == 0 term gives an empty sound one silent block; 10000 frames at step 4096 give
  // blocks at 0, 4096 and 8192.
  for (size_t start = 0; start < frames || blocks == 0; start += run.stepSize, ++blocks) {
    for (int c = 0; c < sound.channels; ++c)
      for (size_t i = 0; i < run.blockSize; ++i)
        block[c][i] = start + i < frames ? sound.frames[(start + i) * sound.channels + c] : 0.0f;
    gather(plugin.process(pointers.data(), Vamp::RealTime::frame2RealTime(static_cast<long>(start), sound.rate)));
  }
  // Extra blocks are silence, timed from blocks * step: after three blocks of 4096 the first is at
  // frame 12288.
  for (auto& channel : block) std::fill(channel.begin(), channel.end(), 0.0f);
  for (int extra = 0; extra < run.extraBlocks; ++extra, ++blocks)
    gather(plugin.process(pointers.data(),
                          Vamp::RealTime::frame2RealTime(static_cast<long>(blocks * run.stepSize), sound.rate)));
  gather(plugin.getRemainingFeatures());
  return all;
}
