/*
 * Writes float WAV fixtures from a per-frame, per-channel sample function, and builds cosine
 * sample functions for them, so the analysis tests need no sound files on disk.
 */
#include "SoundFixtures.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

std::string WriteTestSound(const std::string& dir, const std::string& name, int rate, int channels,
                           long frames, const std::function<float(long, int)>& sample) {
  const std::string path = dir + "/" + name;
  SF_INFO info;
  // Zeroing clears every SF_INFO field the writer does not set, such as frames and sections, so
  // sf_open sees only the rate, channel count and format chosen here.
  std::memset(&info, 0, sizeof info);
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error("cannot write " + path);
  // Samples are interleaved by frame: with 2 channels, frame 3 channel 1 goes to index 3*2+1 = 7.
  std::vector<float> data(static_cast<size_t>(frames) * channels);
  for (long f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) data[f * channels + c] = sample(f, c);
  sf_writef_float(file, data.data(), frames);
  sf_close(file);
  return path;
}

std::function<float(long, int)> Cosine(double amplitude, double frequency, double rate, double phase) {
  return [=](long n, int) {
    // The channel argument is ignored, so every channel gets the same wave; with frequency 1000
    // and rate 8000 one period is 8 frames, and n = 2 gives cos(pi/2) = 0.
    return float(amplitude * std::cos(2.0 * M_PI * frequency * double(n) / rate + phase));
  };
}
