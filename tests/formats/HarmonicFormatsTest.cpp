#include "formats/ImportData.h"
#include "formats/SaveData.h"
#include "formats/SdifPartials.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Harmonics 1..3 of 200 Hz in two stretches (0-0.2 s, 0.5-0.7 s), and a
// partial of no harmonic; rows every 10 ms.
std::unique_ptr<ZT_ParSet> HarmonicSet(int width) {
  auto set = std::make_unique<ZT_ParSet>();
  for (float start : {0.0f, 0.5f})
    for (int h = 1; h <= 3; ++h) {
      std::vector<std::vector<float>> rows;
      for (int i = 0; i <= 20; ++i)
        rows.push_back({start + 0.01f * i, 200.0f * h + i, 0.3f / h, 0.1f * i, 0.05f});
      ZT_Par* p = MakePartial(width, rows);
      p->harmonic = h;
      set->AppendElem(p);
    }
  ZT_Par* other = MakePartial(width, {{0.1f, 333.0f, 0.1f, 0.0f, 0.0f}, {0.3f, 334.0f, 0.1f, 0.0f, 0.0f}});
  set->AppendElem(other);
  Prepare(*set);
  return set;
}

std::unique_ptr<ZT_ParSet> Read(const std::string& bytes, ZTPropertyMap* info = nullptr) {
  auto set = std::make_unique<ZT_ParSet>();
  ZTPropertyMap scratch;
  MemoryStream in(bytes);
  EXPECT_TRUE(ReadSDIFStream(in.get(), in.size(), *set, info ? *info : scratch));
  return set;
}

ZTPropertyMap OwnInfo() {
  ZTPropertyMap info;
  info["WrittenBy"] = wxVariant(wxString("ZOLTA_Version_0.7.4"));
  return info;
}

// Save keeps every partial's harmonic number (and its rows bit for bit), in
// a column the 1TYP frame declares, for both row widths.
TEST(HarmonicFormats, DocumentKeepsHarmonicNumbers) {
  for (int width : {4, 5}) {
    auto set = HarmonicSet(width);
    bool ok = false;
    const std::string bytes = WriteToBytes(*set, OwnInfo(), kSdifWriteDocument, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(bytes.find(width == 5 ? "{ 1MTD 1TRC { time_offset, bandwidth, harmonic } }"
                                    : "{ 1MTD 1TRC { time_offset, harmonic } }"),
              std::string::npos);
    auto back = Read(bytes);
    ASSERT_EQ(back->count, set->count) << width;
    for (int i = 0; i < set->count; ++i) {
      EXPECT_EQ(back->Partial(i)->harmonic, set->Partial(i)->harmonic) << width << " partial " << i;
      EXPECT_EQ(back->Partial(i)->dataTypeCount, width);
      ASSERT_EQ(back->Partial(i)->count, set->Partial(i)->count);
      for (int k = 0; k < set->Partial(i)->count; ++k)
        for (int c = 0; c < width; ++c)
          EXPECT_EQ(back->Partial(i)->Elem(k)[c], set->Partial(i)->Elem(k)[c]) << width << " " << i << " " << k;
    }
  }
}

// A set without harmonic numbers is saved exactly as before: no column.
TEST(HarmonicFormats, DocumentWithoutNumbersHasNoHarmonicColumn) {
  auto set = HarmonicSet(4);
  for (int i = 0; i < set->count; ++i) set->Partial(i)->harmonic = 0;
  const std::string bytes = WriteToBytes(*set, OwnInfo(), kSdifWriteDocument);
  EXPECT_NE(bytes.find("{ 1MTD 1TRC { time_offset } }"), std::string::npos);
  EXPECT_EQ(bytes.find("harmonic"), std::string::npos);
}

// The 1HRM export: harmonic partials only, indices = harmonic numbers, and
// each stretch of a harmonic read back as a partial of its own.
TEST(HarmonicFormats, OneHrmExportRoundTrip) {
  auto set = HarmonicSet(4);
  ZTPropertyMap writer = OwnInfo();
  bool ok = false;
  const std::string bytes = WriteToBytes(*set, writer, kSdifWrite1HRM, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(bytes.find("1HRM"), std::string::npos);
  auto back = Read(bytes);
  ASSERT_EQ(back->count, 6);
  std::vector<int> perHarmonic(4, 0);
  for (int i = 0; i < back->count; ++i) {
    const ZT_Par* p = back->Partial(i);
    ASSERT_GE(p->harmonic, 1);
    ASSERT_LE(p->harmonic, 3);
    ++perHarmonic[static_cast<size_t>(p->harmonic)];
    EXPECT_EQ(p->count, 21);
    EXPECT_NEAR(p->Elem(0)[1], 200.0f * p->harmonic, 0.01f);
    EXPECT_TRUE(p->startTime == 0.0f || p->startTime == 0.5f) << p->startTime;
  }
  for (int h = 1; h <= 3; ++h) EXPECT_EQ(perHarmonic[static_cast<size_t>(h)], 2) << h;
}

// Harmonic stretches that follow each other with no other frame between
// them still come back apart (the writer puts an empty frame between).
TEST(HarmonicFormats, OneHrmKeepsStretchesApartWithoutOtherFrames) {
  auto set = std::make_unique<ZT_ParSet>();
  for (float start : {0.0f, 0.3f}) {
    ZT_Par* p = MakePartial(4, {{start, 100.0f, 0.5f, 0.0f}, {start + 0.1f, 100.0f, 0.5f, 0.0f}});
    p->harmonic = 1;
    set->AppendElem(p);
  }
  Prepare(*set);
  auto back = Read(WriteToBytes(*set, OwnInfo(), kSdifWrite1HRM));
  EXPECT_EQ(back->count, 2);
}

TEST(HarmonicFormats, OneHrmNeedsHarmonicPartials) {
  auto set = HarmonicSet(4);
  for (int i = 0; i < set->count; ++i) set->Partial(i)->harmonic = 0;
  bool ok = true;
  WriteToBytes(*set, ZTPropertyMap(), kSdifWrite1HRM, &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(TestHost().AllLogs().find("No partial has a harmonic number"), std::string::npos);
}

// Through the export function, the file, the extension and Open.
TEST(HarmonicFormats, ExportFormatAndOpen) {
  const std::string dir = MakeTestDir("harmonic_export");
  auto set = HarmonicSet(4);
  const std::string path = dir + "/h.sdif";
  ASSERT_TRUE(ExportDocumentData(wxString::FromUTF8(path), *set, kExportSdif1HRM));
  EXPECT_EQ(GetExportFileExtension(kExportSdif1HRM, true), "sdif");
  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), data));
  EXPECT_EQ(data.set->count, 6);
}

// A harmonic column with numbers no sound has, or no number at all, gives
// partials without one (never a huge table).
TEST(HarmonicFormats, HostileHarmonicNumbersAreNone) {
  auto set = HarmonicSet(4);
  set->Partial(0)->harmonic = 5; // written as is, then patched below
  std::string bytes = WriteToBytes(*set, OwnInfo(), kSdifWriteDocument);
  // Replace every harmonic value 5 (float 0x40a00000, big-endian) with 1e9.
  const std::string five("\x40\xa0\x00\x00", 4), huge("\x4e\x6e\x6b\x28", 4);
  for (size_t at = bytes.find(five); at != std::string::npos; at = bytes.find(five, at + 4))
    bytes.replace(at, 4, huge);
  auto back = Read(bytes);
  ASSERT_EQ(back->count, set->count);
  EXPECT_EQ(back->Partial(0)->harmonic, 0);
  EXPECT_EQ(back->Partial(1)->harmonic, 2);
}

} // namespace

namespace {

// Another program's 1HRM file: read like 1TRC (one partial per index), each
// partial numbered by its index.
TEST(HarmonicFormats, OtherProgramsOneHrmGivesNumberedPartials) {
  ZTImportedData data;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(std::string(ZOLTA_CORPUS_DIR) + "/openmusic/africa.hrm.sdif"),
                                 data));
  ASSERT_EQ(data.set->count, 8);
  for (int i = 0; i < data.set->count; ++i) EXPECT_GE(data.set->Partial(i)->harmonic, 1) << i;
}

} // namespace
