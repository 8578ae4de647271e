#pragma once
// Reads a rendered sound file back for the synthesis tests.

#include <sndfile.h>

#include <string>
#include <vector>

// The file's samples (first channel); info receives its description.
// Empty when the file cannot be opened.
inline std::vector<float> ReadSound(const std::string& path, SF_INFO* info = nullptr) {
  SF_INFO local{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &local);
  if (info) *info = local;
  if (!f) return {};
  std::vector<float> all(static_cast<size_t>(local.frames) * local.channels);
  sf_readf_float(f, all.data(), local.frames);
  sf_close(f);
  std::vector<float> first(static_cast<size_t>(local.frames));
  for (size_t i = 0; i < first.size(); ++i) first[i] = all[i * local.channels];
  return first;
}
