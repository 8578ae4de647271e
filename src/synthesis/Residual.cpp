#include "synthesis/Residual.h"

#include "formats/NTempFile.h"
#include "host/Progress.h"
#include "model/PartialSet.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundInput.h"
#include "soundfile/SoundSubtraction.h"
#include "synthesis/OscillatorSynth.h"

#include <sndfile.h>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool Fail(wxString* reason, const wxString& text) {
  if (reason) *reason = text;
  return false;
}

wxString Name(const wxString& path) { return wxFileName(path).GetFullName(); }

// Overwrites with silence the frames of the file at path (one channel)
// before first and from last on (0 <= first, last <= the file's frames).
bool SilenceOutside(const wxString& path, sf_count_t first, sf_count_t last) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.fn_str(), SFM_RDWR, &info);
  if (!file) return false;
  const std::vector<float> zeros(4096, 0.0f);
  auto clear = [&](sf_count_t from, sf_count_t to) {
    if (from >= to) return true;
    if (sf_seek(file, from, SEEK_SET | SFM_WRITE) < 0) return false;
    for (sf_count_t k = from; k < to;) {
      const sf_count_t n = std::min<sf_count_t>(to - k, static_cast<sf_count_t>(zeros.size()));
      if (sf_writef_float(file, zeros.data(), n) != n) return false;
      k += n;
    }
    return true;
  };
  const bool ok = clear(0, first) && clear(last, info.frames);
  return sf_close(file) == 0 && ok;
}

} // namespace

bool WriteResidualSound(const ZT_ParSet& set, const wxString& sourcePath, double startTime, double endTime,
                        const wxString& outPath, wxString* reason, int channel) {
  if (reason) reason->clear();
  if (set.count < 1) return Fail(reason, "There are no partials to subtract.");
  if (set.Partial(0)->GetDataTypeCount() < 4)
    return Fail(reason, "The partials have no phases: the residual needs a resynthesis with phase.");

  SF_INFO info{};
  const wxCharBuffer source = sourcePath.fn_str();
  if (!OpenSoundFileForReading(source, info) || info.channels < 1 || info.samplerate < 1)
    return Fail(reason, wxString::Format("The sound file \"%s\" cannot be read.", Name(sourcePath)));

  // The resynthesis goes to a temporary file beside the output, removed on
  // every exit; both steps write float WAV whatever the preferences say.
  StSoundFormatOverride format("WAV (Microsoft)", "32 bit float");
  wxNTempFile synthesis;
  if (!synthesis.Open(outPath))
    return Fail(reason, wxString::Format("The sound file \"%s\" cannot be written.", Name(outPath)));
  synthesis.file().Close();

  // The engine reads the set only.
  ZT_ParSet* partials = const_cast<ZT_ParSet*>(&set);
  if (!SynthWithPhase(partials, synthesis.GetTempName(), info.samplerate, true, true, true, 1.0, 1.0, 1.0,
                      0.0)) {
    if (ProgressCancelled()) return false;
    return Fail(reason, "The partials could not be resynthesized.");
  }
  if (ProgressCancelled()) return false;

  // The difference goes to a second temporary file, so that the output is
  // replaced only once its range has been silenced too.
  wxNTempFile residual;
  if (!residual.Open(outPath))
    return Fail(reason, wxString::Format("The sound file \"%s\" cannot be written.", Name(outPath)));
  residual.file().Close();
  wxString why;
  if (!SubtractSoundFiles(source, synthesis.GetTempName().fn_str(), residual.GetTempName().fn_str(), &why,
                          channel))
    return why.empty() ? false : Fail(reason, why); // empty: cancelled

  if (endTime > startTime) {
    // Frame k lies at k / rate s: the range keeps ceil(start * rate) ..
    // floor(end * rate).
    const double rate = info.samplerate, frames = static_cast<double>(info.frames);
    const auto first = static_cast<sf_count_t>(std::clamp(std::ceil(startTime * rate), 0.0, frames));
    const auto last = static_cast<sf_count_t>(std::clamp(std::floor(endTime * rate) + 1.0, 0.0, frames));
    if (!SilenceOutside(residual.GetTempName(), first, last))
      return Fail(reason, wxString::Format("The sound file \"%s\" cannot be written.", Name(outPath)));
  }
  if (!residual.Commit())
    return Fail(reason, wxString::Format("The sound file \"%s\" cannot be written.", Name(outPath)));
  return true;
}
