/*
 * Checks how sound-file format names, extensions and data-format names map to libsndfile format
 * codes, and how SetupDefaultSoundFormat builds an SF_INFO format from the two preference keys.
 * The fixture clears the preference store before each test, so every case starts from the
 * defaults. SetPrefs writes the keys the setup reads. A scoped StSoundFormatOverride can replace
 * the stored choice for a while without rewriting it.
 */
#include "soundfile/SoundFileFormats.h"

#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>

namespace {

class SoundFileFormatsTest : public ::testing::Test {
protected:
  // Clearing the store keeps one test's preferences out of the next; DefaultsAreAiff16 depends on
  // finding no stored choice at all.
  void SetUp() override { wxConfigBase::Get()->DeleteAll(); }
  static void SetPrefs(const char* file, const char* data) {
    wxConfigBase::Get()->Write("sound_file_format", wxString(file));
    wxConfigBase::Get()->Write("sound_data_format", wxString(data));
  }
  // Only the rate and channel count are set; format stays zero so that SetupDefaultSoundFormat
  // alone decides it.
  static SF_INFO MonoInfo() {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    return info;
  }
};

TEST_F(SoundFileFormatsTest, NamedFileFormatGivesMajorFormatAndExtension) {
  struct Case {
    const char* name;
    int format;
    const char* ext;
  };
  // "snd" and "Ogg Opus" share a major format with another entry, so only the extension output
  // tells them apart. A lowercase or empty name falls back to AIFF with extension "aiff".
  const Case cases[] = {
      {"AIFF (Apple/SGI)", SF_FORMAT_AIFF, "aiff"},
      {"WAV (Microsoft)", SF_FORMAT_WAV, "wav"},
      {"AU (Sun/NeXT)", SF_FORMAT_AU, "au"},
      {"snd (Sun/NeXT)", SF_FORMAT_AU, "snd"},
      {"CAF (Apple Core Audio File)", SF_FORMAT_CAF, "caf"},
      {"RAW (header-less)", SF_FORMAT_RAW, "raw"},
      {"FLAC (Free Lossless Audio Codec)", SF_FORMAT_FLAC, "flac"},
      {"Ogg Vorbis", SF_FORMAT_OGG, "ogg"},
      {"Ogg Opus", SF_FORMAT_OGG, "opus"},
      {"MP3 (MPEG Layer III)", SF_FORMAT_MPEG, "mp3"},
      {"wav (microsoft)", SF_FORMAT_AIFF, "aiff"}, // matching is case-sensitive
      {"", SF_FORMAT_AIFF, "aiff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "unchanged" sentinel shows that the extension is written for every name, the fallback
    // names included.
    wxString ext = "unchanged";
    EXPECT_EQ(GetNamedSoundFileFormat(c.name, &ext), c.format);
    EXPECT_EQ(ext, c.ext);
    // A null extension pointer is accepted and gives the same format.
    EXPECT_EQ(GetNamedSoundFileFormat(c.name, nullptr), c.format);
  }
}

TEST_F(SoundFileFormatsTest, ExtensionChoosesFileFormat) {
  // Results are positions in the name table above (AIFF 0, WAV 1, AU 2, snd 3 … MP3 9). Extensions
  // match without regard to case, "aif" finds AIFF, and an unknown extension gives -1.
  EXPECT_EQ(FindSoundFileFormatByExtension("WAV"), 1);
  EXPECT_EQ(FindSoundFileFormatByExtension("aif"), 0);
  EXPECT_EQ(FindSoundFileFormatByExtension("snd"), 3);
  EXPECT_EQ(FindSoundFileFormatByExtension("FLAC"), 6);
  EXPECT_EQ(FindSoundFileFormatByExtension("ogg"), 7);
  EXPECT_EQ(FindSoundFileFormatByExtension("opus"), 8);
  EXPECT_EQ(FindSoundFileFormatByExtension("mp3"), 9);
  EXPECT_EQ(FindSoundFileFormatByExtension("m4a"), -1);
  // Data format names, unlike extensions, must match case exactly.
  EXPECT_EQ(FindSoundDataFormat("24 bit PCM"), 2);
  EXPECT_EQ(FindSoundDataFormat("24 bit pcm"), -1);
}

TEST_F(SoundFileFormatsTest, PreferencesSetTheFormatWithFallbacks) {
  struct Case {
    const char* file;
    const char* data;
    int format;
  };
  // Each expected format is the major file format OR'd with the data subtype. An unknown name on
  // either side falls back on its own, leaving the other choice as set.
  const Case cases[] = {
      {"WAV (Microsoft)", "24 bit PCM", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"CAF (Apple Core Audio File)", "64 bit float", SF_FORMAT_CAF | SF_FORMAT_DOUBLE},
      {"AU (Sun/NeXT)", "32 bit float", SF_FORMAT_AU | SF_FORMAT_FLOAT},
      {"no such format", "32 bit PCM", SF_FORMAT_AIFF | SF_FORMAT_PCM_32}, // unknown file format: AIFF
      {"WAV (Microsoft)", "no such data", SF_FORMAT_WAV | SF_FORMAT_PCM_16}, // unknown data format: 16-bit
      {"FLAC (Free Lossless Audio Codec)", "24 bit PCM", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      // The compressed formats take their own codec whatever the data format.
      {"Ogg Vorbis", "32 bit float", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"Ogg Opus", "24 bit PCM", SF_FORMAT_OGG | SF_FORMAT_OPUS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + c.data);
    SetPrefs(c.file, c.data);
    SF_INFO info = MonoInfo();
    EXPECT_TRUE(SetupDefaultSoundFormat(&info));
    EXPECT_EQ(info.format, c.format);
  }
  // Falling back is silent: no case above reports an error.
  EXPECT_TRUE(TestHost().errors.empty());
}

TEST_F(SoundFileFormatsTest, DefaultsAreAiff16) {
  SF_INFO info = MonoInfo();
  EXPECT_TRUE(SetupDefaultSoundFormat(&info));
  EXPECT_EQ(info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
}

// libsndfile writes 8-bit WAV only as unsigned PCM, so it refuses signed
// 8-bit PCM in WAV.
TEST_F(SoundFileFormatsTest, RefusedPairShowsTheFormatError) {
  // In this pairing each name is known on its own, but the combination is refused.
  SetPrefs("WAV (Microsoft)", "8 bit PCM");
  SF_INFO info = MonoInfo();
  // A refused pair makes the setup return false and report exactly one error, whose detail names
  // both choices.
  EXPECT_FALSE(SetupDefaultSoundFormat(&info));
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "The selected sound file format cannot be used.");
  EXPECT_EQ(TestHost().errors[0].detail,
            "The chosen file format (WAV (Microsoft)) may not support the chosen data format (8 bit PCM).");
}

TEST_F(SoundFileFormatsTest, OverrideReplacesPreferencesForItsScopeOnly) {
  SetPrefs("WAV (Microsoft)", "24 bit PCM");
  {
    // An empty data name keeps the stored data format, so CAF combines with the preference's
    // 24-bit PCM.
    StSoundFormatOverride choice("CAF (Apple Core Audio File)", "");
    SF_INFO info = MonoInfo();
    EXPECT_TRUE(SetupDefaultSoundFormat(&info));
    EXPECT_EQ(info.format, SF_FORMAT_CAF | SF_FORMAT_PCM_24);
  }
  SF_INFO info = MonoInfo();
  EXPECT_TRUE(SetupDefaultSoundFormat(&info));
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  wxString stored;
  // The override changed only what the setup saw; the stored preference still reads WAV.
  wxConfigBase::Get()->Read("sound_file_format", &stored);
  EXPECT_EQ(stored, "WAV (Microsoft)");
}

} // namespace
