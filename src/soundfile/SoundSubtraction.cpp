/*
 * Streams two sound files block by block into a one-channel difference written under a temporary
 * name. SubtractSoundFiles opens both inputs, checks their rates and channel counts, and sets the
 * output format from the sound-format settings. Then, for each block of a, it reads the matching
 * block of b while b lasts, reduces a to one channel or its channel sum, subtracts b's channel sum
 * and writes the result. StTempSoundFile owns the output until Commit renames it over the target;
 * any earlier return lets its destructor delete the partial file.
 */
#include "soundfile/SoundSubtraction.h"

#include "host/Progress.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundInput.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Frames per block; each input's buffer holds this many frames of all its channels.
constexpr sf_count_t kBlockFrames = 4096;
// Caps channels so each input's block buffer stays within 4096 × 128 floats.
constexpr int kMaxChannels = 128;

// A sound file being written under a temporary name in the target's folder.
// Commit closes it and renames it over the target; otherwise the
// destructor closes and deletes it.
class StTempSoundFile {
public:
  StTempSoundFile(const std::string& target, SF_INFO& info) : target_(target) {
    // mkstemp replaces the trailing XXXXXX in place, so it needs a writable copy; building on the
    // target's path keeps the temporary file in the target's folder for the rename.
    tempPath_ = target + ".XXXXXX";
    std::vector<char> name(tempPath_.begin(), tempPath_.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return;
    tempPath_ = name.data();
    // mkstemp makes the file private; give it the mode a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    // SF_TRUE hands the descriptor to libsndfile, which closes it with the file; when the open
    // fails it is closed here instead.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file_) {
      close(fd);
      std::remove(tempPath_.c_str());
      tempPath_.clear();
    }
  }
  ~StTempSoundFile() {
    if (file_) sf_close(file_);
    if (!tempPath_.empty()) std::remove(tempPath_.c_str());
  }
  StTempSoundFile(const StTempSoundFile&) = delete;
  StTempSoundFile& operator=(const StTempSoundFile&) = delete;

  SNDFILE* get() const { return file_; }
  bool Commit() {
    // Closed before renaming so the data is flushed; a failed close or rename keeps tempPath_, so
    // the destructor still removes the file.
    const bool closed = sf_close(file_) == 0;
    file_ = nullptr;
    if (!closed || std::rename(tempPath_.c_str(), target_.c_str()) != 0) return false;
    tempPath_.clear();
    return true;
  }

private:
  std::string target_, tempPath_;
  SNDFILE* file_ = nullptr;
};

bool Fail(wxString* reason, const wxString& text) {
  if (reason) *reason = text;
  return false;
}

wxString Name(const char* path) { return wxFileName(wxString(path, wxConvFile)).GetFullName(); }

// Sums each frame's channels into sums.
void SumChannels(const float* frames, sf_count_t count, int channels, float* sums) {
  for (sf_count_t k = 0; k < count; ++k) {
    const float* frame = frames + k * channels;
    float s = 0.0f;
    for (int c = 0; c < channels; ++c) s += frame[c];
    sums[k] = s;
  }
}

// Copies one channel of each frame into samples.
void TakeChannel(const float* frames, sf_count_t count, int channels, int channel, float* samples) {
  for (sf_count_t k = 0; k < count; ++k) samples[k] = frames[k * channels + channel];
}

} // namespace

bool SubtractSoundFiles(const char* a, const char* b, const char* out, wxString* reason, int channelOfA) {
  if (reason) reason->clear();
  SF_INFO infoA, infoB;
  ZTSoundFilePtr fileA = OpenSoundFileForReading(a, infoA);
  if (!fileA) return Fail(reason, "cannot open \"" + Name(a) + "\" as a sound file");
  ZTSoundFilePtr fileB = OpenSoundFileForReading(b, infoB);
  if (!fileB) return Fail(reason, "cannot open \"" + Name(b) + "\" as a sound file");
  if (infoA.samplerate != infoB.samplerate)
    return Fail(reason, wxString::Format("the sample rates differ (%d Hz and %d Hz)", infoA.samplerate,
                                         infoB.samplerate));
  for (const SF_INFO* info : {&infoA, &infoB})
    if (info->channels < 1 || info->channels > kMaxChannels)
      return Fail(reason, wxString::Format("%d channels: only 1 to %d can be subtracted", info->channels,
                                           kMaxChannels));

  SF_INFO outInfo;
  std::memset(&outInfo, 0, sizeof outInfo);
  outInfo.samplerate = infoA.samplerate;
  outInfo.channels = 1;
  if (!SetupDefaultSoundFormat(&outInfo)) return Fail(reason, "the output sound format cannot be used");
  StTempSoundFile output(out, outInfo);
  if (!output.get()) return Fail(reason, "cannot create \"" + Name(out) + "\"");

  std::vector<float> blockA(static_cast<size_t>(kBlockFrames) * infoA.channels);
  std::vector<float> blockB(static_cast<size_t>(kBlockFrames) * infoB.channels);
  std::vector<float> result(kBlockFrames), sumsB(kBlockFrames);

  // Only a's length drives the loop; leftB counts b's unread frames so that b is no longer read
  // once it ends.
  const sf_count_t totalA = infoA.frames;
  sf_count_t doneA = 0, leftB = infoB.frames;
  while (doneA < totalA) {
    // A cancel returns without setting reason, so reason stays empty as cleared above.
    if (!SetReadProgress(static_cast<double>(doneA), static_cast<double>(totalA), false)) return false;
    const sf_count_t n = std::min(kBlockFrames, totalA - doneA);
    if (sf_readf_float(fileA.get(), blockA.data(), n) != n)
      return Fail(reason, "read error in \"" + Name(a) + "\"");
    sf_count_t nB = 0;
    if (leftB > 0) {
      nB = std::min(kBlockFrames, leftB);
      if (sf_readf_float(fileB.get(), blockB.data(), nB) != nB)
        return Fail(reason, "read error in \"" + Name(b) + "\"");
      leftB -= nB;
    }
    if (channelOfA >= 0 && channelOfA < infoA.channels)
      TakeChannel(blockA.data(), n, infoA.channels, channelOfA, result.data());
    else
      SumChannels(blockA.data(), n, infoA.channels, result.data());
    // Past b's end, used is less than n and the rest of the block is a alone; with n 4096 and 1000
    // frames of b left, only the first 1000 are subtracted.
    const sf_count_t used = std::min(n, nB);
    SumChannels(blockB.data(), used, infoB.channels, sumsB.data());
    for (sf_count_t k = 0; k < used; ++k) result[k] -= sumsB[k];
    if (sf_writef_float(output.get(), result.data(), n) != n)
      return Fail(reason, "write error in \"" + Name(out) + "\"");
    doneA += n;
  }
  if (!output.Commit()) return Fail(reason, "cannot finish \"" + Name(out) + "\"");
  return true;
}
