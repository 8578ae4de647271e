// ZTDocument: the fundamental and the harmonic commands. View > Show
// Fundamental draws the fundamental over the partials (computed in the
// background, ui/FundamentalLayer.h); Edit > Distill Harmonics... joins
// the fragments on each harmonic into one partial per harmonic (one undo
// step); Edit > Select Harmonic Number... selects the partials of one
// harmonic. The work is the core's (analysis/FundamentalTracker.h,
// editing/HarmonicEdits.h); this file asks, shows and keeps the window in
// step.

#include "analysis/AnalysisParams.h"
#include "analysis/FundamentalTracker.h"
#include "analysis/Spectrogram.h"
#include "editing/HarmonicEdits.h"
#include "formats/SaveData.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "model/Partial.h"
#include "soundfile/SoundInput.h"
#include "ui/Document.h"
#include "ui/FundamentalLayer.h"
#include "ui/HarmonicDialogs.h"
#include "ui/Modifiers.h"
#include "ui/View.h"
#include "ui/WindowState.h"

#include <wx/filename.h>

namespace {

// The name the fundamental estimated from the partials goes by.
const char* const kFromPartials = "the partials";

} // namespace

wxString ZTDocument::ReadableSourceSound(int* channel) const {
  wxString problem;
  const wxString path = SpectrogramSourcePath(channel, &problem);
  if (path.empty() || !wxFileName::FileExists(path)) return wxString();
  SF_INFO info{};
  if (!OpenSoundFileForReading(path.fn_str(), info) || info.frames < 1 || info.samplerate < 1) return wxString();
  return path;
}

void ZTDocument::FundamentalRange(double* fminHz, double* fmaxHz) const {
  *fminHz = ZTDistillDialog::Settings().fminHz;
  *fmaxHz = ZTDistillDialog::Settings().fmaxHz;
  double low = 0.0, high = 0.0;
  if (infoMap && GetPropertyValue(*infoMap, "FundamentalMin", low) &&
      GetPropertyValue(*infoMap, "FundamentalMax", high) && low > 0.0 && high > low) {
    *fminHz = low;
    *fmaxHz = high;
  }
}

bool ZTDocument::ShowFundamental(bool show) {
  if (!fundamental) return false;
  if (!show) {
    fundamental->Cancel();
    fundamental->SetShown(false);
    if (view) view->Refresh(false);
    return true;
  }
  double fmin = 0.0, fmax = 0.0;
  FundamentalRange(&fmin, &fmax);
  int channel = kSpectrogramMix;
  const wxString sound = ReadableSourceSound(&channel);
  if (!sound.empty()) {
    // A channel the file lacks, or the channel count (all mixed), reads
    // the sum, as the analysis did.
    const double end = partials && partials->count > 0 && std::isfinite(partials->endTime) ? partials->endTime : 0.0;
    fundamental->SetShown(true);
    fundamental->FromSound(std::string(sound.fn_str()), channel, fmin, fmax, sourceStartTime, end);
  } else if (partials && partials->count > 0) {
    // The core's estimate from the partials runs on the main thread.
    ZTFundamentalTrack track;
    {
      StProgressDialog progress("Show Fundamental", "Estimating the fundamental from the partials...");
      track = EstimatePartialsFundamental(*partials, fmin, fmax);
    }
    if (ProgressCancelled()) return false;
    fundamental->SetTrack(track, kFromPartials, partials.get());
    fundamental->SetShown(true);
    SetStatusText(track.VoicedCount() > 0
                      ? wxString::Format("Fundamental (from the partials): %d of %zu frames voiced",
                                         track.VoicedCount(), track.frames.size())
                      : wxString("Fundamental (from the partials): no voiced frame (no fundamental found)"),
                  0);
  } else {
    SetStatusText("Fundamental: this document has no partials and names no source sound.", 0);
    return false;
  }
  if (view) view->Refresh(false);
  return true;
}

void ZTDocument::FollowFundamentalSource() {
  if (!fundamental || !fundamental->Shown() || fundamental->Busy() || fundamental->Source().empty()) return;
  int channel = kSpectrogramMix;
  wxString problem;
  const bool stale = fundamental->Source() == kFromPartials
                         ? fundamental->Basis() != partials.get() // a new set: opened, reverted, imported
                         : SpectrogramSourcePath(&channel, &problem) != fundamental->Source();
  if (!stale) return;
  fundamental->Forget();
  // Only the background computation runs from here: an estimate from the
  // partials would need a progress dialog nobody asked for.
  if (!ReadableSourceSound(&channel).empty()) {
    ShowFundamental(true);
    return;
  }
  fundamental->SetShown(false);
  SetStatusText("Fundamental: hidden, as what it was computed from has changed. View > Show Fundamental shows it "
                "again.",
                0);
  if (view) view->Refresh(false);
}

void ZTDocument::OnShowFundamental(wxCommandEvent&) { ShowFundamental(!(fundamental && fundamental->Shown())); }

bool ZTDocument::DoDistillHarmonics(const ZTDistillSettings& asked, const wxString& sound, int channel) {
  if (!partials || partials->count == 0) return false;
  StEditCommand scope(*this);
  ZTDistillSettings settings = asked;
  ZTFundamentalTrack track;
  ZTEditResult result;
  {
    StProgressDialog progress("Distill Harmonics", "Distilling harmonics...");
    if (!sound.empty()) {
      ZTPropertyMap params;
      if (channel >= 0) params[zt_analysis_keys::kAnalysisChannel] = wxVariant(static_cast<long>(channel));
      // The track's times then start where the partials' do.
      params[zt_analysis_keys::kStartTime] = wxVariant(sourceStartTime);
      ZTFundamentalSettings tracking;
      tracking.fminHz = settings.fminHz;
      tracking.fmaxHz = settings.fmaxHz;
      unsigned rate = 0;
      // A failure is shown where it is found; a cancel shows nothing.
      if (!TrackSoundFundamental(sound, params, tracking, track, rate)) return false;
      settings.fundamental = &track;
    }
    result = DistillHarmonics(*partials, settings);
  }
  if (ProgressCancelled() && !result.dataChanged) return false;
  if (!result.Refused() && !result.done)
    SetStatusText("Distill Harmonics: no partial lies on a harmonic of the fundamental; nothing changed.", 0);
  const bool changed = ApplyEdit(result) && result.dataChanged;
  if (changed) {
    SetStatusText(wxString::Format("Distill Harmonics: %d partials now.", partials->count), 0);
    // The estimate from the partials was of the partials before.
    if (fundamental && fundamental->Source() == kFromPartials) {
      fundamental->Forget();
      if (fundamental->Shown()) ShowFundamental(true);
    }
  }
  return changed;
}

void ZTDocument::OnDistillHarmonics(wxCommandEvent&) {
  if (!partials || partials->count == 0) return;
  StEditCommand scope(*this);
  int channel = kSpectrogramMix;
  const wxString sound = ReadableSourceSound(&channel);
  double rate = sampleRate;
  if (!sound.empty()) {
    SF_INFO info{};
    if (OpenSoundFileForReading(sound.fn_str(), info)) rate = info.samplerate;
  }
  ZTDistillDialog dialog(sound.empty() ? wxString() : wxFileName(sound).GetFullName(), rate);
  if (dialog.ShowModal() != wxID_OK) return;
  DoDistillHarmonics(dialog.Settings(), dialog.FromSound() ? sound : wxString(), channel);
}

bool ZTDocument::RefuseIfNoHarmonicsToExport() const {
  if (ZTWindowState::ExportFormat() != kExportSdif1HRM || !partials) return false;
  for (int i = 0; i < partials->count; ++i)
    if (partials->Partial(i)->harmonic > 0) return false;
  ShowErrorDialog(wxString::Format("The document \"%s\" has no harmonic partials to export as SDIF 1HRM.", GetTitle()),
                  "SDIF 1HRM holds only the partials that follow a harmonic of the fundamental. Analyze with "
                  "the harmonic mode, or use Edit > Distill Harmonics..., first.");
  return true;
}

bool ZTDocument::DoSelectHarmonicNumber(int k, int mode) {
  return partials && ApplyEdit(SelectHarmonicNumber(*partials, k, mode));
}

void ZTDocument::OnSelectHarmonicNumber(wxCommandEvent&) {
  if (!partials || partials->count == 0) return;
  // The keys held as the command runs offer the mode, as for the other
  // rule-based selections.
  ZTSelectHarmonicDialog dialog(ZTModifiers::SelectionMode(ZTModifiers::HeldKeys()));
  if (dialog.ShowModal() != wxID_OK) return;
  DoSelectHarmonicNumber(dialog.Number(), dialog.Mode());
}
