#pragma once
// Reading sound for analysis: the readability check with the format's
// name, positioned block reads, and the analysis buffer centred on a frame.
// All access goes through libsndfile. Main thread (errors are shown through
// the host).

#include <sndfile.h>
#include <wx/string.h>

#include <memory>

// Owns an open SNDFILE and closes it on every exit path.
struct ZTSoundFileCloser {
  void operator()(SNDFILE* file) const {
    if (file) sf_close(file);
  }
};
using ZTSoundFilePtr = std::unique_ptr<SNDFILE, ZTSoundFileCloser>;

// Opens path (bytes in the file system's encoding) read-only into info.
// Null when libsndfile cannot open it.
ZTSoundFilePtr OpenSoundFileForReading(const char* path, SF_INFO& info);

// True when libsndfile can open path for reading.
bool CheckSoundFile(const char* path);
// As above, filling info and the format's name: "unknown", replaced by the
// major format's name and then followed by " " and the subtype's name when
// libsndfile knows them ("WAV (Microsoft) Signed 16 bit PCM"). On failure
// the name is left unchanged.
bool CheckSoundFile(const char* path, SF_INFO& info, wxString& formatName);

// libsndfile's name of the subtype of format (its low 16 bits), or
// "unknown".
wxString SoundSubtypeName(int format);

// Reads count interleaved frames from startFrame into buffer (count *
// channels floats). True only when the seek landed on startFrame and all
// count frames were read. A failed seek is shown as an error, with
// libsndfile's log for the file in the log; a short read is silent.
bool ReadSamples(SNDFILE* file, unsigned startFrame, float* buffer, unsigned count);

// The analyses' mix of one frame: the sum of its channelCount samples, added
// in channel order starting from zero and not divided by the count (two
// full-scale channels mix to 2.0). sampleOf(c) gives channel c's sample.
// Every front end that mixes for an analysis uses this, so that a sound
// given as blocks mixes exactly as the same sound read from its file.
template <typename SampleOf> float MixFrame(int channelCount, SampleOf sampleOf) {
  float s = 0.0f;
  for (int c = 0; c < channelCount; ++c) s += sampleOf(c);
  return s;
}

// Fills dst with length samples (times copies) of one channel, or of the sum
// of all channels when channel == channelCount, for the window of length
// frames centred on centreFrame (first frame centreFrame - (length-1)/2).
// Only frames in [firstFrame, endFrame) are read; the rest of the window is
// zeros, even where the file continues. scratch holds length * channelCount
// floats. Frame f of the window lands at dst[f * copies], and with a single
// channel the copies consecutive samples from that channel onward are
// copied. Needs channel <= channelCount. False when reading failed.
bool FillInputBuffer(int centreFrame, float* dst, float* scratch, SNDFILE* file, unsigned length, int channel,
                     int copies, int channelCount, int firstFrame, int endFrame);
