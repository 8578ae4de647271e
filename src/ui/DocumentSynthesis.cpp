// ZTDocument: rendering the document's partials into a sound file (the
// oscillator, inverse-FFT and phase-vocoder methods) and the subtraction
// of one sound file from another.
//
// The rendering itself is the core's (synthesis/RenderToFile.h): here the
// window's settings become its request and its account the status line.
// The subtraction checks each input as soon as it is chosen. Both write
// beside the target under a temporary name and rename over it once
// complete, in the format the output's extension names.

#include "host/HostServices.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundFileWriter.h"
#include "soundfile/SoundSubtraction.h"
#include "synthesis/OutputSoundFormat.h"
#include "synthesis/PVOCSynth.h"
#include "synthesis/RenderToFile.h"
#include "synthesis/SubtractionInputs.h"
#include "synthesis/SynthModel.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/FileDialog.h"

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
  ZTRenderRequest request;
  request.method = command == kCmdPVOCSynthesis ? ZTSynthMethod::kPhaseVocoder : SynthMethodFromSetting(synthMethod);
  // The transport window's controls, when they are to count.
  if (const SynthModel* model = SynthModel::SetupSynthModel()) request.controls = ZTSynthControls::OfModel(*model);
  request.applyControls = synthApplyControls;
  request.selectionOnly = synthSelectionOnly;
  request.sampleRate = sampleRate;
  request.sourceName = GetTitle();
  const ZTRenderResult result = RenderPartialsToFile(partials.get(), path, request);
  SetStatusText(result.statusLine, 0);
  return result.outcome != ZTRenderOutcome::kFailed;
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
  // Each input is checked as soon as it is chosen, so that the output is
  // asked for only when the two can be subtracted.
  ZTSubtractionInput source, subtrahend;
  ZTFileDialog sourceDialog(this, "Select source sound...", DocumentFolder(), wxString(), "*.*", wxFD_OPEN);
  if (sourceDialog.ShowModal() != wxID_OK) return;
  if (!CheckSubtractionInput(sourceDialog.GetPath(), &source)) return;
  ZTFileDialog subtrahendDialog(this, "Select sound to subtract...", wxFileName(source.path).GetPath(), wxString(),
                                "*.*", wxFD_OPEN);
  if (subtrahendDialog.ShowModal() != wxID_OK) return;
  if (!CheckSubtractionInput(subtrahendDialog.GetPath(), &subtrahend)) return;
  if (!CheckSubtractionRates(source, subtrahend)) return;

  const wxString extension = PreferredSoundExtension();
  const wxString suggested = extension.empty() ? wxString("residual") : "residual." + extension;
  ZTFileDialog outputDialog(this, "Save output sound as:", wxFileName(source.path).GetPath(), suggested,
                            SoundWildcard(extension), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (outputDialog.ShowModal() != wxID_OK) return;
  const wxString output = outputDialog.GetPath();
  wxString fileFormat;
  if (!ChooseOutputFileFormat(output, wxString(), &fileFormat)) return;
  StSoundFormatOverride formats(fileFormat, wxString());
  if (!OutputFormatUsable(source.sampleRate)) return;

  wxString reason;
  bool done = false;
  {
    StProgressDialog progress("Subtract", "Subtracting files...");
    done = SubtractSoundFiles(source.path.fn_str(), subtrahend.path.fn_str(), output.fn_str(), &reason);
  }
  if (!done && !reason.empty())
    ShowErrorDialog("Error writing file \"" + wxFileName(output).GetFullName() + "\"", reason);
}
