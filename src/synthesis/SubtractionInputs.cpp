/*
 * Checks the two sound files of a subtraction before an output is asked for. Each input is opened
 * to read its rate and channel count, and then the pair must share one rate. Every refusal is
 * shown through ShowErrorDialog and returns false.
 */
#include "synthesis/SubtractionInputs.h"

#include "host/HostServices.h"
#include "soundfile/SoundInput.h"

#include <wx/filename.h>

namespace {
// As many channels as the subtraction sums.
constexpr int kMaxSubtractionChannels = 128;

wxString Quoted(const wxString& path) { return "\"" + wxFileName(path).GetFullName() + "\""; }
} // namespace

bool CheckSubtractionInput(const wxString& path, ZTSubtractionInput* input) {
  SF_INFO info{};
  ZTSoundFilePtr file = OpenSoundFileForReading(path.fn_str(), info);
  if (!file) {
    // When the file exists, libsndfile's last error text is shown; otherwise the message plainly
    // says the file is missing.
    const wxString why = wxFileName::FileExists(path) ? wxString(sf_strerror(nullptr)) : wxString("no such file");
    ShowErrorDialog(Quoted(path) + " cannot be subtracted", "it cannot be read as a sound file: " + why);
    return false;
  }
  // A rate below 1 Hz is refused here as well as a channel count outside 1 to 128.
  if (info.channels < 1 || info.channels > kMaxSubtractionChannels || info.samplerate < 1) {
    ShowErrorDialog(Quoted(path) + " cannot be subtracted",
                    wxString::Format("it has %d channels; only 1 to %d can be subtracted", info.channels,
                                     kMaxSubtractionChannels));
    return false;
  }
  // input is written only after every check has passed, so a refused file leaves it untouched.
  input->path = path;
  input->sampleRate = info.samplerate;
  input->channels = info.channels;
  return true;
}

bool CheckSubtractionRates(const ZTSubtractionInput& source, const ZTSubtractionInput& subtrahend) {
  // Rates are compared exactly as whole hertz; 44100 against 48000 is refused.
  if (source.sampleRate == subtrahend.sampleRate) return true;
  ShowErrorDialog("The sample rates differ",
                  wxString::Format("%s is at %d Hz and %s at %d Hz; both sounds must have the same rate",
                                   Quoted(source.path), source.sampleRate, Quoted(subtrahend.path),
                                   subtrahend.sampleRate));
  return false;
}
