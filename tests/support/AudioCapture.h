#pragma once
// A sound device for tests on machines without a sound card: an ALSA
// configuration in the test's private HOME whose default device is ALSA's
// file plugin over the null device. Everything a stream plays on it lands
// in one file as interleaved stereo 32-bit floats, and with no clock behind
// it the stream runs as fast as its callback. Header-only: the core, GUI
// and command-line tests share it.

#include "support/SineFit.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Writes $HOME/.asoundrc making the capture file at path the default
// device, and points ALSA_CONFIG_PATH (inherited by child processes) at a
// configuration that reads only that file: no other device is probed and no
// plugin library is loaded. Call before the audio library starts.
inline void UseCaptureDevice(const std::string& path) {
  const char* home = std::getenv("HOME");
  const std::string dir = home ? home : ".";
  std::ofstream(dir + "/.asoundrc") << "pcm.!default { type file; slave.pcm { type null }; file \"" << path
                                    << "\"; format \"raw\" }\n";
  std::ofstream(dir + "/alsa.conf") << "<" << dir << "/.asoundrc>\n";
  setenv("ALSA_CONFIG_PATH", (dir + "/alsa.conf").c_str(), 1);
}

// An ALSA configuration (for ALSA_CONFIG_PATH) with no usable device at
// all: its only device leads to one that does not exist, so probing it
// makes ALSA report errors (which must not reach the terminal).
inline std::string NoDeviceAlsaConfig(const std::string& dir) {
  const std::string path = dir + "/no-device.conf";
  std::ofstream(path) << "pcm.!default { type plug; slave.pcm \"nothing_here\" }\n";
  return path;
}

inline long CaptureSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// What a stream played: the two channels from byte offset on.
struct Capture {
  std::vector<float> left, right;

  // First and one past the last frame whose left sample exceeds level in
  // magnitude; both 0 when none does.
  void Extent(float level, size_t* first, size_t* last) const {
    *first = *last = 0;
    for (size_t i = 0; i < left.size(); ++i)
      if (std::fabs(left[i]) > level) {
        if (*last == 0) *first = i;
        *last = i + 1;
      }
  }
  double Seconds(float level = 1e-3f) const {
    size_t first = 0, last = 0;
    Extent(level, &first, &last);
    return double(last - first) / 44100.0;
  }
};

inline Capture ReadCapture(const std::string& path, long offset) {
  Capture c;
  std::ifstream in(path, std::ios::binary);
  in.seekg(offset);
  float frame[2];
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
    c.left.push_back(frame[0]);
    c.right.push_back(frame[1]);
  }
  return c;
}

// Least-squares amplitude of a sinusoid of hz in x[first, last) at 44100 Hz.
inline double AmplitudeAt(const std::vector<float>& x, size_t first, size_t last, double hz) {
  return FitSinusoid(x, first, last, 2.0 * M_PI * hz / 44100.0, nullptr);
}
