#pragma once
// The benchmarks' synthetic sounds: seconds of mono 16-bit WAV at rate Hz,
// written once into the run's temporary folder as name, or into the folder
// that ZOLTA_BENCH_SOUNDS names, where they stay for other programs (the
// peers' timings of bench/pvoc-peer.sh, compare-outputs.sh). next(t) gives
// the sample at t seconds; it is called once per sample in time order, so
// it may carry a phase or a noise generator from call to call.

#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

template <class NextSample>
std::string WriteBenchWav(const std::string& name, int rate, double seconds, NextSample next) {
  const char* kept = std::getenv("ZOLTA_BENCH_SOUNDS");
  const char* tmp = kept && *kept ? kept : std::getenv("TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/" + name;
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  const long frames = long(seconds * rate);
  std::vector<float> block(4096);
  for (long start = 0; start < frames; start += long(block.size())) {
    const long n = std::min<long>(long(block.size()), frames - start);
    for (long i = 0; i < n; ++i) block[i] = next(double(start + i) / rate);
    sf_writef_float(file, block.data(), n);
  }
  sf_close(file);
  return path;
}
