#include "formats/SdifPartials.h"
#include "formats/sdif/SdifStream.h"
#include "support/OneProcessor.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

struct FrameSummary {
  std::string type;
  double time;
  int rows, columns;
  std::vector<float> values;
  std::string text;
};

// Walks a written file frame by frame through the stream layer.
std::vector<FrameSummary> Frames(const std::string& bytes) {
  std::vector<FrameSummary> frames;
  MemoryStream in(bytes);
  EXPECT_EQ(SDIF_BeginRead(in.get()), ESDIF_SUCCESS);
  SDIF_FrameHeader h;
  while (SDIF_ReadFrameHeader(&h, in.get()) == ESDIF_SUCCESS) {
    SDIF_MatrixHeader m;
    EXPECT_EQ(h.matrixCount, 1);
    EXPECT_EQ(SDIF_ReadMatrixHeader(&m, in.get()), ESDIF_SUCCESS);
    EXPECT_EQ(h.size, SDIF_GetMatrixDataSize(&m) + 32);
    FrameSummary f{std::string(h.frameType, 4), h.time, m.rowCount, m.columnCount, {}, {}};
    std::vector<char> data(static_cast<std::size_t>(SDIF_GetMatrixDataSize(&m)) + 8);
    EXPECT_EQ(SDIF_ReadMatrixData(data.data(), in.get(), &m), ESDIF_SUCCESS);
    if (m.matrixDataType == 0x0301)
      f.text.assign(data.data(), static_cast<std::size_t>(m.rowCount));
    else
      f.values.assign(reinterpret_cast<float*>(data.data()),
                      reinterpret_cast<float*>(data.data()) + m.rowCount * m.columnCount);
    frames.push_back(f);
  }
  return frames;
}

std::unique_ptr<ZT_ParSet> ReadBytes(const std::string& bytes, ZTPropertyMap* info = nullptr) {
  auto set = std::make_unique<ZT_ParSet>();
  ZTPropertyMap scratch;
  MemoryStream in(bytes);
  EXPECT_TRUE(ReadSDIFStream(in.get(), in.size(), *set, info ? *info : scratch));
  return set;
}

// Partials on their own time grids, with noise, so that frames mix times.
std::unique_ptr<ZT_ParSet> MixedSet(int width) {
  auto set = std::make_unique<ZT_ParSet>();
  for (int p = 0; p < 12; ++p) {
    std::vector<std::vector<float>> rows;
    const float start = 0.013f * p, step = 0.007f + 0.001f * p;
    for (int i = 0; i < 40 + p; ++i)
      rows.push_back(
          {start + step * i, 100.0f * (p + 1) + i, 0.01f + 0.001f * i, 0.1f * i - 2, 0.05f * (p % 3)});
    set->AppendElem(MakePartial(width, rows));
  }
  Prepare(*set);
  return set;
}

// Times come back as frame time + a float32 offset: one rounding of the
// offset, so within a few float ulps of the time.
void ExpectSameSets(const ZT_ParSet& a, const ZT_ParSet& b, int width) {
  ASSERT_EQ(a.count, b.count);
  for (int p = 0; p < a.count; ++p) {
    const ZT_Par* x = a.Partial(p);
    const ZT_Par* y = b.Partial(p);
    ASSERT_EQ(y->dataTypeCount, width);
    ASSERT_EQ(x->count, y->count) << "partial " << p;
    for (int i = 0; i < x->count; ++i) {
      EXPECT_NEAR(x->Elem(i)[0], y->Elem(i)[0], 4e-7 * std::max(1.0f, std::fabs(x->Elem(i)[0])));
      for (int c = 1; c < width; ++c) {
        const float expected = c < x->dataTypeCount ? x->Elem(i)[c] : 0.0f;
        EXPECT_EQ(expected, y->Elem(i)[c]) << p << "," << i << "," << c;
      }
    }
  }
}

class DocumentRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(DocumentRoundTrip, SaveReadsBackToTheSamePartials) {
  const int width = GetParam();
  auto set = MixedSet(width);
  bool ok = false;
  const std::string bytes = WriteToBytes(*set, {}, kSdifWriteDocument, &ok);
  ASSERT_TRUE(ok);
  const std::vector<FrameSummary> frames = Frames(bytes);
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0].type, "1NVT");
  EXPECT_EQ(frames[1].type, "1TYP");
  EXPECT_EQ(frames[1].text,
            width >= 5 ? "{ 1MTD 1TRC { time_offset, bandwidth } }" : "{ 1MTD 1TRC { time_offset } }");
  const int columns = width >= 5 ? 6 : 5;
  for (std::size_t f = 2; f < frames.size(); ++f) {
    EXPECT_EQ(frames[f].columns, columns);
    std::vector<int> seen;
    for (int r = 0; r < frames[f].rows; ++r) {
      EXPECT_GE(frames[f].values[static_cast<std::size_t>(r * columns + 4)], 0.0f); // offsets never negative
      seen.push_back(static_cast<int>(frames[f].values[static_cast<std::size_t>(r * columns)]));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a partial twice in frame " << f;
  }
  // A 3-value set comes back with a fourth value, phase 0, from the
  // phase column every 1TRC row has.
  auto back = ReadBytes(bytes);
  ExpectSameSets(*set, *back, std::max(width, 4));
}

INSTANTIATE_TEST_SUITE_P(Widths, DocumentRoundTrip, ::testing::Values(3, 4, 5));

// Where a second processor may gather the time index's slots while the
// frames are written, the file is the same as on one: a long set of
// partials on their own times, some of them running backwards for a while,
// in the document layout and as RBEP.
TEST(SdifWrite, SameBytesOnOneProcessorAndOnSeveral) {
  ZT_ParSet set;
  std::uint32_t state = 99;
  const auto uniform = [&state] {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24);
  };
  for (int p = 0; p < 400; ++p) {
    std::vector<std::vector<float>> rows;
    float t = 30.0f * uniform();
    const float step = 0.005f + 0.02f * uniform();
    for (int i = 0; i < 20 + p % 50; ++i, t += step)
      rows.push_back({p % 37 == 0 && i % 5 == 3 ? t - 3.0f * step : t, 100.0f + p, 0.1f * uniform(), uniform(),
                      0.01f});
    set.AppendElem(MakePartial(5, rows));
  }
  Prepare(set);
  ASSERT_GT(set.timeIndex.size(), 40u);
  for (const int mode : {kSdifWriteDocument, kSdifWriteRBEP}) {
    bool several = false, one = false;
    const std::string bytes = WriteToBytes(set, {}, mode, &several);
    std::string alone;
    {
      StOneProcessor pinned;
      alone = WriteToBytes(set, {}, mode, &one);
    }
    EXPECT_TRUE(several && one) << mode;
    EXPECT_GT(bytes.size(), 100000u) << mode;
    EXPECT_TRUE(bytes == alone) << mode;
  }
}

// A time that is not finite cannot be placed in a frame: the save fails,
// naming the first such breakpoint, wherever in a long set it lies. (First,
// middle and last breakpoint: a partial whose first or last time is not
// finite is not in the time index at all.)
TEST(SdifWrite, TimeThatIsNotFiniteFailsTheSave) {
  for (const float bad : {std::nanf(""), HUGE_VALF, -HUGE_VALF}) {
    for (const int row : {0, 7, 29}) {
      ZT_ParSet set;
      for (int p = 0; p < 60; ++p) {
        std::vector<std::vector<float>> rows;
        for (int i = 0; i < 30; ++i) rows.push_back({0.1f * p + 0.013f * i, 200.0f + p, 0.1f, 0.0f});
        set.AppendElem(MakePartial(4, rows));
      }
      set.Partial(41)->Elem(row)[0] = bad;
      Prepare(set);
      bool ok = true;
      WriteToBytes(set, {}, kSdifWriteDocument, &ok);
      EXPECT_FALSE(ok) << bad << " at " << row;
      EXPECT_TRUE(TestHost().LoggedError("Cannot write partial 41: its breakpoint " + std::to_string(row) +
                                         " has no finite time."))
          << bad << " at " << row;
    }
  }
}

TEST(SdifWrite, CommonTimesShareFramesWithZeroOffsets) {
  ZT_ParSet set;
  for (int p = 0; p < 3; ++p)
    set.AppendElem(MakePartial(
        4, {{0.0f, 100.0f * (p + 1), 0.5f}, {0.5f, 100.0f * (p + 1), 0.5f}, {1.0f, 100.0f * (p + 1), 0.5f}}));
  Prepare(set);
  const auto frames = Frames(WriteToBytes(set, {}, kSdifWriteDocument));
  ASSERT_EQ(frames.size(), 5u);
  for (std::size_t f = 2; f < 5; ++f) {
    EXPECT_EQ(frames[f].rows, 3);
    EXPECT_DOUBLE_EQ(frames[f].time, 0.5 * (f - 2));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(frames[f].values[static_cast<std::size_t>(r * 5 + 4)], 0.0f);
  }
}

TEST(SdifWrite, DifferentTimesShareFramesUntilAPartialRepeats) {
  ZT_ParSet set;
  set.AppendElem(MakePartial(4, {{0.0f, 100, 0.5f}, {0.1f, 100, 0.5f}, {0.2f, 100, 0.5f}}));
  set.AppendElem(MakePartial(4, {{0.05f, 200, 0.5f}, {0.15f, 200, 0.5f}}));
  Prepare(set);
  const auto frames = Frames(WriteToBytes(set, {}, kSdifWriteDocument));
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_FLOAT_EQ(static_cast<float>(frames[2].time), 0.0f);
  EXPECT_EQ(frames[2].rows, 2);
  EXPECT_FLOAT_EQ(frames[2].values[9], 0.05f); // offset of the 200 Hz row
  // The 0.1 s frame takes the 0.15 s row; the 0.2 s row would repeat
  // partial 0 and opens the last frame.
  EXPECT_FLOAT_EQ(static_cast<float>(frames[3].time), 0.1f);
  EXPECT_EQ(frames[3].rows, 2);
  EXPECT_FLOAT_EQ(frames[3].values[9], 0.05f);
  EXPECT_FLOAT_EQ(static_cast<float>(frames[4].time), 0.2f);
  EXPECT_EQ(frames[4].rows, 1);
}

TEST(SdifWrite, InformationTableUsesUnderscoresForBlanks) {
  ZT_ParSet set;
  set.AppendElem(MakePartial(3, {{0, 100, 0.5f}}));
  Prepare(set);
  ZTPropertyMap info;
  info["Date"] = wxVariant(wxString("Sun Dec 13 2026"));
  info["HopSize"] = wxVariant(512L);
  const std::string bytes = WriteToBytes(set, info, kSdifWriteDocument);
  const auto frames = Frames(bytes);
  EXPECT_EQ(frames[0].text, "Date\tSun_Dec_13_2026\nHopSize\t512\n");
  EXPECT_EQ(bytes.substr(16 + 8, 8), std::string("\xFF\xF0\0\0\0\0\0\0", 8)); // time -inf
  ZTPropertyMap back;
  ReadBytes(bytes, &back);
  EXPECT_EQ(back["Date"].GetString(), "Sun_Dec_13_2026");
  EXPECT_EQ(back["HopSize"].GetString(), "512");
}

TEST(SdifWrite, EmptySetFailsAndLeavesDestination) {
  const std::string dir = MakeTestDir("sdifwrite");
  const std::string target = WriteTestFile(dir, "keep.sdif", "old");
  ZT_ParSet empty;
  Prepare(empty);
  EXPECT_FALSE(WriteSDIFFile(target.c_str(), empty, {}, kSdifWriteDocument));
  EXPECT_EQ(ReadWholeFile(target), "old");
  ZT_ParSet narrow;
  narrow.AppendElem(MakePartial(2, {{0, 100}}));
  Prepare(narrow);
  EXPECT_FALSE(WriteSDIFFile(target.c_str(), narrow, {}, kSdifWriteRBEP));
  EXPECT_FALSE(WriteSDIFFile(target.c_str(), narrow, {}, kSdifWrite1TRCExact));
  EXPECT_EQ(ReadWholeFile(target), "old");
}

TEST(SdifWrite, RbepExportReadsBackWithNoiseAndTimes) {
  auto set = MixedSet(5);
  const std::string bytes = WriteToBytes(*set, {}, kSdifWriteRBEP);
  const auto frames = Frames(bytes);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_TRUE(frames[0].text.empty()); // exports carry an empty table
  EXPECT_EQ(frames[1].type, "RBEP");
  EXPECT_EQ(frames[1].columns, 6);
  auto back = ReadBytes(bytes);
  ExpectSameSets(*set, *back, 5);
}

TEST(SdifWrite, ExactExportHasAFrameAtEveryBreakpointTime) {
  ZT_ParSet set;
  set.AppendElem(MakePartial(4, {{0.0f, 100, 0.5f, 1.0f}, {0.2f, 200, 0.5f, 2.0f}}));
  set.AppendElem(MakePartial(4, {{0.1f, 300, 0.25f, 3.0f}, {0.3f, 300, 0.25f, 3.0f}}));
  Prepare(set);
  const auto frames = Frames(WriteToBytes(set, {}, kSdifWrite1TRCExact));
  ASSERT_EQ(frames.size(), 5u);
  const float times[] = {0.0f, 0.1f, 0.2f, 0.3f};
  const int rows[] = {1, 2, 2, 1};
  for (int f = 0; f < 4; ++f) {
    EXPECT_EQ(frames[static_cast<std::size_t>(f + 1)].columns, 4);
    EXPECT_FLOAT_EQ(static_cast<float>(frames[static_cast<std::size_t>(f + 1)].time), times[f]);
    EXPECT_EQ(frames[static_cast<std::size_t>(f + 1)].rows, rows[f]);
  }
  // At 0.1 s partial 0 is interpolated halfway: 150 Hz, phase 1.5.
  EXPECT_FLOAT_EQ(frames[2].values[1], 150.0f);
  EXPECT_FLOAT_EQ(frames[2].values[3], 1.5f);
}

// Partials are numbered from 1 in every layout, as Csound numbers them;
// Csound's converter sdif2ad refuses a file with index 0 ("Illegal partial
// index") and reads the 1TRC exports otherwise (run when it is installed).
// It reads every 1TRC row as four columns, whatever the matrix says, so the
// document layout's offset column is beyond it in any case.
struct LayoutIndexCase {
  const char* name;
  int mode;
  bool csound; // a 1TRC layout that sdif2ad takes
};

void PrintTo(const LayoutIndexCase& c, std::ostream* out) { *out << c.name; }

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

class IndexFromOne : public ::testing::TestWithParam<LayoutIndexCase> {};

TEST_P(IndexFromOne, EveryLayoutNumbersFromOne) {
  auto set = MixedSet(4);
  const std::string bytes = WriteToBytes(*set, {}, GetParam().mode);
  const int columns = GetParam().mode == kSdifWriteRBEP ? 6 : GetParam().mode == kSdifWriteDocument ? 5 : 4;
  float lowest = 1e9f, highest = -1e9f;
  for (const FrameSummary& f : Frames(bytes)) {
    if (!f.text.empty() || f.rows == 0 || f.type == "1NVT" || f.type == "1TYP") continue;
    for (int r = 0; r < f.rows; ++r) {
      lowest = std::min(lowest, f.values[static_cast<std::size_t>(r * columns)]);
      highest = std::max(highest, f.values[static_cast<std::size_t>(r * columns)]);
    }
  }
  EXPECT_EQ(lowest, 1.0f);
  EXPECT_EQ(highest, static_cast<float>(set->count));
  auto back = ReadBytes(bytes);
  EXPECT_EQ(back->count, set->count);

  if (!GetParam().csound) return;
  const std::string sdif2ad = FindProgram("sdif2ad");
  if (sdif2ad.empty()) GTEST_SKIP() << "sdif2ad (Debian's csound-utils) is not installed";
  const std::string dir = MakeTestDir("csound");
  const std::string in = WriteTestFile(dir, "partials.sdif", bytes);
  const std::string out = dir + "/partials.ads", log = dir + "/sdif2ad.log";
  std::remove(out.c_str());
  const int status = std::system((sdif2ad + " '" + in + "' '" + out + "' >'" + log + "' 2>&1").c_str());
  const std::string said = ReadWholeFile(log);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said.find("Illegal"), std::string::npos) << said;
  EXPECT_GT(ReadWholeFile(out).size(), 0u) << said;
  EXPECT_NE(said.find("total partials read   = " + std::to_string(set->count) + "\n"), std::string::npos)
      << said;
}

INSTANTIATE_TEST_SUITE_P(Layouts, IndexFromOne,
                         ::testing::Values(LayoutIndexCase{"Document", kSdifWriteDocument, false},
                                           LayoutIndexCase{"Resampled", kSdifWrite1TRCResampled, true},
                                           LayoutIndexCase{"Exact", kSdifWrite1TRCExact, true},
                                           LayoutIndexCase{"Rbep", kSdifWriteRBEP, false}),
                         [](const ::testing::TestParamInfo<LayoutIndexCase>& i) {
                           return std::string(i.param.name);
                         });

struct IntervalCase {
  double preference;
  double spacing;
};

class ResampledExport : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(ResampledExport, FramesFollowTheInterval) {
  StPref interval("export_frame_resampling_interval", GetParam().preference);
  ZT_ParSet set;
  set.AppendElem(MakePartial(3, {{0.0f, 100, 0.5f}, {1.0f, 200, 0.5f}}));
  Prepare(set);
  const auto frames = Frames(WriteToBytes(set, {}, kSdifWrite1TRCResampled));
  const int expected = static_cast<int>(std::floor(1.0 / GetParam().spacing + 1e-9)) + 1;
  ASSERT_NEAR(static_cast<int>(frames.size()) - 1, expected, 1); // the last time may round past 1.0 s
  EXPECT_NEAR(frames[2].time - frames[1].time, GetParam().spacing, 1e-9);
  EXPECT_EQ(frames[1].values[3], 0.0f); // no phase in a 3-value set
}

INSTANTIATE_TEST_SUITE_P(Intervals, ResampledExport,
                         ::testing::Values(IntervalCase{0.1, 0.1}, IntervalCase{-0.05, 0.05},
                                           IntervalCase{0.0, 0.01}));

} // namespace
