#pragma once
// Sounds the analysis tests make themselves, written with libsndfile.

#include <functional>
#include <string>

// Writes a float WAV file of frames frames and channels channels at rate
// Hz; sample(frame, channel) gives each value. Returns the path.
std::string WriteTestSound(const std::string& dir, const std::string& name, int rate, int channels,
                           long frames, const std::function<float(long frame, int channel)>& sample);

// A cosine: amplitude * cos(2 pi frequency n / rate + phase).
std::function<float(long, int)> Cosine(double amplitude, double frequency, double rate, double phase = 0.0);
