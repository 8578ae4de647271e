/*
 * Tests the ATS reader on files built in memory. AtsFile writes a ten-double header in either byte
 * order, TypeTwo appends frames, and Read passes the bytes through a MemoryStream to
 * ReadATSStream. Each test then checks the resulting ZT_ParSet (partial counts, row widths and
 * values) or the message the recording host logged. Rows read back as time, frequency, amplitude,
 * phase, plus a fifth column for the noise types.
 */
#include "formats/AtsReader.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// An ATS file of doubles in either byte order.
struct AtsFile {
  bool bigEndian = false;
  std::string bytes;
  // Copies v in host byte order and reverses the bytes when bigEndian is set, so the two settings
  // always give opposite byte orders.
  void D(double v) {
    unsigned char b[8];
    std::memcpy(b, &v, 8);
    if (bigEndian) std::reverse(b, b + 8);
    bytes.append(reinterpret_cast<char*>(b), 8);
  }
  AtsFile(double partials, double frames, double type, bool big = false) : bigEndian(big) {
    // The header is ten doubles (80 bytes), with 123 first as the magic; partials, frames and the
    // point type fill the fifth, sixth and tenth slots.
    for (double v : {123.0, 44100.0, 441.0, 1765.0, partials, frames, 1.0, 8000.0, 2.0, type}) D(v);
  }
};

// amps[i][j]: amplitude of partial i in frame j; frequency 100 (i + 1).
AtsFile TypeTwo(const std::vector<std::vector<double>>& amps, bool big = false) {
  // amps must be non-empty, and each row is read for as many frames as amps[0] has.
  const int partials = static_cast<int>(amps.size()), frames = static_cast<int>(amps[0].size());
  AtsFile f(partials, frames, 2, big);
  for (int j = 0; j < frames; ++j) {
    // Each frame starts with its time, 0.01 j, so frame 7 is at 0.07 s.
    f.D(0.01 * j);
    for (int i = 0; i < partials; ++i) {
      f.D(amps[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      f.D(100.0 * (i + 1));
      f.D(0.5 * i);
    }
  }
  return f;
}

bool Read(const std::string& bytes, ZT_ParSet& set) {
  MemoryStream in(bytes);
  // A zero-length string makes MemoryStream use an empty temporary file, because fmemopen is not
  // given a size of zero.
  return ReadATSStream(in.get(), set);
}

TEST(AtsReader, BothByteOrdersGiveTheSamePartials) {
  const std::vector<std::vector<double>> amps = {{0.1, 0.2, 0.3}, {0.4, 0.0, 0.6}};
  StPref x("sdif_exclude_zero_amplitudes", false);
  ZT_ParSet little, big;
  ASSERT_TRUE(Read(TypeTwo(amps).bytes, little));
  ASSERT_TRUE(Read(TypeTwo(amps, true).bytes, big));
  ASSERT_EQ(little.count, 2);
  ASSERT_EQ(big.count, 2);
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(little.Partial(p)->count, big.Partial(p)->count);
    for (int i = 0; i < little.Partial(p)->count; ++i)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(little.Partial(p)->Elem(i)[c], big.Partial(p)->Elem(i)[c]);
  }
  EXPECT_TRUE(TestHost().Logged("ATS point format: amp, freq, phase"));
}

TEST(AtsReader, WithoutExclusionEveryFilePartialIsOnePartial) {
  StPref x("sdif_exclude_zero_amplitudes", false);
  std::vector<std::vector<double>> amps(3, std::vector<double>(100, 0.25));
  // A single zero amplitude does not split the partial while exclusion is off, so partial 1 keeps
  // all 100 rows.
  amps[1][50] = 0.0;
  ZT_ParSet set;
  ASSERT_TRUE(Read(TypeTwo(amps).bytes, set));
  ASSERT_EQ(set.count, 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(set.Partial(p)->count, 100);
    EXPECT_EQ(set.Partial(p)->dataTypeCount, 4);
  }
  EXPECT_FLOAT_EQ(set.Partial(2)->Elem(7)[1], 300.0f);
  EXPECT_FLOAT_EQ(set.Partial(2)->Elem(7)[3], 1.0f);
  EXPECT_FLOAT_EQ(set.Partial(2)->Elem(7)[0], 0.07f);
}

TEST(AtsReader, ZeroRunsSplitPartialsWithHeldBackRows) {
  ZT_ParSet set;
  ASSERT_TRUE(
      Read(TypeTwo({{0, 0, 0.3, 0.3, 0, 0, 0, 0.2}, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}}).bytes, set));
  // File partial 0 splits at its zero runs into frames 1–4 and 6–7. Each piece keeps one zero row
  // before and after its nonzero rows, so the first piece is 0.01, 0.02, 0.03, 0.04 with four
  // rows.
  ASSERT_EQ(set.count, 3);
  // Partials come in the order they start: file partial 1 opens in frame 0.
  EXPECT_EQ(set.Partial(0)->count, 8);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(0)[0], 0.0f); // no leading zero row
  const ZT_Par* first = set.Partial(1);
  ASSERT_EQ(first->count, 4);
  EXPECT_FLOAT_EQ(first->Elem(0)[0], 0.01f);
  EXPECT_FLOAT_EQ(first->Elem(0)[2], 0.0f);
  EXPECT_FLOAT_EQ(first->Elem(3)[0], 0.04f);
  const ZT_Par* second = set.Partial(2);
  ASSERT_EQ(second->count, 2);
  EXPECT_FLOAT_EQ(second->Elem(0)[0], 0.06f);
  EXPECT_FLOAT_EQ(second->Elem(1)[2], 0.2f);
}

TEST(AtsReader, TypeFiveTakesTimesPerPartial) {
  // Type 5 gives each partial its own time before its amplitude and frequency, so rows are three
  // wide and the two partials start at 0.10 and 0.12 s.
  AtsFile f(2, 1, 5);
  f.D(0.10);
  f.D(0.5);
  f.D(100);
  f.D(0.12);
  f.D(0.5);
  f.D(200);
  ZT_ParSet set;
  ASSERT_TRUE(Read(f.bytes, set));
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(set.Partial(0)->dataTypeCount, 3);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(0)[0], 0.10f);
  EXPECT_FLOAT_EQ(set.Partial(1)->Elem(0)[0], 0.12f);
  EXPECT_FLOAT_EQ(set.Partial(1)->Elem(0)[1], 200.0f);
}

TEST(AtsReader, NoiseTypesSkipTheBandsAndWidenRows) {
  AtsFile f(1, 2, 4);
  for (int j = 0; j < 2; ++j) {
    f.D(0.01 * j);
    f.D(0.5);
    f.D(440);
    f.D(1.0);
    // The 25 noise-band values follow each frame's partials. They are skipped rather than read
    // into the rows, whose fifth column stays 0.
    for (int b = 0; b < 25; ++b) f.D(9.0);
  }
  ZT_ParSet set;
  ASSERT_TRUE(Read(f.bytes, set));
  ASSERT_EQ(set.count, 1);
  EXPECT_EQ(set.Partial(0)->dataTypeCount, 5);
  EXPECT_EQ(set.Partial(0)->count, 2);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(1)[1], 440.0f);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(1)[4], 0.0f);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 111-byte file: the header, then 31 bytes of ones.
std::string Hostile(double partials, double frames, double type) {
  AtsFile f(partials, frames, type);
  return f.bytes + std::string(31, '\x01');
}

TEST(AtsReader, DamagedFilesFailWithTheirMessage) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  std::string shortData = TypeTwo({{0.1, 0.2, 0.3}}).bytes;
  // Dropping the last 8 bytes removes the phase of frame 2, the final frame.
  shortData.resize(shortData.size() - 8);
  AtsFile moreFrames(1, 50, 1);
  for (int j = 0; j < 3; ++j) {
    moreFrames.D(0.01 * j);
    moreFrames.D(0.5);
    moreFrames.D(100);
  }
  AtsFile badType(1, 1, 9);
  // The counts of 2^30 and the absence of data make the reader fail on frame 0.
  AtsFile huge(1 << 30, 1 << 30, 1);
  const Case cases[] = {{shortData, "ReadATSFile: error reading data for frame 2"},
                        {moreFrames.bytes, "ReadATSFile: error reading start time for frame 3"},
                        {badType.bytes, "ReadATSFile: unkown frame point type 9"},
                        {huge.bytes, "ReadATSFile: error reading data for frame 0"},
                        {std::string(40, '\0'), "ReadATSFile: EOF reading header"},
                        // 111 bytes whose header claims absurd counts: each
                        // is refused at once, not read frame by empty frame.
                        {Hostile(0, 1e300, 5), "ReadATSFile: 4294967295 frames claimed without any data"},
                        {Hostile(-0.0, kInf, 6), "ReadATSFile: error reading noise data for frame 0"},
                        {Hostile(kNaN, 1e300, 1), "ReadATSFile: error reading start time for frame 3"},
                        {Hostile(1e300, 1e300, 2), "ReadATSFile: error reading data for frame 0"},
                        {Hostile(1, 1e19, kNaN), "ReadATSFile: unkown frame point type 0"}};
  for (const Case& c : cases) {
    TestHost().Clear();
    ZT_ParSet set;
    EXPECT_FALSE(Read(c.bytes, set));
    EXPECT_TRUE(TestHost().LoggedError(c.message)) << c.message << "\n" << TestHost().AllLogs();
  }
}

TEST(AtsReader, OtherFilesAreRefusedQuietly) {
  AtsFile wrong(1, 1, 1);
  // Byte 6 falls inside the first double, the magic.
  wrong.bytes[6] = 0x11; // magic no longer 123 in either order
  for (const std::string& bytes : {wrong.bytes, std::string(80, 'x')}) {
    ZT_ParSet set;
    EXPECT_FALSE(Read(bytes, set));
  }
  // A file that is not ATS is refused without logging anything.
  EXPECT_TRUE(TestHost().logs.empty());
}

} // namespace
