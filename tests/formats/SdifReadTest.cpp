/*
 * Tests of ReadSDIFStream. Each test builds an SDIF byte image with the SdifFile fixture and reads
 * it back from memory into a ZT_ParSet and a property map. It then checks how rows become
 * partials, their widths, times and frequencies. StPref objects switch reader preferences between
 * reads of the same bytes: zero-amplitude handling, requested stream and matrix type, and frame
 * offsets. The recording host collects the log lines and alerts the reader emits. Most tests go
 * through Read, while the damage and refusal cases call the reader directly to pass their own
 * outputs.
 */
#include "formats/SdifPartials.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Everything one read yields. The set is allocated up front so the reader always has a target, and
// noValidFrames stays false unless the reader sets it.
struct ReadResult {
  bool ok = false;
  bool noValidFrames = false;
  std::unique_ptr<ZT_ParSet> set = std::make_unique<ZT_ParSet>();
  ZTPropertyMap info;
};

// Reads the fixture's whole byte image from a memory stream, passing its size so the reader knows
// where the data ends, and asks for the no-valid-frames flag.
ReadResult Read(const SdifFile& file) {
  ReadResult r;
  MemoryStream in(file.Bytes());
  r.ok = ReadSDIFStream(in.get(), in.size(), *r.set, r.info, &r.noValidFrames);
  return r;
}

// Collects one value per breakpoint of partial p. The tests below use column 0 as time, 1 as
// frequency and 2 as amplitude.
std::vector<float> Column(const ZT_Par* p, int column) {
  std::vector<float> v;
  for (int i = 0; i < p->count; ++i) v.push_back(p->Elem(i)[column]);
  return v;
}

TEST(SdifRead, ZeroAmplitudeRunsSplitPartialsAtHeldBackRows) {
  const float amps[] = {0, 0, 0.5f, 0.5f, 0, 0, 0.5f};
  SdifFile file;
  // Every row has index 3. The amplitude pattern gives two non-zero runs separated by zero rows.
  for (int t = 0; t < 7; ++t) file.Track("1TRC", t, 4, {3, 440, amps[t], 0});
  ReadResult r = Read(file);
  ASSERT_TRUE(r.ok);
  // With the default preferences, only the zero row next to a non-zero row is kept. Time 0 is
  // dropped, time 1 leads into the first run and time 4 closes it. Time 5 opens a second partial
  // (times 5 and 6).
  ASSERT_EQ(r.set->count, 2);
  EXPECT_EQ(Column(r.set->Partial(0), 0), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(Column(r.set->Partial(0), 2), (std::vector<float>{0, 0.5f, 0.5f, 0}));
  EXPECT_EQ(Column(r.set->Partial(1), 0), (std::vector<float>{5, 6}));

  // With both preferences off, zero rows are neither dropped nor used to split, so all seven rows
  // stay in one partial.
  StPref z("sdif_exclude_zero_amplitudes", false);
  StPref b("sdif_break_zero_spans", false);
  ReadResult all = Read(file);
  ASSERT_EQ(all.set->count, 1);
  EXPECT_EQ(all.set->Partial(0)->count, 7);
}

// A document this program saved: its rows go back into the partials they
// came from, whatever the zero-amplitude preferences say, and in the order
// of their indices. Files written before indices began at 1 read the same.
// Without the program's name in the table, the preferences apply.
TEST(SdifRead, OwnDocumentsReadAsWrittenFromEitherFirstIndex) {
  struct Case {
    const char* name;
    bool ours;
    int firstIndex;
    int partials;
  } cases[] = {{"ours, from 1", true, 1, 2}, {"ours, from 0", true, 0, 2}, {"another program's", false, 1, 5}};
  // Each case writes the same rows; only the writer entry and the first index differ.
  for (const Case& c : cases) {
    SdifFile file;
    file.Frame("1NVT", -INFINITY, -3,
               {TextMatrix("1NVT", c.ours ? "WrittenBy\tZOLTA_Version_0.7.4\n" : "WrittenBy\tanother\n")});
    file.Frame("1TYP", -INFINITY, -1, {TextMatrix("1TYP", "{ 1MTD 1TRC { time_offset } }")});
    // a and b are the two partial indices: 1 and 2, or 0 and 1.
    const double a = c.firstIndex, b = c.firstIndex + 1;
    // Partial b starts first; partial a fades to 0 and back (a fade-out
    // then a join) through two zero rows; both go on after 12 s.
    file.Track("1TRC", 0.0, 5, {b, 880, 0.3, 0.5, 0.0});
    file.Track("1TRC", 0.1, 5, {a, 440, 0.5, 0.1, 0.0, b, 0, 0, 0.6, 0.05});
    file.Track("1TRC", 0.2, 5, {a, 441, 0.0, 0.2, 0.0});
    file.Track("1TRC", 0.3, 5, {a, 5000, 0.0, 0.3, 0.0});
    file.Track("1TRC", 0.4, 5, {a, 443, 0.5, 0.4, 0.0});
    file.Track("1TRC", 12.4, 5, {b, 890, 0.3, 0.7, 0.0});
    file.Track("1TRC", 12.5, 5, {a, 444, 0.5, 0.5, 0.0});
    ReadResult r = Read(file);
    ASSERT_TRUE(r.ok) << c.name;
    // The program's own file gives exactly two partials whatever the preferences. The other
    // program's file gives five, because the default zero-amplitude rules split the same rows.
    ASSERT_EQ(r.set->count, c.partials) << c.name;
    // Only the program's own documents have their contents checked further.
    if (!c.ours) continue;
    EXPECT_EQ(Column(r.set->Partial(0), 0), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 12.5f})) << c.name;
    EXPECT_EQ(Column(r.set->Partial(0), 1), (std::vector<float>{440, 441, 5000, 443, 444})) << c.name;
    EXPECT_EQ(Column(r.set->Partial(0), 3), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f})) << c.name;
    // Partial b's zero row is read as written: its time is the frame time plus its offset, 0.1 +
    // 0.05 = 0.15, and its frequency stays 0. Likewise a's 5000 Hz zero row is not normalized.
    EXPECT_EQ(Column(r.set->Partial(1), 0), (std::vector<float>{0.0f, 0.15f, 12.4f})) << c.name;
    EXPECT_EQ(Column(r.set->Partial(1), 1), (std::vector<float>{880, 0, 890})) << c.name;
  }
}

TEST(SdifRead, ExtendedZeroSpanStartsNewPartial) {
  StPref z("sdif_exclude_zero_amplitudes", false);
  SdifFile file;
  file.Track("1TRC", 0.00, 4, {1, 440, 0.5, 0});
  file.Track("1TRC", 0.01, 4, {1, 440, 0.5, 0});
  file.Track("1TRC", 0.02, 4, {1, 440, 0.0, 0});
  file.Track("1TRC", 1.00, 4, {1, 440, 0.5, 0}); // 98 steps later
  ReadResult r = Read(file);
  // The zero row at 0.02 closes the first partial (three rows). It is also repeated as the first
  // row of a second partial, whose next row comes at 1.0.
  ASSERT_EQ(r.set->count, 2);
  EXPECT_EQ(r.set->Partial(0)->count, 3);
  EXPECT_EQ(Column(r.set->Partial(1), 0), (std::vector<float>{0.02f, 1.0f}));
}

TEST(SdifRead, NormalizesFrequencyOfZeroAmplitudeRows) {
  SdifFile file;
  file.Track("1TRC", 0.0, 4, {1, 0, 0, 0}); // held back, frequency 0
  file.Track("1TRC", 0.1, 4, {1, 440, 0.5, 0});
  file.Track("1TRC", 0.2, 4, {1, 3000, 0, 0}); // far from 440: takes 440
  ReadResult r = Read(file);
  ASSERT_EQ(r.set->count, 1);
  // Both zero-amplitude rows take 440, the frequency of the adjacent non-zero row, whether their
  // own value was 0 or far away.
  EXPECT_EQ(Column(r.set->Partial(0), 1), (std::vector<float>{440, 440, 440}));
}

// columns: the matrix width written. width: the expected dataTypeCount of the partial. amplitude:
// the expected stored amplitude.
struct WidthCase {
  int columns;
  int width;
  float amplitude;
};

class SdifColumnsTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(SdifColumnsTest, TrackColumnsDecideTheBreakpointWidth) {
  const WidthCase& c = GetParam();
  std::vector<double> row = {0, 220, 0.25, 1.5, 0.1, 0.0, 0.0, 0.0};
  // Truncates the sample row to the case's width. With 2 columns only index 0 and frequency 220
  // remain.
  row.resize(static_cast<std::size_t>(c.columns));
  SdifFile file;
  file.Track("1TRC", 0.5, c.columns, row);
  StPref z("sdif_exclude_zero_amplitudes", false);
  ReadResult r = Read(file);
  ASSERT_EQ(r.set->count, 1);
  const ZT_Par* p = r.set->Partial(0);
  EXPECT_EQ(p->dataTypeCount, c.width);
  EXPECT_FLOAT_EQ(p->Elem(0)[0], 0.5f);
  EXPECT_FLOAT_EQ(p->Elem(0)[1], 220.0f);
  EXPECT_FLOAT_EQ(p->Elem(0)[2], c.amplitude);
}

// Two columns carry no amplitude, so the reader supplies 1.0 and still makes a 3-wide breakpoint.
// Three to five columns map one to one, and eight columns are capped at a width of 5.
INSTANTIATE_TEST_SUITE_P(Widths, SdifColumnsTest,
                         ::testing::Values(WidthCase{2, 3, 1.0f}, WidthCase{3, 3, 0.25f},
                                           WidthCase{4, 4, 0.25f}, WidthCase{5, 5, 0.25f},
                                           WidthCase{8, 5, 0.25f}));

TEST(SdifRead, RbepColumnsGiveNoiseOffsetAndSkipFlag) {
  SdifFile file;
  // RBEP rows hold index, frequency and amplitude, then two columns stored as elements 3 and 4.
  // After those come a time offset added to the frame time and a flag that drops the row when set.
  file.Track("RBEP", 1.0, 7, {0, 100, 0.5, 0.25, 0.75, 0.004, 0.0});
  file.Track("RBEP", 2.0, 7,
             {0, 100, 0.5, 0.25, 0.75, 0.0, 1.0, //
              1, 200, 0.5, 0.25, 0.75, 0.0, 0.0});
  ReadResult r = Read(file);
  ASSERT_EQ(r.set->count, 2);
  const ZT_Par* p = r.set->Partial(0);
  EXPECT_EQ(p->dataTypeCount, 5);
  ASSERT_EQ(p->count, 1); // its second row was flagged to skip
  // Frame time 1.0 plus the row's offset 0.004.
  EXPECT_FLOAT_EQ(p->Elem(0)[0], 1.004f);
  EXPECT_FLOAT_EQ(p->Elem(0)[3], 0.25f);
  EXPECT_FLOAT_EQ(p->Elem(0)[4], 0.75f);
  EXPECT_FLOAT_EQ(r.set->Partial(1)->Elem(0)[1], 200.0f);

  // With frame offsets ignored, the breakpoint keeps the bare frame time.
  StPref ignore("sdif_ignore_frame_offsets", true);
  ReadResult atFrame = Read(file);
  EXPECT_FLOAT_EQ(atFrame.set->Partial(0)->Elem(0)[0], 1.0f);
}

TEST(SdifRead, DeclaredColumnsMapByName) {
  SdifFile undeclared;
  undeclared.Track("1HRM", 0.0, 5, {1, 100, 0.5, 0, 0.2});
  // An undeclared 1HRM frame is read without error but gives no partials. It still counts as
  // handled, so no alert is raised.
  ReadResult none = Read(undeclared);
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.set->count, 0);
  EXPECT_FALSE(none.noValidFrames); // frames were handled: no alert
  EXPECT_TRUE(TestHost().errors.empty());

  SdifFile declared;
  declared.Frame(
      "1TYP", -1, -1,
      {TextMatrix("1TYP", "{\n 1MTD 1HRM { offset, bandwidth, Unknown }\n 1FTD XFRM { 1HRM tracks; }\n}")});
  // The three declared names follow the first four columns. Offset 0.25 moves the time to 1.25,
  // bandwidth 0.3 lands in element 4, and the unrecognized last column is not stored, leaving
  // width 5.
  declared.Track("1HRM", 1.0, 7, {1, 100, 0.5, 0, 0.25, 0.3, 9});
  ReadResult r = Read(declared);
  ASSERT_EQ(r.set->count, 1);
  const ZT_Par* p = r.set->Partial(0);
  EXPECT_EQ(p->dataTypeCount, 5);
  EXPECT_FLOAT_EQ(p->Elem(0)[0], 1.25f);
  EXPECT_FLOAT_EQ(p->Elem(0)[4], 0.3f);
  // The parsed type declarations are echoed to the log, one line per column, frame type and
  // matrix.
  EXPECT_TRUE(TestHost().Logged("SDIF 1TYP - matrix and frame types"));
  EXPECT_TRUE(TestHost().Logged("Column: bandwidth"));
  EXPECT_TRUE(TestHost().Logged("Frame Type: XFRM"));
  EXPECT_TRUE(TestHost().Logged("Matrix: 1HRM tracks"));
}

TEST(SdifRead, FirstCandidateChoosesStreamAndType) {
  SdifFile file;
  file.Track("1TRC", 0.0, 4, {1, 100, 0.5, 0}, 5);
  file.Track("1TRC", 0.0, 4, {2, 900, 0.5, 0}, 6);
  file.Track("1HRM", 0.1, 4, {3, 300, 0.5, 0}, 5);
  file.Track("1TRC", 0.1, 4, {1, 100, 0.5, 0}, 5);
  ReadResult r = Read(file);
  // The first frame fixes stream 5 and type 1TRC. The stream 6 frame and the 1HRM frame are
  // skipped, so index 1 gets the two rows at 0.0 and 0.1.
  ASSERT_EQ(r.set->count, 1);
  EXPECT_EQ(r.set->Partial(0)->count, 2);

  // Requesting stream 6 reads only that stream's 900 Hz row.
  StPref request("sdif_open_requested_streamid", true);
  StPref id("sdif_requested_streamid", 6L);
  ReadResult six = Read(file);
  ASSERT_EQ(six.set->count, 1);
  EXPECT_FLOAT_EQ(six.set->Partial(0)->Elem(0)[1], 900.0f);

  StPref missing("sdif_requested_streamid", 7L);
  ReadResult seven = Read(file);
  // A requested stream that never occurs still returns true. The flag and one alert, naming the
  // stream, report it.
  EXPECT_TRUE(seven.ok);
  EXPECT_TRUE(seven.noValidFrames);
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "No valid frames found in SDIF file for requested stream ID 7.");
}

TEST(SdifRead, RequestedMatrixTypeIncludesTheLastListEntry) {
  SdifFile file;
  file.Track("1TRC", 0.0, 4, {1, 100, 0.5, 0});
  std::vector<double> bins;
  for (int i = 0; i < 3; ++i) bins.insert(bins.end(), {1.0, 0.0});
  file.Track("1GB0", 0.0, 2, bins);
  StPref type("sdif_requested_matrixtype", 5L); // the list's "1GBO"
  ReadResult r = Read(file);
  // Choosing the last entry of the type list still yields partials: two here, the first of them 4
  // wide.
  EXPECT_EQ(r.set->count, 2);
  EXPECT_EQ(r.set->Partial(0)->dataTypeCount, 4);
}

TEST(SdifRead, SpectrumFramesGiveOnePartialPerBin) {
  SdifFile file;
  std::vector<double> bins;
  for (int i = 0; i < 513; ++i) bins.insert(bins.end(), {0.0, 2.0}); // magnitude 2, phase pi/2
  file.Track("1STF", 0.0, 2, bins);
  ReadResult r = Read(file);
  // 513 bins imply a 1024-point transform, 2 × (513 − 1). Bin 0 gives no partial, so partial k
  // sits at (k + 1) × 44100 / 1024 Hz, bins about 43.07 Hz apart.
  ASSERT_EQ(r.set->count, 512);
  const double spacing = 44100.0 / 1024.0;
  EXPECT_FLOAT_EQ(r.set->Partial(0)->Elem(0)[1], static_cast<float>(spacing));
  EXPECT_FLOAT_EQ(r.set->Partial(511)->Elem(0)[1], static_cast<float>(512 * spacing));
  EXPECT_FLOAT_EQ(r.set->Partial(9)->Elem(0)[2], 2.0f);
  EXPECT_NEAR(r.set->Partial(9)->Elem(0)[3], M_PI / 2, 1e-6); // float atan2
}

TEST(SdifRead, SpectrumPhaseAdvanceRefinesFrequency) {
  // Bin 1 of 3 rows (spacing 11025 Hz); phase advances by pi/2 in 0.001 s:
  // +250 Hz on the earlier breakpoint.
  SdifFile file;
  file.Track("1STF", 0.0, 2, {0, 0, 1, 0, 0, 0});
  file.Track("1STF", 0.001, 2, {0, 0, 0, 1, 0, 0});
  ReadResult r = Read(file);
  ASSERT_GE(r.set->count, 1);
  EXPECT_NEAR(r.set->Partial(0)->Elem(0)[1], 11025.0f + 250.0f, 0.05f); // float time steps of 1 ms
  // The last frame has no later phase to compare with, so its breakpoint keeps the bin's own
  // frequency.
  EXPECT_FLOAT_EQ(r.set->Partial(0)->Elem(1)[1], 11025.0f);
}

TEST(SdifRead, NameValueTableFillsInformation) {
  SdifFile file;
  file.Frame(
      "1NVT", -INFINITY, -3,
      {TextMatrix("1NVT",
                  "WrittenBy\tTest_1\nSamplingRate\t48000\nEmpty\t\nWrittenBy\tSecond\nbroken line\n")});
  file.Frame("1NVT", -INFINITY, -3, {TextMatrix("1NVT", "Later\tignored\n")});
  file.Track("1TRC", 0.0, 4, {1, 100, 0.5, 0});
  ReadResult r = Read(file);
  ASSERT_TRUE(r.ok);
  // Only the first table is used. A repeated key keeps its first value, and an empty value or a
  // line without a tab adds nothing, which leaves two entries.
  EXPECT_EQ(r.info.size(), 2u);
  EXPECT_EQ(r.info["WrittenBy"].GetString(), "Test_1");
  EXPECT_EQ(r.info["SamplingRate"].GetString(), "48000");
  EXPECT_EQ(r.set->count, 1);
}

TEST(SdifRead, DuplicateIndexLoggedWhenChecked) {
  StPref check("sdif_check_duplicate_index", true);
  SdifFile file;
  file.Track("1TRC", 0.5, 4, {1, 100, 0.5, 0, 1, 200, 0.5, 0});
  Read(file);
  // The logged frame time is printed with six decimals.
  EXPECT_TRUE(TestHost().LoggedError("Duplicate index in frame time 0.500000, index 1"));
}

TEST(SdifRead, Float64MatricesAndMissingOwnMatrix) {
  SdifFile file;
  file.Frame("1TRC", 0.0, 0, {FloatMatrix("XXXX", 4, {1, 100, 0.5, 0})});
  // Data type 8 stores 64-bit floats; 100.25 is exact as a float.
  file.Frame("1TRC", 0.1, 0, {FloatMatrix("1TRC", 4, {1, 100.25, 0.5, 0}, 8)});
  // Type 0x0104 is refused for a 1TRC matrix with a logged error, and that frame adds no row.
  file.Frame("1TRC", 0.2, 0, {FloatMatrix("1TRC", 4, {1, 100, 0.5, 0}, 0x0104)});
  ReadResult r = Read(file);
  EXPECT_TRUE(TestHost().LoggedError("1TRC frame (time 0.000000, streamID 0) has no 1TRC matrix!"));
  EXPECT_TRUE(TestHost().LoggedError("matrix data type 0x104 not allowed in a 1TRC matrix"));
  ASSERT_EQ(r.set->count, 1);
  EXPECT_EQ(r.set->Partial(0)->count, 1);
  EXPECT_FLOAT_EQ(r.set->Partial(0)->Elem(0)[1], 100.25f);
}

TEST(SdifRead, NoHandledFrameShowsAlertAndStopsTheImport) {
  SdifFile file;
  file.Track("1FQ0", 0.0, 2, {220, 0.9});
  ReadResult r = Read(file);
  // The read itself succeeds. The caller learns from noValidFrames, and one alert with a blank
  // detail is raised.
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.noValidFrames);
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "No valid frames found in SDIF file.");
  EXPECT_EQ(TestHost().errors[0].detail, " ");
}

TEST(SdifRead, DamageAfterGoodFramesKeepsThem) {
  SdifFile file;
  file.Track("1TRC", 0.0, 4, {1, 100, 0.5, 0});
  file.Track("1TRC", 0.1, 4, {1, 100, 0.5, 0});
  std::string bytes = file.Bytes();
  BigEndianBytes junk;
  // Appends a frame claiming 100 bytes whose matrix has −3 rows. The stream ends well before the
  // claimed size.
  junk.Tag("XYZW").I32(100).F64(0.2).I32(0).I32(1).Tag("XYZW").I32(4).I32(-3).I32(4);
  bytes += junk.bytes;
  ReadResult r;
  MemoryStream in(bytes);
  r.ok = ReadSDIFStream(in.get(), in.size(), *r.set, r.info);
  EXPECT_TRUE(r.ok);
  // The two good rows still form one partial, and the bad third frame is logged as skipped.
  ASSERT_EQ(r.set->count, 1);
  EXPECT_EQ(r.set->Partial(0)->count, 2);
  EXPECT_TRUE(TestHost().LoggedError("error 8 skipping frame 3"));

  // The same damage before any good frame refuses the file.
  SdifFile bad;
  // With no good frame before it, the same junk makes the read return false.
  std::string badBytes = bad.Bytes() + junk.bytes;
  MemoryStream in2(badBytes);
  ZT_ParSet set;
  ZTPropertyMap info;
  EXPECT_FALSE(ReadSDIFStream(in2.get(), in2.size(), set, info));
}

// Four frames at byte 16, 72, 144 and 200 (the file ends at 256); the
// second holds two rows, the others one. Damage inside a frame whose own
// size still leads to the next frame header costs only that frame.
struct DamageCase {
  const char* name;
  std::size_t at;     // byte overwritten (or where the file is cut)
  std::int32_t value; // big-endian value written there; cut when 0
  // Expected breakpoints of the first partial after the read.
  int firstPartialPoints;
  // Expected damage offset: the byte where the damaged frame starts.
  long offset;
  // Expected count of frames skipped.
  int dropped;
  // Whether reading is expected to stop at the damage.
  bool stopped;
};

class SdifDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SdifDamageTest, ReadingGoesOnWhereTheFrameSizesLead) {
  const DamageCase& c = GetParam();
  SdifFile file;
  file.Track("1TRC", 0.0, 4, {1, 100, 0.5, 0});
  file.Track("1TRC", 0.1, 4, {1, 100, 0.5, 0, 2, 300, 0.5, 0});
  file.Track("1TRC", 0.2, 4, {1, 100, 0.5, 0});
  file.Track("1TRC", 0.3, 4, {1, 100, 0.5, 0});
  std::string bytes = file.Bytes();
  // The byte positions in the cases hold only for this exact 256-byte image.
  ASSERT_EQ(bytes.size(), 256u);
  if (c.value == 0) {
    bytes.resize(c.at);
  } else {
    // Writes the value most significant byte first over bytes at to at + 3.
    for (int k = 0; k < 4; ++k) bytes[c.at + k] = static_cast<char>((c.value >> (24 - 8 * k)) & 0xff);
  }
  MemoryStream in(bytes);
  ZT_ParSet set;
  ZTPropertyMap info;
  ZTReadDamage damage;
  ASSERT_TRUE(ReadSDIFStream(in.get(), in.size(), set, info, nullptr, &damage));
  ASSERT_GE(set.count, 1);
  EXPECT_EQ(set.Partial(0)->count, c.firstPartialPoints);
  EXPECT_TRUE(damage.found);
  EXPECT_EQ(damage.offset, c.offset);
  EXPECT_EQ(damage.framesDropped, c.dropped);
  EXPECT_EQ(damage.stopped, c.stopped);
}

// The second frame starts at 72; after its 24-byte header and the matrix tag at 96, bytes 100 and
// 104 are its data type and row count. Damaging either drops that frame, so index 1 keeps the rows
// of frames one, three and four. A cut at 230 ends inside the fourth frame: three rows remain,
// none counted as dropped, and reading stops.
INSTANTIATE_TEST_SUITE_P(Damage, SdifDamageTest,
                         ::testing::Values(DamageCase{"RowCountTooSmall", 104, 1, 3, 72, 1, false},
                                           DamageCase{"BadDataType", 100, 0x0777, 3, 72, 1, false},
                                           DamageCase{"RowCountTooLarge", 104, 400, 3, 72, 1, false},
                                           DamageCase{"CutInLastFrame", 230, 0, 3, 200, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdifRead, LaterFrameWithFewerColumnsReadsOnlyItsOwn) {
  SdifFile file;
  file.Track("1TRC", 0.0, 6, {1, 100, 0.5, 0, 0.001, 0.2});
  file.Track("1TRC", 0.1, 4, {1, 100, 0.5, 0});
  ReadResult r = Read(file);
  ASSERT_EQ(r.set->count, 1);
  ASSERT_EQ(r.set->Partial(0)->count, 2);
  // The columns the second frame lacks are not carried over from the first: its time stays 0.1 and
  // element 4 reads 0.
  EXPECT_FLOAT_EQ(r.set->Partial(0)->Elem(1)[0], 0.1f);
  EXPECT_FLOAT_EQ(r.set->Partial(0)->Elem(1)[4], 0.0f);
}

TEST(SdifRead, NotSdifIsRefusedQuietly) {
  // The inputs are an empty stream, a cut tag, a RIFF header, and an SDIF header with file version
  // 2, which the header check reports as obsolete.
  const std::string cases[] = {"", "SDI", "RIFF1234WAVEfmt ",
                               std::string("SDIF\0\0\0\x08\0\0\0\x02\0\0\0\x01", 16)};
  for (const std::string& bytes : cases) {
    MemoryStream in(bytes);
    ZT_ParSet set;
    ZTPropertyMap info;
    EXPECT_FALSE(ReadSDIFStream(in.get(), in.size(), set, info));
    EXPECT_EQ(set.count, 0);
  }
  // Refusing a file that is not SDIF writes no log line and raises no alert.
  EXPECT_TRUE(TestHost().logs.empty());
  EXPECT_TRUE(TestHost().errors.empty());
}

} // namespace
