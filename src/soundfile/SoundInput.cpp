/*
 * Wraps libsndfile reads for analysis: opening into a self-closing pointer, naming formats,
 * positioned block reads and a zero-padded analysis window. FillInputBuffer builds the window in
 * scratch as interleaved frames, reading only the part inside the allowed region through
 * ReadSamples, then reduces it to one channel or the MixFrame sum in dst.
 */
#include "soundfile/SoundInput.h"

#include "host/HostServices.h"

#include <wx/log.h>

#include <cstring>

ZTSoundFilePtr OpenSoundFileForReading(const char* path, SF_INFO& info) {
  // Zeroed so every field starts at zero before sf_open fills info.
  std::memset(&info, 0, sizeof info);
  return ZTSoundFilePtr(sf_open(path, SFM_READ, &info));
}

bool CheckSoundFile(const char* path) {
  SF_INFO info;
  return OpenSoundFileForReading(path, info) != nullptr;
}

namespace {
bool FormatName(int format, wxString& name) {
  SF_FORMAT_INFO formatInfo;
  std::memset(&formatInfo, 0, sizeof formatInfo);
  formatInfo.format = format;
  // Fails when libsndfile has no entry for the value or gives no name, leaving name unchanged.
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &formatInfo, sizeof formatInfo) != 0 || !formatInfo.name)
    return false;
  name = wxString::FromUTF8(formatInfo.name);
  return true;
}
} // namespace

bool CheckSoundFile(const char* path, SF_INFO& info, wxString& formatName) {
  ZTSoundFilePtr file = OpenSoundFileForReading(path, info);
  if (!file) return false;
  formatName = "unknown";
  wxString part;
  // The two masks split one format word; a known subtype is appended even when the major format's
  // name stayed "unknown".
  if (FormatName(info.format & SF_FORMAT_TYPEMASK, part)) formatName = part;
  if (FormatName(info.format & SF_FORMAT_SUBMASK, part)) formatName += " " + part;
  return true;
}

wxString SoundSubtypeName(int format) {
  wxString name;
  if (!FormatName(format & SF_FORMAT_SUBMASK, name)) name = "unknown";
  return name;
}

bool ReadSamples(SNDFILE* file, unsigned startFrame, float* buffer, unsigned count) {
  // sf_seek returns the new frame position or -1, so anything other than startFrame counts as a
  // failed seek.
  const sf_count_t position = sf_seek(file, static_cast<sf_count_t>(startFrame), SEEK_SET);
  if (position != static_cast<sf_count_t>(startFrame)) {
    wxString message = wxString::Format("sf_seek to location %d, returned %d, ", static_cast<int>(startFrame),
                                        static_cast<int>(static_cast<uint32_t>(position)));
    message += wxString::FromUTF8(sf_strerror(file));
    ShowErrorDialog("Error, sound file seek failed.", message);
    char log[1024] = {0};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    log[sizeof log - 1] = '\0';
    wxLogMessage("sflog: %s", wxString::FromUTF8(log));
    return false;
  }
  // A zero-frame read needs only the seek.
  if (count == 0) return true;
  return sf_readf_float(file, buffer, static_cast<sf_count_t>(count)) == static_cast<sf_count_t>(count);
}

bool FillInputBuffer(int centreFrame, float* dst, float* scratch, SNDFILE* file, unsigned length, int channel,
                     int copies, int channelCount, int firstFrame, int endFrame) {
  // Positions in 64 bits: a centre near INT_MAX must not wrap.
  long long pos = static_cast<long long>(centreFrame) - static_cast<long long>((length - 1) / 2);
  unsigned placed = 0;
  const size_t frameValues = static_cast<size_t>(channelCount);
  const auto zeroFrame = [&](unsigned frame) {
    std::memset(scratch + frame * frameValues, 0, sizeof(float) * frameValues);
  };

  // Frames before firstFrame or before 0 become zeros, stopping early if endFrame is reached or
  // the window fills.
  while ((pos < firstFrame || pos < 0) && pos < endFrame && placed < length) {
    zeroFrame(placed);
    ++pos;
    ++placed;
  }
  // d is the number of frames to read: the rest of the window, cut at endFrame; pos 95 with 10
  // frames left and endFrame 100 gives d 5.
  long long d = pos < 0 ? 0 : static_cast<long long>(length - placed);
  if (pos >= endFrame)
    d = 0;
  else if (pos + d >= endFrame)
    d = endFrame - pos;
  if (placed < length && d > 0) {
    if (!ReadSamples(file, static_cast<unsigned>(pos), scratch + placed * frameValues,
                     static_cast<unsigned>(d)))
      return false;
  }
  placed += static_cast<unsigned>(d);
  // Once the read has reached endFrame, the frames after it in the window are zeros.
  while (pos + d >= endFrame && placed < length) {
    zeroFrame(placed);
    ++placed;
  }
  // A negative pos that never reached the region leaves nothing read;
  // whatever of the window remains is silence too.
  while (placed < length) zeroFrame(placed++);

  // A channel equal to channelCount selects the mix, each mixed value written copies times.
  if (channel == channelCount) {
    for (unsigned f = 0; f < length; ++f) {
      const float* frame = scratch + f * frameValues;
      const float s = MixFrame(channelCount, [frame](int c) { return frame[c]; });
      for (int k = 0; k < copies; ++k) dst[f * copies + k] = s;
    }
  } else if (copies == 1) {
    // The common case, one value per frame, as a plain strided copy.
    const float* from = scratch + channel;
    for (unsigned f = 0; f < length; ++f) dst[f] = from[f * frameValues];
  } else {
    for (unsigned f = 0; f < length; ++f)
      std::memcpy(dst + f * copies, scratch + f * frameValues + channel, sizeof(float) * copies);
  }
  return true;
}
