#pragma once
// Running the built plugin as a Vamp host does: loaded by the host SDK's
// loader through VAMP_PATH, fed blocks of a chosen size and step with
// their timestamps, the last one padded with zeros.

#include <vamp-hostsdk/Plugin.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The plugin's key as hosts name it.
constexpr const char* kPluginKey = "zolta-vamp:zolta-partials";

// Loads "ZOLTA Partials" from the build's plugin folder for sounds at
// rate Hz, with the loader's adapters named by adapterFlags (0 for none).
std::unique_ptr<Vamp::Plugin> LoadPartialsPlugin(float rate, int adapterFlags = 0);

// A sound as a host holds it: frames of channels, interleaved.
struct HostSound {
  int rate = 0;
  int channels = 0;
  std::vector<float> frames; // frameCount * channels
  size_t FrameCount() const { return channels > 0 ? frames.size() / channels : 0; }
};

// The sound file at path, read with libsndfile as hosts read it.
HostSound ReadHostSound(const std::string& path);

struct HostRun {
  size_t blockSize = 4096;
  size_t stepSize = 4096;
  std::map<std::string, float> parameters;
  // Blocks of zeros after the sound, as some hosts send.
  int extraBlocks = 0;
};

// Initialises plugin for sound's channels and run's sizes, sets the
// parameters, feeds the blocks (block k starts at frame k * step, until a
// block starts at or after the sound's end; at least one block) and
// returns every feature of every output, those of process() before those
// of getRemainingFeatures(). Fails the test when initialise refuses.
Vamp::Plugin::FeatureSet RunPlugin(Vamp::Plugin& plugin, const HostSound& sound, const HostRun& run);
