// ZTDocument: rendering the document's partials into a sound file (the
// oscillator, inverse-FFT and phase-vocoder methods) and the subtraction
// of one sound file from another.
//
// Every output is written beside its target under a temporary name and
// renamed over it once complete, so a failed rendering or subtraction
// leaves no partly written file and an existing file keeps its content. A
// failure is shown naming the file and the reason. A cancelled rendering
// keeps what was rendered (a shorter, valid file).

#include "app/CommandIds.h"
#include "app/FileDialog.h"
#include "formats/NTempFile.h"
#include "host/HostServices.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundFileWriter.h"
#include "soundfile/SoundSubtraction.h"
#include "synthesis/OscillatorSynth.h"
#include "synthesis/PVOCSynth.h"
#include "synthesis/SynthModel.h"
#include "ui/Document.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cstring>

namespace {

// The extension of the preferred sound file format ("aiff" by default).
wxString PreferredSoundExtension() {
  wxString name, extension;
  ReadPref("sound_file_format", &name);
  GetNamedSoundFileFormat(name, &extension);
  return extension;
}

wxString SoundWildcard(const wxString& extension) { return extension.empty() ? "*.*" : "*." + extension; }

// Checks the preferred output format for one channel at rate before any
// file is made; a refusal has been shown.
bool OutputFormatUsable(double rate) {
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  return SetupMonoSoundInfo(info, rate) && SetupDefaultSoundFormat(&info);
}

wxString OpenErrorText(int error) {
  return error ? wxString(std::strerror(error)) : wxString("it cannot be created");
}

} // namespace

void ZTDocument::GetSaveSoundPathname(wxString& path) {
  const wxString extension = PreferredSoundExtension();
  wxFileName name(path.empty() ? GetTitle() : path);
  const wxString directory = path.empty() ? DocumentFolder() : name.GetPath();
  const wxString file = extension.empty() ? name.GetName() : name.GetName() + "." + extension;
  ZTFileDialog dialog(this, "Save output sound as:", directory, file, SoundWildcard(extension),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  path = dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

bool ZTDocument::RenderSoundFile(int command, const wxString& path) {
  ZT_ParSet* set = partials.get();
  const bool pvoc = command == kCmdPVOCSynthesis;
  const bool inverseFFT = !pvoc && synthMethod == 2;
  if (inverseFFT && !SynthModel::SetupSynthModel()) return false;
  if (!OutputFormatUsable(inverseFFT ? 44100.0 : sampleRate)) return false;

  wxNTempFile temp;
  if (!temp.Open(path)) {
    ShowErrorDialog(wxString::Format("Could not open sound file \"%s\"", path),
                    OpenErrorText(temp.OpenError()));
    return false;
  }
  temp.file().Close();
  wxLogMessage("Synthesizing to file: %s\n", path);

  bool done = false;
  const bool hasSel = set->hasSelection;
  if (pvoc) {
    done = SynthOverlapPVOC(set, temp.GetTempName(), sampleRate);
  } else if (inverseFFT) {
    if (SynthBusy()) {
      ShowErrorDialog(wxString::Format("Could not synthesize \"%s\"", wxFileName(path).GetFullName()),
                      "Sound is playing; stop it first.");
      return false;
    }
    gSynthControl->selectionOnly = synthSelectionOnly && hasSel;
    gSynthControl->startTime = -1.0f;
    done = SynthModel::SynthToFile(set, temp.GetTempName(), synthApplyControls);
  } else {
    const bool all = synthSelectionOnly ? !hasSel : true;
    double timeScale = 1.0, pitchRatio = 1.0, ampGain = 1.0, noiseGain = 1.0;
    if (synthApplyControls && gSynthControl) {
      timeScale = gSynthControl->timeScale;
      pitchRatio = gSynthControl->pitchRatio;
      ampGain = gSynthControl->ampGain;
      noiseGain = gSynthControl->noiseGain;
    }
    done = SynthWithPhase(set, temp.GetTempName(), sampleRate, all, synthMethod == 1, true, timeScale,
                          pitchRatio, ampGain, noiseGain);
  }
  // The engines have shown why they failed; the temporary file goes.
  if (!done) return false;
  if (!temp.Commit()) {
    ShowErrorDialog(wxString::Format("Could not write sound file \"%s\"", path),
                    "it could not be put in place");
    return false;
  }
  return true;
}

void ZTDocument::OnSynthesizeToFile(wxCommandEvent& event) {
  const int command = event.GetId();
  if (!partials || partials->count < 1) return;
  if (command == kCmdPVOCSynthesis && !ValidPVOCPartials(partials.get())) {
    ShowInvalidPVOCError();
    return;
  }
  wxString path = lastSynthPath;
  if (command == kCmdSynthToNewFile || path.empty()) GetSaveSoundPathname(path);
  if (path.empty()) return;
  if (RenderSoundFile(command, path)) lastSynthPath = path;
}

void ZTDocument::OnSubtractSounds(wxCommandEvent&) {
  ZTFileDialog sourceDialog(this, "Select source sound...", DocumentFolder(), wxString(), "*.*", wxFD_OPEN);
  if (sourceDialog.ShowModal() != wxID_OK) return;
  const wxString source = sourceDialog.GetPath();
  ZTFileDialog subtrahendDialog(this, "Select sound to subtract...", wxFileName(source).GetPath(), wxString(),
                                "*.*", wxFD_OPEN);
  if (subtrahendDialog.ShowModal() != wxID_OK) return;
  const wxString subtrahend = subtrahendDialog.GetPath();

  const wxString extension = PreferredSoundExtension();
  const wxString suggested = extension.empty() ? wxString("residual") : "residual." + extension;
  ZTFileDialog outputDialog(this, "Save output sound as:", wxFileName(source).GetPath(), suggested,
                            SoundWildcard(extension), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (outputDialog.ShowModal() != wxID_OK) return;
  const wxString output = outputDialog.GetPath();
  if (!OutputFormatUsable(44100.0)) return;

  wxString reason;
  bool done = false;
  {
    StProgressDialog progress("Subtract", "Subtracting files...");
    done = SubtractSoundFiles(source.fn_str(), subtrahend.fn_str(), output.fn_str(), &reason);
  }
  if (!done && !reason.empty())
    ShowErrorDialog("Error writing file \"" + wxFileName(output).GetFullName() + "\"", reason);
}
