/*
 * Tests the registered defaults in gDefaultPrefs and how ReadPref, SetGlobalPrefsVariables and the
 * store open and close calls resolve values. The fixture empties wxConfigBase::Get() before each
 * test, so every read starts with only the defaults available. Values written to the store then
 * take precedence over those defaults.
 */
#include "host/Preferences.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/variant.h>

namespace {

// Each test starts from an empty store so stored values of one test do not
// leak into the next.
class PreferencesTest : public ::testing::Test {
protected:
  void SetUp() override { wxConfigBase::Get()->DeleteAll(); }
};

// The wxVariant's type name picks which ReadPref overload the loop calls, so each default is read
// back with its own C++ type.
struct DefaultCase {
  const char* key;
  wxVariant value;
};

TEST_F(PreferencesTest, FreshStoreYieldsEveryRegisteredDefault) {
  const std::vector<DefaultCase> cases = {
      {"export_frame_resampling_interval", 0.01},
      {"an_emphasis_curve_lowdb", -26.0},
      {"an_emphasis_curve_highdb", 6.0},
      {"an_emphasis_curve_base", 0.0075},
      {"an_emphasis_curve_highfreq", 20000.0},
      {"an_frequency_drift_limit", 0.75},
      {"view_draw_all_partials", true},
      {"view_highlight_zeroamp_points", true},
      {"view_min_amp_shading", 235L},
      {"view_line_width", 3L},
      {"view_spectrogram_colour_map", 1L},
      {"view_spectrogram_floor_db", -100.0},
      {"view_spectrogram_range_db", 90.0},
      {"view_open_zoomed_to_fit", true},
      {"sdif_exclude_zero_amplitudes", true},
      {"sdif_break_zero_spans", true},
      {"sdif_check_duplicate_index", false},
      {"sdif_normalize_zero_frequencies", true},
      {"sdif_ignore_frame_offsets", false},
      {"sdif_open_requested_streamid", false},
      {"sdif_requested_streamid", 0L},
      {"sdif_requested_matrixtype", 0L},
      {"syn_file_method_default", 0L},
      {"syn_file_sel_only_default", false},
      {"syn_file_controls_default", true},
      {"syn_file_noise_bw", 250.0},
      {"syn_file_noise_filter_order", 4L},
      {"sound_file_format", wxString("AIFF (Apple/SGI)")},
      {"sound_data_format", wxString("16 bit PCM")},
      {"edit_select_rules", wxString()},
      {"edit_select_rules_mode", 0L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(gDefaultPrefs.count(c.key));
    const wxString type = c.value.GetType();
    if (type == "bool") {
      // Each out starts at a value that differs from the expected default, so a call that reports
      // true without writing fails the comparison.
      bool out = !c.value.GetBool();
      EXPECT_TRUE(ReadPref(c.key, &out));
      EXPECT_EQ(out, c.value.GetBool());
    } else if (type == "long") {
      long out = -12345;
      EXPECT_TRUE(ReadPref(c.key, &out));
      EXPECT_EQ(out, c.value.GetLong());
    } else if (type == "double") {
      double out = -12345;
      EXPECT_TRUE(ReadPref(c.key, &out));
      EXPECT_DOUBLE_EQ(out, c.value.GetDouble());
    } else {
      wxString out = "preset";
      EXPECT_TRUE(ReadPref(c.key, &out));
      EXPECT_EQ(out, c.value.GetString());
    }
  }
  // Every case key is found in the table and the counts are equal, so the table holds exactly
  // these keys; a new default needs a new case here.
  EXPECT_EQ(gDefaultPrefs.size(), cases.size());
}

TEST_F(PreferencesTest, ReadingADefaultRecordsItInTheStore) {
  long width = 0;
  ASSERT_TRUE(ReadPref("view_line_width", &width));
  EXPECT_TRUE(wxConfigBase::Get()->HasEntry("view_line_width"));
}

TEST_F(PreferencesTest, StoredValueWinsOverDefault) {
  wxConfigBase::Get()->Write("view_line_width", 1L);
  long width = 0;
  ASSERT_TRUE(ReadPref("view_line_width", &width));
  EXPECT_EQ(width, 1);
}

TEST_F(PreferencesTest, UnknownKeyKeepsCallersPreset) {
  double value = 42.0;
  EXPECT_FALSE(ReadPref("no_such_key", &value));
  EXPECT_EQ(value, 42.0);
  // A null store makes the read fail even for a registered key.
  EXPECT_FALSE(ReadPrefWithDefault(static_cast<wxConfigBase*>(nullptr), "view_line_width", &value));
}

TEST_F(PreferencesTest, IntAndFloatReadsConvertFromLongAndDouble) {
  int order = 0;
  float drift = 0;
  // These keys are registered as long and double, so the int and float overloads must convert from
  // those types.
  ASSERT_TRUE(ReadPref("syn_file_noise_filter_order", &order));
  ASSERT_TRUE(ReadPref("an_frequency_drift_limit", &drift));
  EXPECT_EQ(order, 4);
  EXPECT_FLOAT_EQ(drift, 0.75f);
}

TEST_F(PreferencesTest, GlobalsFollowTheStore) {
  wxConfigBase::Get()->Write("view_line_width", 1L);
  wxConfigBase::Get()->Write("view_draw_all_partials", false);
  SetGlobalPrefsVariables();
  EXPECT_EQ(gPrefViewLineWidth, 1);
  // The global for the view_draw_all_partials key is gPrefDrawZeroLengthPartials;
  // gPrefSDIFMatrixTypes holds the same six names whatever the store holds.
  EXPECT_FALSE(gPrefDrawZeroLengthPartials);
  EXPECT_EQ(gPrefSDIFMatrixTypes,
            (std::vector<wxString>{"Automatic", "1TRC", "1HRM", "RBEP", "1STF", "1GBO"}));
  wxConfigBase::Get()->DeleteAll();
  // After the store is emptied, a second call brings the globals back to the defaults, such as a
  // line width of 3.
  SetGlobalPrefsVariables();
  EXPECT_EQ(gPrefViewLineWidth, 3);
  EXPECT_EQ(gPrefSDIFMatrixTypes.size(), 6u);
}

TEST_F(PreferencesTest, StoreLivesInThePrivateConfigFolderAndPersists) {
  const wxString path = ConfigStorePath();
  wxString configHome;
  // The test environment must set XDG_CONFIG_HOME, and the store path has to lie under it.
  ASSERT_TRUE(wxGetEnv("XDG_CONFIG_HOME", &configHome));
  EXPECT_TRUE(path.StartsWith(configHome)) << path;

  wxConfigBase::Get()->Write("sound_file_format", wxString("WAV (Microsoft)"));
  // Closing writes the store to its file; reopening and reading back shows that the written value
  // outlives the close.
  CloseConfigStore();
  EXPECT_TRUE(wxFileName::FileExists(path));
  OpenConfigStore();
  wxString format;
  ASSERT_TRUE(ReadPref("sound_file_format", &format));
  EXPECT_EQ(format, "WAV (Microsoft)");
}

} // namespace
