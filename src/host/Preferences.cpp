#include "host/Preferences.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cmath>
#include <memory>
#include <mutex>

std::map<wxString, wxVariant> gDefaultPrefs;

bool gPrefDrawZeroLengthPartials = true;
bool gPrefHighlightZeroAmplitudePoints = true;
long gPrefMinAmpShading = 235;
long gPrefViewLineWidth = 3;
std::vector<wxString> gPrefSDIFMatrixTypes;
long gPrefSpectrogramColourMap = 1;
double gPrefSpectrogramFloorDb = -100.0;
double gPrefSpectrogramRangeDb = 90.0;

void RegisterDefaultPref(const wxString& key, const wxVariant& value) { gDefaultPrefs[key] = value; }

void SetupDefaultPrefs() {
  auto reg = [](const char* key, const wxVariant& value) { RegisterDefaultPref(key, value); };
  reg("export_frame_resampling_interval", wxVariant(0.01));
  reg("an_emphasis_curve_lowdb", wxVariant(-26.0));
  reg("an_emphasis_curve_highdb", wxVariant(6.0));
  reg("an_emphasis_curve_base", wxVariant(0.0075));
  reg("an_emphasis_curve_highfreq", wxVariant(20000.0));
  reg("an_frequency_drift_limit", wxVariant(0.75));
  reg("view_draw_all_partials", wxVariant(true));
  reg("view_highlight_zeroamp_points", wxVariant(true));
  reg("view_min_amp_shading", wxVariant(235L));
  reg("view_line_width", wxVariant(3L));
  reg("view_spectrogram_colour_map", wxVariant(1L));
  reg("view_spectrogram_floor_db", wxVariant(-100.0));
  reg("view_spectrogram_range_db", wxVariant(90.0));
  reg("view_open_zoomed_to_fit", wxVariant(true));
  reg("sdif_exclude_zero_amplitudes", wxVariant(true));
  reg("sdif_break_zero_spans", wxVariant(true));
  reg("sdif_check_duplicate_index", wxVariant(false));
  reg("sdif_normalize_zero_frequencies", wxVariant(true));
  reg("sdif_ignore_frame_offsets", wxVariant(false));
  reg("sdif_open_requested_streamid", wxVariant(false));
  reg("sdif_requested_streamid", wxVariant(0L));
  reg("sdif_requested_matrixtype", wxVariant(0L));
  reg("syn_file_method_default", wxVariant(0L));
  reg("syn_file_sel_only_default", wxVariant(false));
  reg("syn_file_controls_default", wxVariant(true));
  reg("syn_file_noise_bw", wxVariant(250.0));
  reg("syn_file_noise_filter_order", wxVariant(4L));
  reg("sound_file_format", wxVariant(wxString("AIFF (Apple/SGI)")));
  reg("sound_data_format", wxVariant(wxString("16 bit PCM")));
  // Select By Rule's last confirmed rules (as zolta-cli writes them) and
  // selection mode.
  reg("edit_select_rules", wxVariant(wxString()));
  reg("edit_select_rules_mode", wxVariant(0L));
  SetGlobalPrefsVariables();
}

namespace {
// The front end's store, instead of the process-wide one. Freed with this
// library's statics: a plugin library is unloaded while its host goes on.
std::unique_ptr<wxConfigBase> sOwnStore;
} // namespace

wxConfigBase* PrefsStore() { return sOwnStore ? sOwnStore.get() : wxConfigBase::Get(); }

void UseMemoryPrefsStore() {
  if (sOwnStore) return;
  // Neither a local nor a global file: reads find the registered defaults,
  // and recording them keeps them in memory.
  auto store = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
  store->SetRecordDefaults(true);
  sOwnStore = std::move(store);
}

void SetGlobalPrefsVariables() {
  wxConfigBase* config = PrefsStore();
  ReadPrefWithDefault(config, "view_draw_all_partials", &gPrefDrawZeroLengthPartials);
  ReadPrefWithDefault(config, "view_highlight_zeroamp_points", &gPrefHighlightZeroAmplitudePoints);
  ReadPrefWithDefault(config, "view_min_amp_shading", &gPrefMinAmpShading);
  ReadPrefWithDefault(config, "view_line_width", &gPrefViewLineWidth);
  // A stored value that cannot make a picture (a hand-edited store) falls
  // back to the default rather than painting everything one colour.
  ReadPrefWithDefault(config, "view_spectrogram_colour_map", &gPrefSpectrogramColourMap);
  if (gPrefSpectrogramColourMap != 0 && gPrefSpectrogramColourMap != 1) gPrefSpectrogramColourMap = 1;
  ReadPrefWithDefault(config, "view_spectrogram_floor_db", &gPrefSpectrogramFloorDb);
  if (!std::isfinite(gPrefSpectrogramFloorDb)) gPrefSpectrogramFloorDb = -100.0;
  ReadPrefWithDefault(config, "view_spectrogram_range_db", &gPrefSpectrogramRangeDb);
  if (!std::isfinite(gPrefSpectrogramRangeDb) || gPrefSpectrogramRangeDb <= 0.0) gPrefSpectrogramRangeDb = 90.0;
  if (gPrefSDIFMatrixTypes.empty())
    gPrefSDIFMatrixTypes = {"Automatic", "1TRC", "1HRM", "RBEP", "1STF", "1GBO"};
}

namespace {

const wxVariant* RegisteredDefault(const wxString& key) {
  auto it = gDefaultPrefs.find(key);
  return it == gDefaultPrefs.end() ? nullptr : &it->second;
}

// Registered defaults are converted to the type the caller reads: a bool key
// read as long, or a long key read as double, still finds its default.
bool DefaultAs(const wxVariant& v, bool* out) { return v.Convert(out); }
bool DefaultAs(const wxVariant& v, long* out) { return v.Convert(out); }
bool DefaultAs(const wxVariant& v, double* out) { return v.Convert(out); }
bool DefaultAs(const wxVariant& v, wxString* out) { return v.Convert(out); }

// Reads may come from several threads at once (analyses run side by side
// in the Python module), and with record-defaults on a read may write.
std::mutex sReadMutex;

template <typename Stored> bool ReadStored(wxConfigBase* config, const wxString& key, Stored* out) {
  std::lock_guard<std::mutex> hold(sReadMutex);
  if (config->HasEntry(key)) return config->Read(key, out);
  const wxVariant* def = RegisteredDefault(key);
  if (!def) return false;
  Stored fallback{};
  if (!DefaultAs(*def, &fallback)) return false;
  // Reading with the default as fallback stores it into *out and, with
  // record-defaults on, into the store.
  config->Read(key, out, fallback);
  return true;
}

} // namespace

template <> bool ReadPrefWithDefault<bool>(wxConfigBase* c, const wxString& k, bool* out) {
  return c && ReadStored(c, k, out);
}
template <> bool ReadPrefWithDefault<long>(wxConfigBase* c, const wxString& k, long* out) {
  return c && ReadStored(c, k, out);
}
template <> bool ReadPrefWithDefault<double>(wxConfigBase* c, const wxString& k, double* out) {
  return c && ReadStored(c, k, out);
}
template <> bool ReadPrefWithDefault<wxString>(wxConfigBase* c, const wxString& k, wxString* out) {
  return c && ReadStored(c, k, out);
}
template <> bool ReadPrefWithDefault<int>(wxConfigBase* c, const wxString& k, int* out) {
  long value = out ? *out : 0;
  if (!ReadPrefWithDefault(c, k, &value)) return false;
  *out = static_cast<int>(value);
  return true;
}
template <> bool ReadPrefWithDefault<float>(wxConfigBase* c, const wxString& k, float* out) {
  double value = out ? *out : 0.0;
  if (!ReadPrefWithDefault(c, k, &value)) return false;
  *out = static_cast<float>(value);
  return true;
}

wxString ConfigStorePath() {
  wxString base;
  if (!wxGetEnv("XDG_CONFIG_HOME", &base) || base.empty())
    base = wxFileName::GetHomeDir() + "/.config";
  return base + "/zolta/zolta.conf";
}

void OpenConfigStore() {
  const wxString path = ConfigStorePath();
  wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  auto* config = new wxFileConfig("ZOLTA", wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  config->SetRecordDefaults(true);
  delete wxConfigBase::Set(config);
}

void CloseConfigStore() {
  wxConfigBase* config = wxConfigBase::Set(nullptr);
  if (config) config->Flush();
  delete config;
}
