/*
 * Checks that analysis files open and save as the rest of the program expects. ImportAnalysisData
 * reads SDIF, text and coll files into a ZTImportedData: a prepared set, the sampling rate, the
 * file's information and whether this program wrote it. Damage and cancel are reported through the
 * test host's recorded messages. SaveDocumentData adds its own entries to the information map, and
 * a saved document must reopen bit for bit for several kinds of edited set, while files from other
 * writers are still split by the reading preferences. Every export format is written and read
 * back, and PrintStatistics is checked line by line.
 */
#include "formats/ImportData.h"
#include "formats/SaveData.h"
#include "formats/SdifPartials.h"
#include "formats/TextFormats.h"
#include "host/Progress.h"
#include "model/PrintStatistics.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Two width-4 partials, so the tests below can count on 2 partials and 5 points: one of 3
// breakpoints from 0 to 0.3 s, one of 2 from 0.05 to 0.25 s; Prepare fills the derived times
// before any writer sees the set.
std::unique_ptr<ZT_ParSet> SmallSet() {
  auto set = std::make_unique<ZT_ParSet>();
  set->AppendElem(MakePartial(4, {{0.0f, 440, 0.5f, 0}, {0.1f, 441, 0.5f, 0.5f}, {0.3f, 442, 0.4f, 1.0f}}));
  set->AppendElem(MakePartial(4, {{0.05f, 880, 0.25f, 0}, {0.25f, 881, 0.2f, 0}}));
  Prepare(*set);
  return set;
}

// A text-frames file whose third frame goes back in time: the frames before
// it are what opens, and the user is told where the file stops making sense.
TEST(ImportData, TextFramesOutOfOrderOpenWithTheDamageAlert) {
  const std::string dir = MakeTestDir("import");
  const std::string head = "par-text-frame-format\npoint-type index frequency amplitude\nframe-data\n";
  const std::string path = dir + "/frames.txt";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The third line's time 0.15 comes before the previous 0.2, so reading must stop there.
    std::fputs((head + "0.1 1 1 100 0.5\n0.2 1 1 100 0.5\n0.15 1 1 100 0.5\n").c_str(), f);
    std::fclose(f);
  }
  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), data));
  // Frames 0.1 and 0.2 both carry index 1, so they join into a single partial of two breakpoints.
  ASSERT_EQ(data.set->count, 1);
  EXPECT_EQ(data.set->Partial(0)->count, 2);
  // Exactly one alert is expected: the damage is reported once, not per bad line.
  ASSERT_EQ(TestHost().messages.size(), 1u);
  // The third frame line starts after the header and two lines of 16 bytes.
  EXPECT_EQ(TestHost().messages[0].message,
            "\"frames.txt\" is damaged from byte " + std::to_string(head.size() + 32) + " on.");
  EXPECT_EQ(TestHost().messages[0].detail,
            "Kept 1 partial from 2 frames, 0.1 s to 0.2 s; the rest of the file could not be read.");
}

TEST(ImportData, PreparesTheSetAndReadsTheInformation) {
  const std::string dir = MakeTestDir("import");
  ZTPropertyMap info;
  // Stored as a long, and the reader must hand it back as the double sampleRate.
  info["SamplingRate"] = wxVariant(48000L);
  // This writer string is the one that makes the reader set writtenByThisProgram, as checked
  // below.
  info["WrittenBy"] = wxVariant(wxString("ZOLTA_Version_0.7.4"));
  auto set = SmallSet();
  const std::string path = dir + "/a.sdif";
  ASSERT_TRUE(WriteSDIFFile(path.c_str(), *set, info, kSdifWriteDocument));

  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), data));
  EXPECT_EQ(data.sampleRate, 48000.0);
  EXPECT_TRUE(data.writtenByThisProgram);
  ASSERT_EQ(data.set->count, 2);
  EXPECT_FLOAT_EQ(data.set->startTime, 0.0f);
  EXPECT_FLOAT_EQ(data.set->endTime, 0.3f);
  EXPECT_FLOAT_EQ(data.set->Partial(1)->endTime, 0.25f);
  // Mean of each partial's mean spacing: (0.15 + 0.2) / 2.
  EXPECT_NEAR(data.set->minTimeSpan, 0.175f, 1e-6);
  EXPECT_FALSE(data.set->timeIndex.empty());
  // The reader logs the statistics of what it opened, including each information entry as a 1NVT
  // line.
  EXPECT_TRUE(TestHost().Logged("Total partials: 2    Total points 5"));
  EXPECT_TRUE(TestHost().Logged("1NVT  SamplingRate  48000"));
}

TEST(ImportData, SampleRateAndWriterDefaults) {
  const std::string dir = MakeTestDir("import");
  struct Case {
    ZTPropertyMap info;
    double rate;
    bool ours;
    bool zeroLogged;
  };
  ZTPropertyMap zero, other;
  zero["SamplingRate"] = wxVariant(0L);
  other["WrittenBy"] = wxVariant(wxString("Pm_Version_1.2.2"));
  // Without a rate, or with a rate of 0, the reader falls back to 44100; only the zero case logs
  // an error, and a foreign writer string is not taken as ours.
  const Case cases[] = {
      {{}, 44100.0, false, false}, {zero, 44100.0, false, true}, {other, 44100.0, false, false}};
  for (const Case& c : cases) {
    TestHost().Clear();
    auto set = SmallSet();
    const std::string path = dir + "/b.sdif";
    // RBEP mode here, so the defaults are checked on a second SDIF layout as well as the document
    // one.
    ASSERT_TRUE(WriteSDIFFile(path.c_str(), *set, c.info, kSdifWriteRBEP));
    ZTImportedData data;
    ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), data));
    EXPECT_EQ(data.sampleRate, c.rate);
    EXPECT_EQ(data.writtenByThisProgram, c.ours);
    EXPECT_EQ(TestHost().LoggedError("could not read analysis sampling rate"), c.zeroLogged);
  }
}

TEST(ImportData, CancelEndsWithoutAMessage) {
  const std::string dir = MakeTestDir("import");
  auto set = SmallSet();
  const std::string path = dir + "/c.txt";
  ASSERT_TRUE(WriteTextPartialsFormat(path.c_str(), *set));
  // Cancel is only seen while a progress dialog is up, so one is opened before the flag is set.
  StProgressDialog progress("Open", "Opening file...");
  TestHost().cancelled = true;
  ZTImportedData data;
  // A cancelled open fails quietly: no error for the user and no set left in data.
  EXPECT_FALSE(ImportAnalysisData(wxString::FromUTF8(path), data));
  EXPECT_TRUE(TestHost().errors.empty());
  EXPECT_EQ(data.set, nullptr);
}

TEST(SaveData, DocumentEntriesAreAddedOnceAndKeptOnResave) {
  const std::string dir = MakeTestDir("save");
  auto set = SmallSet();
  ZTPropertyMap info;
  info["AnalysisSamplerate"] = wxVariant(22050L);
  info["FFTSize"] = wxVariant(4096L);
  const std::string path = dir + "/doc.sdif";
  ASSERT_TRUE(SaveDocumentData(wxString::FromUTF8(path), *set, info, 22050.0));
  // SaveDocumentData drops this entry from the caller's map and fills in the writer, stream,
  // sampling rate and date entries shown below.
  EXPECT_EQ(info.count("AnalysisSamplerate"), 0u);
  EXPECT_EQ(info["WrittenBy"].GetString(), "ZOLTA_Version_0.7.4");
  EXPECT_EQ(info["StreamID"].GetString(), "0");
  EXPECT_EQ(info["SamplingRate"].GetLong(), 22050);
  EXPECT_FALSE(info["Date"].GetString().empty());

  ZTImportedData opened;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), opened));
  EXPECT_TRUE(opened.writtenByThisProgram);
  EXPECT_EQ(opened.sampleRate, 22050.0);
  const wxString date = opened.info["Date"].GetString();
  // Resaving with a different document rate must keep the first save's date and rate.
  ASSERT_TRUE(SaveDocumentData(wxString::FromUTF8(path), *opened.set, opened.info, 44100.0));
  ZTImportedData again;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), again));
  EXPECT_EQ(again.info["Date"].GetString(), date);
  EXPECT_EQ(again.sampleRate, 22050.0); // the stored rate wins over the document's
  // A number stored as a long reads back as text.
  EXPECT_EQ(again.info["FFTSize"].GetString(), "4096");
  // An empty path is refused rather than written anywhere.
  EXPECT_FALSE(SaveDocumentData("", *set, info, 44100.0));
}

// Documents as edits leave them. Each must reopen bit for bit: the same
// partials in the same order, every breakpoint with every value.
struct EditedDocument {
  // Printed by PrintTo and used as the instantiated test's name.
  const char* name;
  std::function<void(ZT_ParSet&)> build;
};

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const EditedDocument& d, std::ostream* out) { *out << d.name; }

// A fixed pseudo-random sequence in [0, 1).
float NextValue(std::uint64_t& state) {
  // A linear congruential step; the top 24 bits of the 64-bit state over 2^24 give a float below
  // 1, and the same seed always replays the same values.
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<float>(state >> 40) / 16777216.0f;
}

// Tracked partials of the given width on jittered analysis times; every
// third faded out to 0 and joined to a later partial (zero-amplitude rows
// in the middle, one at a wild frequency), some faded in from 0, and the
// joined partials appended last, so that later indices start earlier.
void FadedAndJoined(ZT_ParSet& set, int width) {
  // Seeding with the width gives each instantiation its own data while keeping it reproducible.
  std::uint64_t r = static_cast<std::uint64_t>(width);
  std::vector<ZT_Par*> joined;
  for (int p = 0; p < 30; ++p) {
    std::vector<std::vector<float>> rows;
    // Start between 0 and 0.37 s, nudged 2.9 ms later per partial.
    float t = 0.37f * NextValue(r) + 0.0029f * p;
    // Between 3 and 13 breakpoints: p = 0 gives 3, p = 10 gives 13.
    const int n = 3 + p % 11;
    for (int i = 0; i < n; ++i) {
      // p = 4 (n = 7) fades in with only its first row at 0; p = 3 (n = 6) fades out with rows 4
      // and 5 at 0; p = 0 (n = 3) has all three rows at 0, both cases overlapping.
      const float amp = (p % 4 == 0 && i == 0) || (p % 3 == 0 && i >= n - 2) ? 0.0f : NextValue(r);
      rows.push_back({t, 100.0f * (p + 1) + NextValue(r), amp, 6 * NextValue(r) - 3, NextValue(r)});
      // Steps of 5.8 to 15.8 ms, so times always rise within a partial.
      t += 0.0058f + 0.01f * NextValue(r);
    }
    if (p % 3 == 0) {
      // Index 1 is the frequency: the last faded row, already at amplitude 0, also drops to 0 Hz
      // before the joined continuation.
      rows.back()[1] = 0.0f; // a zero-amplitude row that a reader could "normalise"
      // The join: four more rows one frequency band higher, 11.6 ms apart, so the partial resumes
      // after its silent rows.
      for (int i = 0; i < 4; ++i) {
        rows.push_back({t, 100.0f * (p + 2) + NextValue(r), NextValue(r), NextValue(r), NextValue(r)});
        t += 0.0116f;
      }
      joined.push_back(MakePartial(width, rows));
    } else {
      set.AppendElem(MakePartial(width, rows));
    }
  }
  // Appended only after all others, so these partials, though among the first generated, get the
  // highest indices.
  for (ZT_Par* partial : joined) set.AppendElem(partial);
}

// One partial per bin on a common hop grid, silent bins at 0 amplitude.
void PhaseVocoder(ZT_ParSet& set) {
  std::uint64_t r = 7;
  // 256 samples at 44100 Hz, about 5.8 ms, shared by every bin, so all 64 partials sit on the same
  // 40 times.
  const float hop = 256.0f / 44100.0f;
  for (int bin = 0; bin < 64; ++bin) {
    std::vector<std::vector<float>> rows;
    for (int k = 0; k < 40; ++k)
      rows.push_back({hop * k, 44100.0f / 512.0f * bin + NextValue(r), (bin + k) % 5 == 0 ? 0.0f : NextValue(r),
                      6 * NextValue(r) - 3});
    set.AppendElem(MakePartial(4, rows));
  }
}

// Time Shift to before 0 s and Time Stretch across a long gap: times far
// from their frame's, a gap of 30 s inside one partial, and a partial with
// two breakpoints at one time.
void ShiftedAndStretched(ZT_ParSet& set) {
  set.AppendElem(MakePartial(4, {{-3.1f, 200, 0.2f, 1}, {-0.7f, 201, 0.0f, 2}, {0.013f, 202, 0.3f, 3}}));
  set.AppendElem(MakePartial(4, {{-1.3f, 300, 0.0f, 1}, {2.9f, 301, 0.0f, 2}, {33.3f, 302, 0.4f, 3}}));
  set.AppendElem(MakePartial(4, {{0.1f, 400, 0.5f, 1}, {0.2f, 401, 0.5f, 2}, {0.2f, 402, 0.0f, 3},
                                 {0.3f, 403, 0.5f, 4}}));
  // Times just past 0 and 0.1, which the byte comparison below catches if they come back moved
  // onto nearby values.
  set.AppendElem(MakePartial(4, {{1e-7f, 500, 0.1f, 0}, {0.1000001f, 501, 0.1f, 0}, {41.7f, 502, 0, 0}}));
}

class DocumentReopens : public ::testing::TestWithParam<EditedDocument> {};

// Saves with an empty information map, reopens, and compares every breakpoint with memcmp, so even
// bit patterns the float comparison treats as equal or unequal, such as -0 or NaN, must match.
TEST_P(DocumentReopens, BitForBit) {
  const std::string dir = MakeTestDir("reopen");
  ZT_ParSet set;
  GetParam().build(set);
  Prepare(set);
  ZTPropertyMap info;
  const std::string path = dir + "/doc.sdif";
  ASSERT_TRUE(SaveDocumentData(wxString::FromUTF8(path), set, info, 44100.0));
  ZTImportedData opened;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), opened));
  // The values-per-breakpoint entry is for the reader only and must not appear in the opened
  // information.
  EXPECT_EQ(opened.info.count(kSdifValuesPerBreakpointKey), 0u);
  ASSERT_EQ(opened.set->count, set.count);
  for (int p = 0; p < set.count; ++p) {
    const ZT_Par* saved = set.Partial(p);
    const ZT_Par* back = opened.set->Partial(p);
    ASSERT_EQ(back->dataTypeCount, saved->dataTypeCount) << "partial " << p;
    ASSERT_EQ(back->count, saved->count) << "partial " << p;
    for (int i = 0; i < saved->count; ++i)
      EXPECT_EQ(std::memcmp(back->Elem(i), saved->Elem(i), sizeof(float) * saved->dataTypeCount), 0)
          << "partial " << p << ", breakpoint " << i << ": time " << back->Elem(i)[0] << " for "
          << saved->Elem(i)[0];
  }
}

// Widths 3, 4 and 5 run the same fade-and-join data with and without phase and noise columns.
INSTANTIATE_TEST_SUITE_P(
    Edited, DocumentReopens,
    ::testing::Values(EditedDocument{"WithoutPhase", [](ZT_ParSet& s) { FadedAndJoined(s, 3); }},
                      EditedDocument{"WithPhase", [](ZT_ParSet& s) { FadedAndJoined(s, 4); }},
                      EditedDocument{"WithPhaseAndNoise", [](ZT_ParSet& s) { FadedAndJoined(s, 5); }},
                      EditedDocument{"PhaseVocoder", PhaseVocoder},
                      EditedDocument{"ShiftedAndStretched", ShiftedAndStretched}),
    [](const ::testing::TestParamInfo<EditedDocument>& i) { return std::string(i.param.name); });

// The same rows from another program (no "WrittenBy" of ours) are read by
// the preferences: zero-amplitude runs end partials.
TEST(SaveData, OtherProgramsFilesKeepTheReadingPreferences) {
  const std::string dir = MakeTestDir("reopen");
  ZT_ParSet set;
  FadedAndJoined(set, 4);
  Prepare(set);
  ZTPropertyMap info;
  info["WrittenBy"] = wxVariant(wxString("another program"));
  const std::string path = dir + "/other.sdif";
  // Written in document mode but with a foreign writer string, so the reader cannot know the rows
  // came from this program.
  ASSERT_TRUE(WriteSDIFFile(path.c_str(), set, info, kSdifWriteDocument));
  ZTImportedData opened;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), opened));
  EXPECT_FALSE(opened.writtenByThisProgram);
  // More partials come back than were written, because silent runs split the joined partials.
  EXPECT_GT(opened.set->count, set.count);
}

TEST(SaveData, EveryExportFormatReadsBack) {
  const std::string dir = MakeTestDir("export");
  const int formats[] = {kExportTextFrames,    kExportTextPartials, kExportSdif1TRCResampled,
                         kExportSdif1TRCExact, kExportSdifRBEP,     kExportColl};
  for (int format : formats) {
    auto set = SmallSet();
    // The format number is appended to the extension so each format writes its own file in the
    // shared folder.
    const std::string path =
        dir + "/out." + GetExportFileExtension(format, true).utf8_string() + std::to_string(format);
    ASSERT_TRUE(ExportDocumentData(wxString::FromUTF8(path), *set, format)) << format;
    ZTImportedData data;
    ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), data)) << format;
    EXPECT_EQ(data.set->count, 2) << format;
    // Exports carry no information entries and are never taken for this program's own documents.
    EXPECT_TRUE(data.info.empty()) << format;
    EXPECT_FALSE(data.writtenByThisProgram);
    EXPECT_NEAR(data.set->Partial(0)->Elem(0)[1], 440.0f, 0.005f) << format; // coll keeps two decimals
  }
  EXPECT_EQ(GetExportFileExtension(kExportTextPartials, true), "txt");
  EXPECT_EQ(GetExportFileExtension(kExportColl, true), "coll");
  EXPECT_EQ(GetExportFileExtension(kExportSdifRBEP, true), "sdif");
  // With false, the coll format reports sdif as its extension.
  EXPECT_EQ(GetExportFileExtension(kExportColl, false), "sdif");
}

TEST(SaveData, UnknownExportFormatIsRefused) {
  const std::string dir = MakeTestDir("export");
  auto set = SmallSet();
  // 7099 matches no export format: the call fails with one error and creates no file.
  EXPECT_FALSE(ExportDocumentData(wxString::FromUTF8(dir + "/x"), *set, 7099));
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "Unknown export format.");
  EXPECT_FALSE(wxFileExists(wxString::FromUTF8(dir + "/x")));
}

} // namespace

namespace {

// Three width-5 partials of 2, 3 and 4 points, lasting 0.2, 0.7 and 1.5 s, so each length bucket
// gets exactly one and the total is 9 points.
TEST(PrintStatistics, ReportLinesInOrder) {
  ZT_ParSet set;
  set.AppendElem(MakePartial(5, {{0.0f, 100, 0.5f, 0, 0.1f}, {0.2f, 100, 0.5f, 0, 0.8f}}));
  set.AppendElem(
      MakePartial(5, {{0.0f, 200, 0.5f, 0, 0.1f}, {0.3f, 200, 0.5f, 0, 0.2f}, {0.7f, 200, 0.5f, 0, 0.3f}}));
  set.AppendElem(
      MakePartial(5, {{0.5f, 300, 0.5f, 0, 0}, {1.0f, 300, 0.5f}, {1.5f, 300, 0.5f}, {2.0f, 300, 0.5f}}));
  ZTPropertyMap info;
  info["WrittenBy"] = wxVariant(wxString("me"));
  info["HopSize"] = wxVariant(256L);
  // The greatest fifth value is 0.8, in the first partial, and becomes the maximum noise line.
  PrintStatistics(set, &info);
  const std::vector<std::string> expected = {
      std::string(30, '='),
      "SDIF 1NVT information:",
      "1NVT  HopSize  256",
      "1NVT  WrittenBy  me",
      "Total partials: 3    Total points 9",
      "Elements per point 5",
      "Required storage 0.000500 MB", // ((3 x 23 + 9 x 5) x 4 + 68) / 1048576 = 524 bytes
      "Minimum length partial: 2 pts.",
      "Maximum length partial: 4 pts.",
      "1 partials less than 0.500000 seconds",
      "1 partials between 0.500000 and 1.000000 seconds",
      "1 partials greater then 1.000000 seconds",
      "Maximum noise value is 0.800000",
      std::string(30, '='),
  };
  std::vector<std::string> lines;
  // Every logged line in order, so order and the 30-character rules around the report are checked
  // as well as the text.
  for (const auto& line : TestHost().logs) lines.push_back(line.text);
  EXPECT_EQ(lines, expected);

  TestHost().Clear();
  ZT_ParSet empty;
  // With no information map the 1NVT section is left out, and an empty set reports zeros and no
  // noise line.
  PrintStatistics(empty, nullptr);
  EXPECT_TRUE(TestHost().Logged("Total partials: 0    Total points 0"));
  EXPECT_TRUE(TestHost().Logged("Minimum length partial: 0 pts."));
  EXPECT_FALSE(TestHost().Logged("SDIF 1NVT information:"));
  EXPECT_FALSE(TestHost().Logged("Maximum noise value"));
}

} // namespace
