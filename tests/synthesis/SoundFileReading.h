#pragma once
// Rendering to sound files in the synthesis tests: the output format they
// expect, and reading a rendered file back.

#include <sndfile.h>
#include <wx/config.h>

#include <string>
#include <vector>

// Empties the test run's preference store and sets the sound output to
// 32-bit float WAV, which keeps every rendered value as computed.
inline void UseFloatWavOutput() {
  wxConfigBase::Get()->DeleteAll();
  wxConfigBase::Get()->Write("sound_file_format", wxString("WAV (Microsoft)"));
  wxConfigBase::Get()->Write("sound_data_format", wxString("32 bit float"));
}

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
