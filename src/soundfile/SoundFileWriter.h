#pragma once
// A one-channel float sound file opened for writing with libsndfile, closed
// on every exit path. The synthesis writers share it.

#include <sndfile.h>
#include <wx/string.h>

// Fills info for one channel at rate (truncated to an integer). Shows
// "The sample rate <rate> Hz cannot be used." and returns false for a rate
// outside [1 Hz, 1 MHz].
bool SetupMonoSoundInfo(SF_INFO& info, double rate);

class ZTSoundFileWriter {
public:
  ZTSoundFileWriter() = default;
  ~ZTSoundFileWriter() { Close(); }
  ZTSoundFileWriter(const ZTSoundFileWriter&) = delete;
  ZTSoundFileWriter& operator=(const ZTSoundFileWriter&) = delete;

  // Opens path with info (format, rate and channels set). On failure logs
  // and shows "Could not open sound file \"<path>\"" with libsndfile's
  // reason and returns false.
  bool Open(const wxString& path, SF_INFO& info);
  // Writes count samples. On a short write logs and shows
  // "Could not write sound file \"<path>\"" and returns false.
  bool Write(const float* samples, long count);
  void Close();

private:
  SNDFILE* file_ = nullptr;
  wxString path_;
};
