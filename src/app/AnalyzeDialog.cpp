/*
 * Builds and runs the analysis dialog. The constructor lays out the file description, the size
 * fields, the channel choice and the time range, plus the amplitude and harmonic controls in
 * sinusoidal mode. Each numeric field is bound by a validator to a static string or a member
 * string. The Analyze button stays disabled until DoOpenFile accepts a file. Editing the size
 * field recomputes the MIDI key and the window, FFT and hop sizes. Validate checks the file, the
 * fields, the resolution, the times and the harmonic settings, in that order. After the values are
 * transferred, GetAnalysisParams turns the bound strings into the parameter map.
 */
#include "app/AnalyzeDialog.h"

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "analysis/HarmonicTracker.h"
#include "dsp/AnalysisWindow.h"
#include "host/HostServices.h"
#include "render/ViewMath.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundInput.h"
#include "ui/WindowUtils.h"

#include "ui/FileDialog.h"
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include <cmath>
#include <cstdlib>

// These are the starting values for the first dialog of the process. The validators write
// confirmed values back into them.
wxString ZTAnalyzeDialog::ampMinStr = "-90";
wxString ZTAnalyzeDialog::ampThreshStr = "-60";
wxString ZTAnalyzeDialog::minFreqStr = "40";
wxString ZTAnalyzeDialog::pvocWindowStr = "4096";
wxString ZTAnalyzeDialog::hopSizeStr = "1024";
bool ZTAnalyzeDialog::timeReassign = false;
// %g drops trailing zeros, so a default of 50 shows as 50 rather than 50.000000.
wxString ZTAnalyzeDialog::harmonicFminStr = wxString::Format("%g", kDefaultFundamentalMinHz);
wxString ZTAnalyzeDialog::harmonicFmaxStr = wxString::Format("%g", kDefaultFundamentalMaxHz);
wxString ZTAnalyzeDialog::harmonicToleranceStr = wxString::Format("%g", kDefaultHarmonicToleranceCents);
bool ZTAnalyzeDialog::harmonicMode = false;
bool ZTAnalyzeDialog::keepInharmonic = false;

namespace {
// Ids for the three controls that the event table routes. All other controls use wxID_ANY.
enum { kIdChooseFile = 100, kIdSizeField, kIdHarmonicMode };

// Parses the leading number of the text. Text with no number gives 0, and trailing characters are
// ignored, so "12abc" gives 12.
double ToNumber(const wxString& text) { return std::strtod(text.utf8_str().data(), nullptr); }
} // namespace

wxBEGIN_EVENT_TABLE(ZTAnalyzeDialog, ZTModalDialog)
  EVT_BUTTON(kIdChooseFile, ZTAnalyzeDialog::OnOpen)
  EVT_TEXT(kIdSizeField, ZTAnalyzeDialog::OnSetResolution)
  EVT_CHECKBOX(kIdHarmonicMode, ZTAnalyzeDialog::OnHarmonicMode)
  EVT_INIT_DIALOG(ZTAnalyzeDialog::OnInitDialog)
wxEND_EVENT_TABLE()

ZTAnalyzeDialog::ZTAnalyzeDialog(const wxString& path, bool phaseVocoder) : phaseVocoder_(phaseVocoder) {
  // The variant and the extra style are set before Create builds the window. Recursive validation
  // makes Validate and the data transfers also reach children of child windows.
  SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
  Create(nullptr, wxID_ANY, phaseVocoder ? "Phase Vocoder Analysis" : "Sinusoidal Partials Analysis");

  const wxTextValidator numeric(wxFILTER_NUMERIC);
  // Makes a right-aligned numeric field. Its validator loads the field from *value and writes the
  // field back into *value on dialog transfers.
  auto field = [&](int id, int width, wxString* value) {
    return new ZTDialogTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), wxTE_RIGHT,
                                wxTextValidator(wxFILTER_NUMERIC, value));
  };
  auto text = [&](const wxString& label) { return new wxStaticText(this, wxID_ANY, label); };

  auto* column = new wxBoxSizer(wxVERTICAL);

  // The sound file.
  auto* fileBox = new wxStaticBoxSizer(wxVERTICAL, this, wxEmptyString);
  auto* fileGrid = new wxFlexGridSizer(2, 4, 8);
  // Adds a label and a "---" placeholder to the two-column grid. It returns the placeholder so
  // DoOpenFile can relabel it.
  auto pair = [&](const char* label) {
    fileGrid->Add(text(label), 0, wxALIGN_RIGHT);
    auto* value = text("---");
    fileGrid->Add(value, 1, wxEXPAND);
    return value;
  };
  pathValue_ = pair("Sound File:");
  formatValue_ = pair("Format:");
  rateValue_ = pair("Sampling Rate:");
  channelsValue_ = pair("Channels:");
  durationValue_ = pair("Duration:");
  // The value column takes any extra width.
  fileGrid->AddGrowableCol(1);
  fileBox->Add(fileGrid, 0, wxEXPAND | wxALL, 6);
  fileBox->Add(new wxButton(this, kIdChooseFile, "Choose File..."), 0, wxALIGN_RIGHT | wxALL, 6);
  column->Add(fileBox, 0, wxEXPAND | wxALL, 10);

  if (!phaseVocoder) {
    column->Add(new wxCheckBox(this, wxID_ANY, "Perform time reassignment transient sharpening", wxDefaultPosition,
                               wxDefaultSize, 0, wxGenericValidator(&timeReassign)),
                0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  }

  auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
  if (!phaseVocoder) {
    sizeRow->Add(text("Frequency Resolution:"), 0, wxALIGN_CENTER_VERTICAL);
    // Both modes use the same field id, so OnSetResolution reacts whether the field holds a
    // resolution or a window size.
    sizeField_ = field(kIdSizeField, 50, &minFreqStr);
    sizeRow->Add(sizeField_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    sizeRow->Add(text("Hz"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    sizeRow->Add(text("MIDI Keynumber:"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 16);
    keyLabel_ = text("-");
    keyLabel_->SetMinSize(wxSize(110, -1));
    sizeRow->Add(keyLabel_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  } else {
    sizeRow->Add(text("Analysis Window Size:"), 0, wxALIGN_CENTER_VERTICAL);
    sizeField_ = field(kIdSizeField, 50, &pvocWindowStr);
    sizeRow->Add(sizeField_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    sizeRow->Add(text("Analysis Hop Size:"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 16);
    // UpdateWindowSize overwrites the hop field whenever the window size changes.
    hopField_ = field(wxID_ANY, 50, &hopSizeStr);
    sizeRow->Add(hopField_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  }
  column->Add(sizeRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

  // The spaces widen the label before SetSizerAndFit sizes the dialog. This leaves room for the
  // numbers that are filled in later.
  sizesLabel_ = text("Window size: -          FFT size: -          Hop size: -              ");
  column->Add(sizesLabel_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

  auto* channelRow = new wxBoxSizer(wxHORIZONTAL);
  channelRow->Add(text("Analysis Channel: "), 0, wxALIGN_CENTER_VERTICAL);
  channels_ = new wxChoice(this, wxID_ANY);
  channels_->SetMinSize(wxSize(160, -1));
  channelRow->Add(channels_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  column->Add(channelRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

  auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
  timeRow->Add(text("Start Time:"), 0, wxALIGN_CENTER_VERTICAL);
  // The start and end times are bound to member strings, not statics, so each dialog starts from
  // the file it opens.
  startField_ = field(wxID_ANY, 80, &startStr_);
  timeRow->Add(startField_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  timeRow->Add(text("sec."), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  timeRow->Add(text("End Time:"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 16);
  endField_ = field(wxID_ANY, 80, &endStr_);
  timeRow->Add(endField_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  timeRow->Add(text("sec."), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  column->Add(timeRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

  if (!phaseVocoder) {
    auto* ampGrid = new wxFlexGridSizer(3, 6, 4);
    ampGrid->Add(text("Minimum Amplitude Threshold:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    ampGrid->Add(field(wxID_ANY, 60, &ampMinStr));
    ampGrid->Add(text("dB"), 0, wxALIGN_CENTER_VERTICAL);
    ampGrid->Add(text("Amplitude Threshold Under Peak:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    ampGrid->Add(field(wxID_ANY, 60, &ampThreshStr));
    ampGrid->Add(text("dB"), 0, wxALIGN_CENTER_VERTICAL);
    column->Add(ampGrid, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

    // The harmonic mode: a fundamental is followed and each of its
    // harmonics becomes one partial while the sound is voiced.
    auto* harmonicBox = new wxStaticBoxSizer(wxVERTICAL, this, "Harmonic Partials");
    // Only this checkbox has an event id. Toggling it enables or disables the four harmonic
    // controls below.
    harmonicCheck_ = new wxCheckBox(this, kIdHarmonicMode, "Follow the fundamental: one partial per harmonic",
                                    wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&harmonicMode));
    harmonicBox->Add(harmonicCheck_, 0, wxALL, 6);
    auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
    rangeRow->Add(text("Fundamental From:"), 0, wxALIGN_CENTER_VERTICAL);
    fminField_ = field(wxID_ANY, 60, &harmonicFminStr);
    rangeRow->Add(fminField_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    rangeRow->Add(text("Hz  To:"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    fmaxField_ = field(wxID_ANY, 60, &harmonicFmaxStr);
    rangeRow->Add(fmaxField_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    rangeRow->Add(text("Hz"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    harmonicBox->Add(rangeRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
    auto* toleranceRow = new wxBoxSizer(wxHORIZONTAL);
    toleranceRow->Add(text("Harmonic Tolerance:"), 0, wxALIGN_CENTER_VERTICAL);
    toleranceField_ = field(wxID_ANY, 60, &harmonicToleranceStr);
    toleranceRow->Add(toleranceField_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    toleranceRow->Add(text("cents"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    harmonicBox->Add(toleranceRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
    keepInharmonicCheck_ =
        new wxCheckBox(this, wxID_ANY, "Keep the peaks off the harmonics as ordinary partials", wxDefaultPosition,
                       wxDefaultSize, 0, wxGenericValidator(&keepInharmonic));
    harmonicBox->Add(keepInharmonicCheck_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
    column->Add(harmonicBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  }

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
  analyze_ = new wxButton(this, wxID_OK, "Analyze");
  analyze_->SetDefault();
  // The button stays disabled until DoOpenFile accepts a file. Validate also refuses while no file
  // is chosen.
  analyze_->Enable(false);
  buttons->Add(analyze_, 0, wxLEFT, 12);
  column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(column);
  InstallDefaultAccelerators();

  if (!path.empty()) {
    const wxString toOpen = path;
    // Opening the file waits until the event loop runs the dialog. If a file has been chosen by
    // then, the given path is dropped.
    CallAfter([this, toOpen] {
      if (path_.empty()) DoOpenFile(toOpen);
    });
  }
  // Fill the key number and sizes line once the dialog runs.
  CallAfter([this] {
    // A text event from the size field, as if the user had edited it.
    wxCommandEvent changed(wxEVT_TEXT, kIdSizeField);
    OnSetResolution(changed);
  });
}

void ZTAnalyzeDialog::OnInitDialog(wxInitDialogEvent&) {
  // The handler does not skip the event, so it loads the bound values into the controls itself. It
  // then sets the harmonic fields' enabled state from the stored mode.
  TransferDataToWindow();
  EnableHarmonicFields(harmonicMode);
  sizeField_->SetFocus();
  // Selects the whole value, so typing replaces it.
  sizeField_->SetSelection(-1, -1);
}

// A sinusoidal analysis needs a resolution its window sizes can use; the
// dialog stays open on anything else.
static bool AcceptResolution(bool phaseVocoder, wxTextCtrl* field) {
  // In the phase-vocoder dialog the size field holds a window size, not a resolution. So only
  // sinusoidal mode checks it here.
  if (phaseVocoder || IsUsableResolution(static_cast<float>(ToNumber(field->GetValue())))) return true;
  ShowErrorDialog("The frequency resolution must be above 0 Hz and at most 20000 Hz.", " ");
  field->SetFocus();
  return false;
}


bool ZTAnalyzeDialog::Validate() {
  // The checks run in order and stop at the first failure. With no file, Validate fails without a
  // message. Each of the last three checks shows its own error, so at most one of those appears.
  return !path_.empty() && ZTModalDialog::Validate() && AcceptResolution(phaseVocoder_, sizeField_) &&
         CheckTimes() && CheckHarmonicSettings();
}

void ZTAnalyzeDialog::OnHarmonicMode(wxCommandEvent& event) { EnableHarmonicFields(event.IsChecked()); }

void ZTAnalyzeDialog::EnableHarmonicFields(bool on) {
  // These controls are null in the phase-vocoder dialog, which never creates them.
  for (wxWindow* w : {static_cast<wxWindow*>(fminField_), static_cast<wxWindow*>(fmaxField_),
                      static_cast<wxWindow*>(toleranceField_), static_cast<wxWindow*>(keepInharmonicCheck_)})
    if (w) w->Enable(on);
}

bool ZTAnalyzeDialog::CheckHarmonicSettings() {
  // Nothing is checked in phase-vocoder mode or while the harmonic mode is off. The values are
  // read from the controls themselves, because Validate runs before the transfer to the bound
  // strings.
  if (phaseVocoder_ || !harmonicCheck_ || !harmonicCheck_->GetValue()) return true;
  ZTFundamentalSettings fundamental;
  fundamental.fminHz = ToNumber(fminField_->GetValue());
  fundamental.fmaxHz = ToNumber(fmaxField_->GetValue());
  ZTHarmonicSettings harmonic;
  harmonic.toleranceCents = ToNumber(toleranceField_->GetValue());
  // sampleRate_ is the chosen file's rate, or 44100 before any file is chosen.
  harmonic.sampleRate = sampleRate_;
  const wxString problem = HarmonicSettingsProblem(fundamental, harmonic, sampleRate_);
  if (problem.empty()) return true;
  ShowErrorDialog(problem, " ");
  // The field the sentence is about: the tolerance once the range is fine.
  wxTextCtrl* culprit =
      FundamentalSettingsProblem(fundamental, sampleRate_).empty() ? toleranceField_ : fminField_;
  culprit->SetFocus();
  culprit->SetSelection(-1, -1);
  return false;
}

bool ZTAnalyzeDialog::CheckTimes() {
  using namespace zt_analysis_keys;
  ZTPropertyMap times;
  // Like the harmonic check, this reads the controls and not the bound strings, which are not
  // filled until after validation.
  times[kStartTime] = wxVariant(ToNumber(startField_->GetValue()));
  times[kEndTime] = wxVariant(ToNumber(endField_->GetValue()));
  // The file's duration, cut down to whole milliseconds by DoOpenFile.
  times[kFileEndTime] = wxVariant(duration_);
  const wxString problem = AnalysisTimeProblem(times, fileFrames_, static_cast<int>(sampleRate_));
  if (problem.empty()) return true;
  ShowAnalysisError(path_, problem);
  return false;
}

void ZTAnalyzeDialog::GetAnalysisParams(ZTPropertyMap& params) const {
  using namespace zt_analysis_keys;
  // Reads the bound strings, so it gives the just-confirmed values only after
  // TransferDataFromWindow. Before that, the strings hold the values last confirmed.
  params[kFrequencyResolution] = wxVariant(ToNumber(minFreqStr));
  params[kPVOCWindowSize] = wxVariant(ToNumber(pvocWindowStr));
  params[kPVOCHopSize] = wxVariant(ToNumber(hopSizeStr));
  params[kStartTime] = wxVariant(ToNumber(startStr_));
  params[kEndTime] = wxVariant(ToNumber(endStr_));
  params[kFileEndTime] = wxVariant(duration_);
  // Without a choice (too many channels to list) all channels are mixed.
  const int channel = channels_->GetSelection();
  // With a list shown and two or more channels, the mix entry's index equals the channel count:
  // for stereo, Left is 0, Right is 1 and the mix is 2. Both branches therefore give the same
  // value for the mix. A mono file lists only the mix entry, at index 0.
  params[kAnalysisChannel] = wxVariant(static_cast<long>(channel == wxNOT_FOUND ? channelCount_ : channel));
  params[kAmplitudeMinimum] = wxVariant(ToNumber(ampMinStr));
  params[kAmplitudePeakThresh] = wxVariant(ToNumber(ampThreshStr));
  params[kTimeReassignment] = wxVariant(timeReassign);
  // The phase-vocoder dialog never asks for the harmonic mode.
  params[kHarmonic] = wxVariant(!phaseVocoder_ && harmonicMode);
  params[kHarmonicFmin] = wxVariant(ToNumber(harmonicFminStr));
  params[kHarmonicFmax] = wxVariant(ToNumber(harmonicFmaxStr));
  params[kHarmonicTolerance] = wxVariant(ToNumber(harmonicToleranceStr));
  params[kHarmonicKeepInharmonic] = wxVariant(keepInharmonic);
}

void ZTAnalyzeDialog::OnSetResolution(wxCommandEvent&) {
  if (!phaseVocoder_ && keyLabel_) {
    const double v = ToNumber(sizeField_->GetValue());
    // 1.4426950408889634 is 1/ln 2, so this computes 12·log2(v/440)+69. For example, 440 Hz gives
    // key 69 and 220 Hz gives key 57.
    const double k = 12.0 * std::log(v / 440.0) * 1.4426950408889634 + 69.0;
    // Zero makes k minus infinity, and a negative v fails the first test, so both show "-".
    // Frequencies below key 0, about 8.18 Hz, also show "-".
    if (v >= 0 && k >= 0) keyLabel_->SetLabel(wxString::Format("%.3f (%s)", k, NoteNameForKey(k)));
    else keyLabel_->SetLabel("-");
  }
  UpdateWindowSize();
}

void ZTAnalyzeDialog::UpdateWindowSize() {
  const float v = static_cast<float>(ToNumber(sizeField_->GetValue()));
  int fft = 0, window = 0, hop = 0;
  // Both branches compute all three sizes from the field's value and the current sample rate.
  if (phaseVocoder_) ComputePVOCParams(v, static_cast<float>(sampleRate_), fft, window, hop);
  else ComputeWindowSize(v, static_cast<float>(sampleRate_), fft, window, hop);
  sizesLabel_->SetLabel(wxString::Format("Window size: %d   FFT size: %d   Hop size: %d", window, fft, hop));
  // ChangeValue sets the hop without sending a text event.
  if (phaseVocoder_ && hopField_) hopField_->ChangeValue(wxString::Format("%d", hop));
}

void ZTAnalyzeDialog::OnOpen(wxCommandEvent&) {
  ZTFileDialog dialog(this, "Select a sound file", wxPathOnly(path_), wxEmptyString,
                      "All files|*.*|AIFF files|*.aiff|AIF files|*.aif|WAV files|*.wav|snd files|*.snd|"
                      "CAF files|*.caf",
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  // The file dialog starts in the current file's folder, or in no particular folder before any
  // file is chosen.
  if (dialog.ShowModal() == wxID_OK) DoOpenFile(dialog.GetPath());
}

bool ZTAnalyzeDialog::DoOpenFile(const wxString& path) {
  SF_INFO info{};
  wxString formatName = "unknown";
  // On failure nothing is changed, so the previous file and fields stay.
  if (!CheckSoundFile(path.fn_str(), info, formatName)) {
    ShowErrorDialog("Error opening file \"" + FileNameFromPath(path) + "\". This is not a valid sound file.",
                    wxEmptyString);
    return false;
  }
  WarnSoundFormatCheck(&info, path, wxEmptyString);
  path_ = path;
  pathValue_->SetLabel(FileNameFromPath(path));
  pathValue_->SetToolTip(path);
  formatValue_->SetLabel(formatName);
  rateValue_->SetLabel(wxString::Format("%d", info.samplerate));
  channelsValue_->SetLabel(wxString::Format("%d", info.channels));
  // The sizes depend on the sample rate, so they are recomputed only when the rate changes.
  if (info.samplerate != sampleRate_) {
    sampleRate_ = info.samplerate;
    UpdateWindowSize();
  }
  fileFrames_ = info.frames;
  // A sample rate of 0 gives a duration of 0. Otherwise the duration is cut down to whole
  // milliseconds: 44101 frames at 44100 Hz are 1.0000227 s, shown as 00:00:01.000 and stored as
  // 1.0.
  const double seconds = info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : 0.0;
  const long whole = static_cast<long>(std::floor(seconds));
  const long millis = static_cast<long>(std::floor((seconds - whole) * 1000.0));
  durationValue_->SetLabel(wxTimeSpan(0, 0, whole, millis).Format("%H:%M:%S.%l"));
  duration_ = whole + millis / 1000.0;
  // Each new file resets the range to the whole file, as rounded above.
  startField_->ChangeValue("0.0");
  endField_->ChangeValue(wxString::Format("%.3f", duration_));

  const int c = info.channels;
  channels_->Clear();
  // Above 126 channels no list is offered. The empty, disabled choice then returns wxNOT_FOUND,
  // which GetAnalysisParams turns into the mix.
  if (c > 126) {
    channels_->Enable(false);
  } else {
    channels_->Enable(true);
    if (c == 2) {
      channels_->Append("Left");
      channels_->Append("Right");
    } else if (c > 2) {
      // Channels are numbered from 1 on screen, while the selection index starts at 0. A mono file
      // gets no entries here.
      for (int i = 1; i <= c; ++i) channels_->Append(wxString::Format("%d", i));
    }
    channels_->Append("Mix All Channels");
    // The mix entry, always the last, is selected by default.
    channels_->SetSelection(channels_->GetCount() - 1);
  }
  channelCount_ = c;
  analyze_->Enable(true);
  // The labels have changed, so the layout is redone and the dialog refitted to their new widths.
  Layout();
  Fit();
  return true;
}
