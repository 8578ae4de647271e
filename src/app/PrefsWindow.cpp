/*
 * Builds the preferences dialog as four notebook pages of controls, each carrying a validator
 * bound to one preference key. OnInitDialog loads every key into its control, and OK writes them
 * back through the same validators. The stream-ID check box enables its row's label, field and
 * hint by their fixed ids. The constructor posts a check event carrying the stored state, so the
 * row starts enabled or disabled to match that state.
 */
#include "app/PrefsWindow.h"

#include "app/AudioDevices.h"
#include "app/PrefsValidators.h"
#include "soundfile/SoundFileFormats.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(ZTPrefsWindow, ZTModalDialog)
  EVT_CHECKBOX(ZTPrefsWindow::kIdOpenStreamID, ZTPrefsWindow::OnStreamIDCheck)
  EVT_INIT_DIALOG(ZTPrefsWindow::OnInitDialog)
wxEND_EVENT_TABLE()

namespace {

// One row: label, control, hint.
void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, wxWindow* control, const wxString& hint,
            int labelId = wxID_ANY, int hintId = wxID_ANY) {
  // Labels are right-aligned in the first column so they line up against the controls. The
  // optional ids let a caller find the label and hint later, as the stream-ID row does.
  grid->Add(new wxStaticText(parent, labelId, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  grid->Add(control, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(new wxStaticText(parent, hintId, hint), 0, wxALIGN_CENTER_VERTICAL);
}

// The template type picks the text validator's specialization: int fields read and write whole
// numbers, and double fields are shown with "%g", so 0.01 shows as "0.01".
template <typename T> wxTextCtrl* NumberField(wxWindow* parent, const char* key, int id = wxID_ANY) {
  // Each control is named after its key.
  return new ZTDialogTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT,
                              ZTPrefsTextValidator<T>(key), key);
}

// Makes a check box bound to a bool key and named after it. The id is given only where an event
// handler must find the box.
wxCheckBox* Check(wxWindow* parent, const char* label, const char* key, int id = wxID_ANY) {
  return new wxCheckBox(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, ZTPrefsValidator<bool>(key), key);
}

} // namespace

ZTPrefsWindow::ZTPrefsWindow() {
  SetWindowVariant(wxWINDOW_VARIANT_SMALL);
  // Transfers and validation otherwise visit only direct children. These controls sit on notebook
  // pages and inside static boxes, so they would be skipped.
  SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
  Create(nullptr, wxID_ANY, "Preferences");

  // A stored device that no longer exists is replaced by the default one
  // before the dialog shows, so the choice starts on a real device.
  {
    wxString stored;
    ReadPref("portaudio_output_device", &stored);
    const std::vector<wxString> devices = AudioOutputDeviceNames();
    // If the stored name is not among the devices found now, the default device's name is written.
    // This write happens even if the dialog is later cancelled.
    if (std::find(devices.begin(), devices.end(), stored) == devices.end())
      wxConfigBase::Get()->Write("portaudio_output_device", AudioDefaultOutputDeviceName());
  }

  notebook_ = new wxNotebook(this, wxID_ANY);
  notebook_->AddPage(MakeGeneralPage(), "General");
  notebook_->AddPage(MakeAnalysisFilesPage(), "Analysis Files");
  notebook_->AddPage(MakeSoundOutputPage(), "Sound File Output");
  notebook_->AddPage(MakeAudioPage(), "Audio");

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(notebook_, 1, wxEXPAND | wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->Add(ok, 0, wxLEFT, 12);
  column->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  // The dialog is fitted to the sizer's minimum size, which includes the notebook holding all four
  // pages.
  SetSizerAndFit(column);
  InstallDefaultAccelerators();

  bool open = false;
  ReadPref("sdif_open_requested_streamid", &open);
  // The event is posted, not processed now, so OnStreamIDCheck runs from the event loop once the
  // dialog is up. The event's int carries the stored state, which IsChecked reads.
  wxCommandEvent check(wxEVT_CHECKBOX, kIdOpenStreamID);
  check.SetInt(open ? 1 : 0);
  wxPostEvent(this, check);
}

wxWindow* ZTPrefsWindow::MakeGeneralPage() {
  auto* page = new wxPanel(notebook_);
  auto* column = new wxBoxSizer(wxVERTICAL);
  // Three columns, matching AddRow's label, control and hint, with 6-pixel gaps.
  auto* grid = new wxFlexGridSizer(3, 6, 6);
  // Kept so OnInitDialog can focus this field and select its text.
  firstField_ = NumberField<double>(page, "export_frame_resampling_interval");
  AddRow(grid, page, "Frame resampling interval for export:", firstField_, "sec. (default 0.01)");
  AddRow(grid, page, "Analysis frequency tracking drift limit:", NumberField<double>(page, "an_frequency_drift_limit"),
         "0..1 (default 0.75)");
  column->Add(grid, 0, wxALL, 10);

  auto* box = new wxStaticBoxSizer(wxVERTICAL, page, "View options:");
  box->Add(Check(box->GetStaticBox(), "Draw all partials at all zoom levels", "view_draw_all_partials"), 0, wxALL, 4);
  box->Add(Check(box->GetStaticBox(), "Highlight zero amplitude breakpoints", "view_highlight_zeroamp_points"), 0,
           wxALL, 4);
  box->Add(Check(box->GetStaticBox(), "Open new documents zoomed to fit", "view_open_zoomed_to_fit"), 0, wxALL, 4);
  auto* viewGrid = new wxFlexGridSizer(3, 6, 6);
  AddRow(viewGrid, box->GetStaticBox(), "Minimum amplitude shading intensity:",
         NumberField<int>(box->GetStaticBox(), "view_min_amp_shading"), "0..255 (default 235)");
  AddRow(viewGrid, box->GetStaticBox(), "Line width:", NumberField<int>(box->GetStaticBox(), "view_line_width"),
         "pixels (default 3)");
  box->Add(viewGrid, 0, wxALL, 4);
  column->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

  auto* spectrogram = new wxStaticBoxSizer(wxVERTICAL, page, "Spectrogram:");
  wxWindow* inBox = spectrogram->GetStaticBox();
  auto* spectrogramGrid = new wxFlexGridSizer(3, 6, 6);
  // The int key stores the entry's index: Grey is 0 and Viridis is 1.
  const wxString maps[] = {"Grey", "Viridis"};
  AddRow(spectrogramGrid, inBox, "Colour map:",
         new wxChoice(inBox, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, maps, 0,
                      ZTPrefsValidator<int>("view_spectrogram_colour_map"), "view_spectrogram_colour_map"),
         wxEmptyString);
  AddRow(spectrogramGrid, inBox, "Floor:", NumberField<double>(inBox, "view_spectrogram_floor_db"),
         "dB, first colour (default -100)");
  AddRow(spectrogramGrid, inBox, "Range:", NumberField<double>(inBox, "view_spectrogram_range_db"),
         "dB above the floor (default 90)");
  spectrogram->Add(spectrogramGrid, 0, wxALL, 4);
  column->Add(spectrogram, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  page->SetSizer(column);
  return page;
}

wxWindow* ZTPrefsWindow::MakeAnalysisFilesPage() {
  auto* page = new wxPanel(notebook_);
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, page, "SDIF options:");
  wxWindow* inBox = box->GetStaticBox();
  box->Add(Check(inBox, "Exclude runs of zero amplitude points", "sdif_exclude_zero_amplitudes"), 0, wxALL, 4);
  box->Add(Check(inBox, "Break extended spans into separate partials", "sdif_break_zero_spans"), 0, wxALL, 4);
  box->Add(Check(inBox, "Check for duplicate indices in a frame", "sdif_check_duplicate_index"), 0, wxALL, 4);
  box->Add(Check(inBox, "Normalize frequency of zero amplitude points", "sdif_normalize_zero_frequencies"), 0, wxALL,
           4);
  box->Add(Check(inBox, "Ignore frame time offsets", "sdif_ignore_frame_offsets"), 0, wxALL, 4);
  // The fixed id routes this box's clicks to OnStreamIDCheck through the event table.
  box->Add(Check(inBox, "Open requested stream ID", "sdif_open_requested_streamid", kIdOpenStreamID), 0, wxALL, 4);
  auto* grid = new wxFlexGridSizer(3, 6, 6);
  // The label, field and hint get fixed ids so OnStreamIDCheck can enable or disable them
  // together.
  AddRow(grid, inBox, "Requested SDIF stream ID:", NumberField<int>(inBox, "sdif_requested_streamid", kIdStreamIDField),
         "id (default 0)", kIdStreamIDLabel, kIdStreamIDHint);
  wxArrayString types;
  // The entries follow gPrefSDIFMatrixTypes in order, so the int key stores an index into that
  // list.
  for (const wxString& type : gPrefSDIFMatrixTypes) types.Add(type);
  auto* matrix = new wxChoice(inBox, wxID_ANY, wxDefaultPosition, wxDefaultSize, types, 0,
                              ZTPrefsValidator<int>("sdif_requested_matrixtype"));
  AddRow(grid, inBox, "Requested SDIF Matrix Type:", matrix, wxEmptyString);
  box->Add(grid, 0, wxALL, 4);
  column->Add(box, 0, wxEXPAND | wxALL, 10);
  page->SetSizer(column);
  return page;
}

wxWindow* ZTPrefsWindow::MakeSoundOutputPage() {
  auto* page = new wxPanel(notebook_);
  auto* column = new wxBoxSizer(wxVERTICAL);
  const wxString methods[] = {"Oscillators", "Oscillators with phase", "Inverse FFT"};
  // The int key stores the selected index: 0 is Oscillators, 1 is Oscillators with phase, 2 is
  // Inverse FFT. The buttons are laid out in one column.
  column->Add(new wxRadioBox(page, wxID_ANY, "Synthesis Method:", wxDefaultPosition, wxDefaultSize, 3, methods, 1,
                             wxRA_SPECIFY_COLS, ZTPrefsValidator<int>("syn_file_method_default")),
              0, wxALL, 10);
  column->Add(Check(page, "Synthesize selection only", "syn_file_sel_only_default"), 0, wxLEFT | wxRIGHT, 10);
  column->Add(Check(page, "Apply controls to synthesis", "syn_file_controls_default"), 0, wxALL, 10);

  auto* noise = new wxStaticBoxSizer(wxVERTICAL, page, "Noise Synthesis:");
  auto* noiseGrid = new wxFlexGridSizer(3, 6, 6);
  AddRow(noiseGrid, noise->GetStaticBox(), "Noise bandwidth:",
         NumberField<double>(noise->GetStaticBox(), "syn_file_noise_bw"), "Hz (default 250)");
  wxArrayString orders;
  // The entries are 2, 4, ..., 18, nine in all. ZTPrefsStrValidator stores the number, not the
  // index, so choosing "8" writes 8.
  for (int order = 2; order <= 18; order += 2) orders.Add(wxString::Format("%d", order));
  AddRow(noiseGrid, noise->GetStaticBox(), "Noise filter order:",
         new wxChoice(noise->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, orders, 0,
                      ZTPrefsStrValidator<int>("syn_file_noise_filter_order")),
         wxEmptyString);
  noise->Add(noiseGrid, 0, wxALL, 4);
  column->Add(noise, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

  auto* output = new wxStaticBoxSizer(wxVERTICAL, page, "Sound File Output:");
  auto* outGrid = new wxFlexGridSizer(3, 6, 6);
  // Only the formats the libsndfile in use can write are offered.
  const wxArrayString fileFormats = [] {
    wxArrayString a;
    for (int row = 0; row < kSoundFileFormatCount; ++row)
      if (SoundFileFormatWritable(row)) a.Add(g_sound_file_formats[row].name);
    return a;
  }();
  // The string key stores the chosen text itself, such as "24 bit PCM".
  const wxArrayString dataFormats = [] {
    wxArrayString a;
    for (const char* name : {"8 bit PCM", "16 bit PCM", "24 bit PCM", "32 bit PCM", "32 bit float", "64 bit float"})
      a.Add(name);
    return a;
  }();
  AddRow(outGrid, output->GetStaticBox(), "File format:",
         new wxChoice(output->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, fileFormats, 0,
                      ZTPrefsValidator<wxString>("sound_file_format")),
         wxEmptyString);
  AddRow(outGrid, output->GetStaticBox(), "Data format:",
         new wxChoice(output->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, dataFormats, 0,
                      ZTPrefsValidator<wxString>("sound_data_format")),
         wxEmptyString);
  output->Add(outGrid, 0, wxALL, 4);
  column->Add(output, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  page->SetSizer(column);
  return page;
}

wxWindow* ZTPrefsWindow::MakeAudioPage() {
  auto* page = new wxPanel(notebook_);
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, page, "Sound output:");
  wxArrayString devices;
  for (const wxString& name : AudioOutputDeviceNames()) devices.Add(name);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "Device:"), 0, wxALIGN_CENTER_VERTICAL);
  // The devices are listed as found now; the constructor has already replaced a stored name
  // missing from this list.
  auto* choice = new wxChoice(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(320, -1), devices, 0,
                              ZTPrefsValidator<wxString>("portaudio_output_device"));
  row->Add(choice, 1, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
  box->Add(row, 0, wxEXPAND | wxALL, 6);
  column->Add(box, 0, wxEXPAND | wxALL, 10);
  page->SetSizer(column);
  return page;
}

// The row is enabled only while "Open requested stream ID" is checked, whether the event came from
// a click or from the event the constructor posts.
void ZTPrefsWindow::OnStreamIDCheck(wxCommandEvent& event) {
  const bool enable = event.IsChecked();
  // FindWindow searches the dialog's descendants; an id it cannot find is skipped.
  for (int id : {kIdStreamIDLabel, kIdStreamIDField, kIdStreamIDHint})
    if (wxWindow* w = FindWindow(id)) w->Enable(enable);
}

void ZTPrefsWindow::OnInitDialog(wxInitDialogEvent&) {
  // Loads every key into its control, reaching into pages and boxes because of the recursive extra
  // style.
  TransferDataToWindow();
  if (firstField_) {
    firstField_->SetFocus();
    // Selecting all the text lets the first keystroke replace the shown value.
    firstField_->SetSelection(-1, -1);
  }
}
