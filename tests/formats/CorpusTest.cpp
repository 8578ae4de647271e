// Files made by other programs: each imports with what the corpus notes
// say it holds, or is refused with a clear alert.

#include "formats/ImportData.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <wx/filename.h>

namespace {

std::string Corpus(const std::string& relative) { return std::string(ZOLTA_CORPUS_DIR) + "/" + relative; }

struct TrackCase {
  const char* file;
  int partials;   // distinct indices (zero-amplitude splitting off)
  int pointsEach; // breakpoints of every partial; 0 when they differ
  int width;
  float firstTime, lastTime; // seconds: the notes' frame times, plus the time offsets where a file has them
};

class CorpusTracks : public ::testing::TestWithParam<TrackCase> {};

// With zero-amplitude rows kept, a partial is exactly one index (or one
// file partial), so the counts can be checked against the notes.
TEST_P(CorpusTracks, ImportsWithTheNotedShape) {
  StPref z("sdif_exclude_zero_amplitudes", false);
  StPref b("sdif_break_zero_spans", false);
  const TrackCase& c = GetParam();
  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(Corpus(c.file)), data)) << TestHost().AllLogs();
  EXPECT_TRUE(TestHost().errors.empty());
  ASSERT_EQ(data.set->count, c.partials);
  for (int p = 0; p < data.set->count; ++p) {
    EXPECT_EQ(data.set->Partial(p)->dataTypeCount, c.width);
    if (c.pointsEach) {
      EXPECT_EQ(data.set->Partial(p)->count, c.pointsEach) << "partial " << p;
    }
  }
  // Times are float64 in the files and float32 here.
  EXPECT_NEAR(data.set->startTime, c.firstTime, 5e-4);
  EXPECT_NEAR(data.set->endTime, c.lastTime, 5e-3);
  EXPECT_GT(data.set->timeIndex.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CorpusTracks,
    ::testing::Values(TrackCase{"csound-utils/saw110_48k_hetro.sdif", 20, 256, 4, 0.0f, 1.9922f},
                      TrackCase{"csound-utils/pluck_A2_hetro.sdif", 24, 200, 4, 0.0f, 2.985f},
                      TrackCase{"csound-utils/speech_hetro.sdif", 16, 300, 4, 0.0f, 3.427f},
                      TrackCase{"CNMAT-Externs/moanin.add.sdif", 80, 0, 4, 0.0f, 9.61f},
                      TrackCase{"CNMAT-Externs/bass.sdif", 1987, 0, 4, 0.0f, 7.38f},
                      TrackCase{"CNMAT-Externs/lick5.sdif", 81, 0, 4, 0.0f, 1.8246f},
                      TrackCase{"CNMAT-Externs/ivory.speedy.loud.sdif", 71, 0, 4, 0.0f, 1.615f},
                      TrackCase{"openmusic/africa.trc.sdif", 127, 0, 4, 0.0232f, 5.2071f},
                      TrackCase{"openmusic/africa.hrm.sdif", 8, 0, 4, 0.0232f, 5.2071f},
                      TrackCase{"openmusic/file01.sdif", 20, 200, 4, 0.0f, 0.9993f},
                      TrackCase{"SDIF/test2.sdif", 10, 2, 4, 0.0f, 1.0f},
                      TrackCase{"SDIF/New5.sdif", 1, 1, 5, 101.0f, 101.0f},
                      TrackCase{"loris/blandcello.sdif", 75, 0, 5, 0.003f, 5.042f},
                      TrackCase{"loris/meow1.fund.sdif", 1, 126, 5, 0.0f, 1.1054f},
                      TrackCase{"loris/one_synth_phase_test.sdif", 1, 1837, 5, 0.0069f, 4.374f},
                      TrackCase{"csound-utils/pluck_A2_F1.ats", 65, 202, 3, 0.0f, 2.01f},
                      TrackCase{"csound-utils/pluck_A2_F2.ats", 65, 202, 4, 0.0f, 2.01f},
                      TrackCase{"csound-utils/pluck_A2_F3.ats", 65, 202, 4, 0.0f, 2.01f},
                      TrackCase{"csound-utils/pluck_A2_F4.ats", 65, 202, 5, 0.0f, 2.01f},
                      TrackCase{"csound-utils/speech_F4.ats", 123, 278, 5, 0.0f, 277 * 551 / 44100.0f},
                      TrackCase{"csound-utils/saw110_48k_F3.ats", 106, 202, 4, 0.0f, 2.01f},
                      TrackCase{"csound-manual/fox.ats", 139, 278, 5, 0.0f, 2.77f},
                      TrackCase{"csound-manual/beats.ats", 362, 42, 3, 0.0f, 41 * 2205 / 44100.0f},
                      TrackCase{"csound-manual/cage.ats", 228, 36, 5, 0.0f, 3.18f},
                      TrackCase{"ats-cuda/cl.ats", 42, 253, 5, 0.0f, 2.52f},
                      TrackCase{"ats-cuda/pat-waing.ats", 121, 65, 5, 0.0f, 64 * 2400 / 48000.0f},
                      TrackCase{"ats-cuda/viola.ats", 348, 138, 5, 0.0f, 137 * 2205 / 44100.0f}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(Corpus, HarmonicsOfTheSawtoothAnalysis) {
  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(Corpus("csound-utils/saw110_48k_hetro.sdif")), data));
  ASSERT_EQ(data.set->count, 20);
  EXPECT_EQ(data.sampleRate, 44100.0); // the file has no 1NVT
  EXPECT_FALSE(data.writtenByThisProgram);
  for (int k = 1; k <= 3; ++k) {
    float values[4];
    bool interpolated = false;
    ASSERT_TRUE(data.set->Partial(k - 1)->InterpAllValues(1.0f, values, interpolated));
    EXPECT_NEAR(values[1], 109.97f * k, 0.1f * k);         // the notes give 109.97 Hz steps
    EXPECT_NEAR(values[2], 0.279f / k, 0.1f * 0.279f / k); // amplitude within 10 % of 0.279 / k
  }
}

TEST(Corpus, NameValueTablesBecomeInformation) {
  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(Corpus("CNMAT-Externs/moanin.add.sdif")), data));
  wxString writer, table;
  EXPECT_TRUE(GetPropertyValue(data.info, "WrittenBy", writer));
  EXPECT_EQ(writer, "Pm_Version_1.2.2");
  EXPECT_TRUE(GetPropertyValue(data.info, "TableName", table));
  EXPECT_EQ(table, "SinusoidalTracks");
  EXPECT_TRUE(TestHost().Logged("1NVT  WrittenBy  Pm_Version_1.2.2"));

  ZTImportedData bass;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(Corpus("CNMAT-Externs/bass.sdif")), bass));
  EXPECT_TRUE(bass.info.empty()); // an empty table at time -infinity
}

TEST(Corpus, LorisOffsetsGiveExactBreakpointTimes) {
  // Every row of this file carries a time offset; its frames start at -1 ms.
  StPref z("sdif_exclude_zero_amplitudes", false);
  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(Corpus("loris/meow1.fund.sdif")), data));
  // Its 1TYP text is a bare list without the enclosing braces: read, but
  // declaring nothing (the RBEP layout is fixed anyway).
  EXPECT_TRUE(TestHost().Logged("SDIF 1TYP - matrix and frame types"));
  EXPECT_FALSE(TestHost().Logged("Matrix Type: RBEP"));
  StPref ignore("sdif_ignore_frame_offsets", true);
  ZTImportedData atFrames;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(Corpus("loris/meow1.fund.sdif")), atFrames));
  EXPECT_NEAR(atFrames.set->startTime, -0.001f, 1e-6);
  EXPECT_GT(data.set->startTime, atFrames.set->startTime);
}

TEST(Corpus, BareTypeListDeclaresNothing) {
  // The 1TYP text lists "1MTD 1TRC {Noise, TimeOffset, ResampledFlag}"
  // without the enclosing braces, so it declares nothing and the seven
  // columns of its 1TRC row (4, 8, 10, 39, 72, 99, 101) take the default
  // mapping: column 4 is the noise, column 5 is ignored, column 6 is the
  // time offset added to the frame time 0.
  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(Corpus("SDIF/New5.sdif")), data));
  ASSERT_EQ(data.set->count, 1);
  const ZT_Par* p = data.set->Partial(0);
  ASSERT_EQ(p->dataTypeCount, 5);
  ASSERT_EQ(p->count, 1);
  const float expected[5] = {101.0f, 8.0f, 10.0f, 39.0f, 72.0f};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(p->Elem(0)[k], expected[k]) << "value " << k;
  EXPECT_FALSE(TestHost().Logged("Column: ResampledFlag"));
}

TEST(Corpus, DamagedFileKeepsTheFramesBeforeTheDamage) {
  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(Corpus("loris/carhorn.DAMAGED.sdif")), data));
  EXPECT_GT(data.set->count, 0);
  EXPECT_TRUE(TestHost().LoggedError("error did not reach end of SDIF  data"));
  // Frames whose contents lost bytes but whose sizes still lead to the next
  // frame are passed over; reading stops where the sizes derail (0.7 s).
  EXPECT_GT(data.set->endTime, 0.6f);
  // The user is told that this is not the whole file, and where it breaks.
  ASSERT_EQ(TestHost().messages.size(), 1u);
  EXPECT_EQ(TestHost().messages[0].message, "\"carhorn.DAMAGED.sdif\" is damaged from byte 6040 on.");
  EXPECT_NE(TestHost().messages[0].detail.find("Kept "), std::string::npos);
}

struct RefusedCase {
  const char* file;
  const char* alert;
};

class CorpusRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CorpusRefused, RefusedWithOneClearAlert) {
  ZTImportedData data;
  EXPECT_FALSE(ImportAnalysisData(wxString::FromUTF8(Corpus(GetParam().file)), data));
  ASSERT_EQ(TestHost().errors.size(), 1u) << TestHost().AllLogs();
  const std::string name = wxFileName(GetParam().file).GetFullName().utf8_string();
  std::string expected = GetParam().alert;
  const std::size_t at = expected.find("%s");
  if (at != std::string::npos) expected.replace(at, 2, name);
  EXPECT_EQ(TestHost().errors[0].message, expected);
  EXPECT_EQ(data.set, nullptr);
}

const char kNoFrames[] = "No valid frames found in SDIF file.";
const char kInvalid[] = "The format of \"%s\" appears to be invalid.";

INSTANTIATE_TEST_SUITE_P(
    Files, CorpusRefused,
    ::testing::Values(RefusedCase{"CNMAT-Externs/Cbass.res.sdif", kNoFrames},
                      RefusedCase{"CNMAT-Externs/unit_test1.sdif", kNoFrames},
                      RefusedCase{"CNMAT-Externs/unit_test2.sdif", kNoFrames},
                      RefusedCase{"SDIF/fall.sdif", kNoFrames}, RefusedCase{"SDIF/lic.sdif", kNoFrames},
                      RefusedCase{"SDIF/mrk.sdif", kNoFrames},
                      RefusedCase{"SDIF/xpianoRes.m5.FIL.sdif", kNoFrames},
                      RefusedCase{"openmusic/africa.cs.sdif", kNoFrames},
                      RefusedCase{"openmusic/take6.cseq.sdif", kNoFrames},
                      RefusedCase{"openmusic/tenor.FOF.sdif", kNoFrames},
                      RefusedCase{"csound-utils/edge_pluck_type0.ats", kInvalid},
                      RefusedCase{"csound-manual/kickroll.het", kInvalid},
                      RefusedCase{"loris/fromKyma.spc", kInvalid},
                      RefusedCase{"sounds/speech_mono_16bit_44k.wav", kInvalid},
                      RefusedCase{"sounds/bell_mono_24bit_44k.aiff", kInvalid},
                      RefusedCase{"sounds/pluck_D3_mono_float32_44k.caf", kInvalid},
                      RefusedCase{"no-such-file.sdif", "Error opening analysis file \"%s\"."},
                      RefusedCase{"loris", "Error opening analysis file \"%s\"."}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

} // namespace
