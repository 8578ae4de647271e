/*
 * Wraps a libsndfile write handle that Open replaces, Write appends to and Close or the destructor
 * releases; the path kept at Open names the file in later write errors.
 */
#include "soundfile/SoundFileWriter.h"

#include "host/HostServices.h"

#include <wx/log.h>

bool SetupMonoSoundInfo(SF_INFO& info, double rate) {
  // Cleared first so that a refused rate leaves no stale format, rate or channel count behind.
  info = SF_INFO{};
  if (!(rate >= 1.0 && rate <= 1.0e6)) {
    ShowErrorDialog(wxString::Format("The sample rate %g Hz cannot be used.", rate), " ");
    return false;
  }
  info.samplerate = static_cast<int>(rate);
  info.channels = 1;
  return true;
}

bool ZTSoundFileWriter::Open(const wxString& path, SF_INFO& info) {
  // A writer reused for another file releases its previous handle before opening.
  Close();
  path_ = path;
  file_ = sf_open(path.fn_str(), SFM_WRITE, &info);
  if (file_) return true;
  // libsndfile says why (a rate the codec does not take, say).
  const wxString reason = sf_strerror(nullptr);
  const wxString message = wxString::Format("Could not open sound file \"%s\"", path);
  wxLogError("%s: %s", message, reason);
  ShowErrorDialog(message, reason);
  return false;
}

bool ZTSoundFileWriter::Write(const float* samples, long count) {
  if (!file_) return false;
  // A zero or negative count writes nothing and counts as success.
  if (count <= 0 || sf_write_float(file_, samples, count) == count) return true;
  const wxString message = wxString::Format("Could not write sound file \"%s\"", path_);
  wxLogError("%s: %s", message, sf_strerror(file_));
  ShowErrorDialog(message, sf_strerror(file_));
  return false;
}

void ZTSoundFileWriter::Close() {
  if (file_) sf_close(file_);
  file_ = nullptr;
}
