// ZTDocument: the spectrogram under the partials. The commands choose what
// the underlay shows (the source sound or the residual) and point it at
// the sound; the picture itself is the underlay's (SpectrogramUnderlay.h).
// A sound that cannot be read is said once in the status bar and the
// underlay goes off: never a dialog, so nothing can loop.

#include "model/PropertyMap.h"
#include "soundfile/SoundInput.h"
#include "synthesis/Residual.h"
#include "ui/Document.h"
#include "ui/FileDialog.h"
#include "ui/SpectrogramUnderlay.h"
#include "ui/View.h"

#include <wx/filename.h>
#include <wx/statusbr.h>

namespace {

// Why path gives no sound (it does not exist, or libsndfile cannot read
// it); empty when it can be read, with info filled.
wxString SoundProblem(const wxString& path, SF_INFO& info) {
  if (!wxFileName::FileExists(path)) return wxString::Format("the sound \"%s\" is missing", path);
  if (!OpenSoundFileForReading(path.fn_str(), info))
    return wxString::Format("the sound \"%s\" cannot be read", path);
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 1)
    return wxString::Format("the sound \"%s\" holds no samples", path);
  return wxString();
}

} // namespace

wxString ZTDocument::SpectrogramSourcePath(int* channel, wxString* problem) const {
  *channel = kSpectrogramMix;
  if (underlay && !underlay->ChosenPath().empty()) return underlay->ChosenPath();
  wxString input;
  if (infoMap && GetPropertyValue(*infoMap, "InputFile", input) && !input.empty()) {
    wxFileName name(input);
    if (!name.IsAbsolute()) name.MakeAbsolute(DocumentFolder());
    // The analysis writes the channel index, or the channel count for the
    // sum of all channels.
    long index = -1;
    if (GetPropertyValue(*infoMap, "InputChannel", index)) *channel = static_cast<int>(index);
    return name.GetFullPath();
  }
  if (!sourceSoundPath.empty()) return sourceSoundPath;
  *problem = "this document names no source sound";
  return wxString();
}

void ZTDocument::ShowUnderlayProblem(const wxString& problem) {
  wxString text = problem;
  while (text.EndsWith(".")) text.RemoveLast();
  SetStatusText("Spectrogram: " + text + ". Choose a sound with View > Choose Spectrogram Sound...", 0);
  if (view) view->Refresh(false);
}

bool ZTDocument::SetUnderlaySound(const wxString& path, int channel) {
  SF_INFO info{};
  const wxString problem = SoundProblem(path, info);
  if (!problem.empty()) {
    underlay->SetShown(false);
    ShowUnderlayProblem(problem);
    return false;
  }
  // A channel the file lacks (or the channel count: the sum) reads the sum.
  if (channel < 0 || channel >= info.channels) channel = kSpectrogramMix;
  underlay->SetSource(std::string(path.fn_str()), channel, static_cast<double>(info.frames) / info.samplerate,
                      info.samplerate);
  return true;
}

bool ZTDocument::ShowSpectrogram(bool show) {
  if (!underlay) return false;
  if (!show) {
    underlay->SetShown(false);
    underlay->Cancel();
    if (view) view->Refresh(false);
    return true;
  }
  bool ready = false;
  if (underlay->ShowsResidual() && !underlay->ResidualPath().empty()) {
    ready = SetUnderlaySound(underlay->ResidualPath(), kSpectrogramMix);
  } else {
    underlay->SetShowsResidual(false);
    int channel = kSpectrogramMix;
    wxString problem;
    const wxString path = SpectrogramSourcePath(&channel, &problem);
    if (path.empty()) {
      underlay->SetShown(false);
      ShowUnderlayProblem(problem);
      return false;
    }
    ready = SetUnderlaySound(path, channel);
    underlay->SetSourceName(path);
  }
  if (!ready) return false;
  underlay->SetShown(true);
  // A problem said before is over (other texts stay).
  const wxString status = GetStatusBar() ? GetStatusBar()->GetStatusText(0) : wxString();
  if (status.StartsWith("Spectrogram") || status.StartsWith("Residual")) SetStatusText(wxString(), 0);
  if (view) view->Refresh(false);
  return true;
}

void ZTDocument::FollowUnderlaySource() {
  if (!underlay || !underlay->Shown() || underlay->ShowsResidual() || !underlay->ChosenPath().empty()) return;
  int channel = kSpectrogramMix;
  wxString problem;
  if (SpectrogramSourcePath(&channel, &problem) != underlay->SourceName()) ShowSpectrogram(true);
}

bool ZTDocument::DoUpdateResidual() {
  if (!underlay || !partials || partials->count < 1) return false;
  int channel = kSpectrogramMix;
  wxString problem;
  const wxString source = SpectrogramSourcePath(&channel, &problem);
  SF_INFO info{};
  if (problem.empty()) problem = SoundProblem(source, info);
  if (!problem.empty()) {
    ShowUnderlayProblem(problem);
    return false;
  }
  // A new file each time: the worker may still be reading the old one.
  ZTOwnedTempFile fresh(wxFileName::CreateTempFileName("zolta-residual"));
  if (fresh.Path().empty()) {
    SetStatusText("Residual: no temporary file can be made", 0);
    return false;
  }
  const bool selection = partials->hasSelection && partials->selEndTime > partials->selStartTime;
  wxString reason;
  const bool done =
      WriteResidualSound(*partials, source, selection ? partials->selStartTime : 0.0,
                         selection ? partials->selEndTime : 0.0, fresh.Path(), &reason, channel);
  if (!done) {
    SetStatusText(reason.empty() ? wxString("Residual cancelled.") : "Residual: " + reason, 0);
    return false;
  }
  underlay->AdoptResidualFile(fresh.Release());
  underlay->SetShowsResidual(true);
  return ShowSpectrogram(true);
}

bool ZTDocument::ShowResidual(bool show) {
  if (!underlay) return false;
  if (show) return DoUpdateResidual();
  underlay->SetShowsResidual(false);
  return ShowSpectrogram(underlay->Shown());
}

bool ZTDocument::ChooseSpectrogramSound(const wxString& path) {
  if (!underlay) return false;
  SF_INFO info{};
  const wxString problem = SoundProblem(path, info);
  if (!problem.empty()) {
    ShowUnderlayProblem(problem);
    return false;
  }
  underlay->SetChosenPath(path);
  underlay->SetShowsResidual(false); // the residual was of the other sound
  return ShowSpectrogram(true);
}

void ZTDocument::OnShowSpectrogram(wxCommandEvent&) { ShowSpectrogram(!(underlay && underlay->Shown())); }

void ZTDocument::OnShowResidual(wxCommandEvent&) {
  ShowResidual(!(underlay && underlay->Shown() && underlay->ShowsResidual()));
}

void ZTDocument::OnUpdateResidual(wxCommandEvent&) { DoUpdateResidual(); }

void ZTDocument::OnChooseSpectrogramSound(wxCommandEvent&) {
  ZTFileDialog dialog(this, "Choose the sound for the spectrogram:", DocumentFolder(), wxString(), "*.*",
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return;
  ChooseSpectrogramSound(dialog.GetPath());
}
