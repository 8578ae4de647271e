/*
 * Tests the SNDAN readers on files built in memory. Header writes the big-endian header both
 * layouts share, MQ appends peak frames with their links, and the AN tests append initial phases
 * and frame words by hand. ReadMQ and ReadAN serve the bytes through a MemoryStream to the MQ or
 * AN stream reader. Each test checks the partials built and the exact messages the recording host
 * logged.
 */
#include "formats/SndanReader.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One MQ peak as it should read back. link is the 1-based position of the peak it continues to in
// the next frame, and 0 ends the partial: in LinksContinuePartials, 440, 441 and 442 Hz joined by
// links 1, 1, 0 become one three-point partial.
struct Peak {
  float amplitude, frequency, phase;
  int link;
};

// Writes seven text fields (the second is logged as "Instrument is a flute"), the type, two more
// strings, six floats and four 32-bit integers. maxamp and the fundamental are the fourth and
// fifth floats. The last float, 0.01, agrees with the 0.01 s frame spacing read back (third frame
// at 0.02 s).
BigEndianBytes Header(const std::string& type, float fundamental, std::int32_t harmonics, std::int32_t frames,
                      std::int32_t fftlen = 1024, float maxamp = 2.0f) {
  BigEndianBytes b;
  for (const char* s : {"Player", "flute", "2001", "A4", "mf", "no", "all"}) b.Raw(std::string(s) + '\0');
  b.Raw(type + '\0').Raw(std::string("none") + '\0').Raw(std::string("2002") + '\0');
  b.F32(1.0f).F32(44100.0f).F32(1.0f).F32(maxamp).F32(fundamental).F32(0.01f);
  b.I32(fftlen).I32(harmonics).I32(1).I32(frames);
  return b;
}

// Stored amplitude for a wanted linear amplitude (the reader undoes the
// pre-emphasis and the 16-bit scale).
float Emphasised(float amplitude, float frequency) {
  // 1.9025 − 1.9·cos ω equals |1 − 0.95·e^(−iω)|², so the square root is that first-order filter's
  // gain at this frequency, taken at the 44100 Hz rate the header carries.
  return static_cast<float>(amplitude * std::sqrt(1.9025 - 1.9 * std::cos(2 * M_PI * frequency / 44100.0)) *
                            32768.0);
}

std::string MQ(const std::vector<std::vector<Peak>>& frames, int announced = -1) {
  // With announced left at -1, the header counts the frames given; a larger count lets a test end
  // the file early.
  BigEndianBytes b = Header("MQ", 0, 0, announced < 0 ? static_cast<int>(frames.size()) : announced);
  for (const auto& frame : frames) {
    b.U16(static_cast<std::uint16_t>(frame.size()));
    // Each peak takes 14 bytes: three floats and a 16-bit link. The phase is stored negated, so
    // the reader has to negate it back for Elem(1)[3] to equal 1.1.
    for (const Peak& p : frame)
      b.F32(Emphasised(p.amplitude, p.frequency))
          .F32(p.frequency)
          .F32(-p.phase)
          .U16(static_cast<std::uint16_t>(p.link));
  }
  return b.bytes;
}

bool ReadMQ(const std::string& bytes, ZT_ParSet& set) {
  MemoryStream in(bytes);
  return ReadSNDAN_MQStream(in.get(), set);
}

bool ReadAN(const std::string& bytes, ZT_ParSet& set) {
  MemoryStream in(bytes);
  return ReadSNDAN_ANStream(in.get(), set);
}

TEST(SndanMQ, LinksContinuePartials) {
  ZT_ParSet set;
  ASSERT_TRUE(ReadMQ(
      MQ({{{0.5f, 440, 1.0f, 1}, {0.25f, 880, 0, 0}}, {{0.5f, 441, 1.1f, 1}}, {{0.5f, 442, 1.2f, 0}}}), set));
  ASSERT_EQ(set.count, 2);
  const ZT_Par* linked = set.Partial(0);
  ASSERT_EQ(linked->count, 3);
  EXPECT_EQ(linked->dataTypeCount, 4);
  EXPECT_FLOAT_EQ(linked->Elem(2)[0], 0.02f);
  EXPECT_FLOAT_EQ(linked->Elem(2)[1], 442.0f);
  EXPECT_NEAR(linked->Elem(0)[2], 0.5f, 1e-6); // float pre-emphasis round trip
  EXPECT_FLOAT_EQ(linked->Elem(1)[3], 1.1f);
  EXPECT_EQ(set.Partial(1)->count, 1);
  EXPECT_TRUE(TestHost().Logged("SNDAN: Instrument is a flute"));
  EXPECT_TRUE(TestHost().Logged("analysis fftlen 1024"));
}

TEST(SndanMQ, LaterLinkToTheSamePeakWins) {
  ZT_ParSet set;
  // Both 440 and 450 Hz link to the next frame's only peak; the later one takes it, and 440 Hz is
  // left as a one-point partial.
  ASSERT_TRUE(ReadMQ(MQ({{{0.5f, 440, 0, 1}, {0.5f, 450, 0, 1}}, {{0.5f, 445, 0, 0}}}), set));
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(set.Partial(0)->count, 1);
  EXPECT_EQ(set.Partial(1)->count, 2);
}

TEST(SndanMQ, EarlyEndKeepsFramesWithAWarning) {
  std::vector<std::vector<Peak>> frames(60, std::vector<Peak>{{0.5f, 440, 0, 1}});
  ZT_ParSet set;
  // The file holds 60 frames but announces 100. The reader keeps all 60 as one linked partial and
  // reports the frame it failed on, counted from 1, as 61.
  ASSERT_TRUE(ReadMQ(MQ(frames, 100), set));
  ASSERT_EQ(set.count, 1);
  EXPECT_EQ(set.Partial(0)->count, 60);
  EXPECT_TRUE(
      TestHost().LoggedError("ReadSNDAN_MQFormat: warning file ended early on frame 61, expected 100"));
}

TEST(SndanMQ, BadPeaksAreRefused) {
  std::string negative = Header("MQ", 0, 0, 2).bytes;
  // 0xFFFE read as a signed 16-bit peak count is -2.
  negative += "\xFF\xFE";
  std::string shortPeaks = Header("MQ", 0, 0, 1).bytes;
  // A count of 5 needs 5 × 14 = 70 bytes of peaks, but only 20 follow, and the message reports
  // both numbers.
  shortPeaks += std::string("\x00\x05", 2) + std::string(20, '\0');
  ZT_ParSet set;
  EXPECT_FALSE(ReadMQ(negative, set));
  EXPECT_TRUE(TestHost().LoggedError("ReadSNDAN_MQFormat: invalid peak count detected"));
  EXPECT_FALSE(ReadMQ(shortPeaks, set));
  EXPECT_TRUE(TestHost().LoggedError("ReadSNDAN_MQFormat: failed reading peak buffer rcount 20 != bytes 70"));
}

TEST(SndanAN, CompactDeviationsAreScaledByHarmonic) {
  BigEndianBytes b = Header("compact", 220.0f, 2, 1, 1024, 2.0f);
  // Amplitude 16384 is scaled by maxamp: 2 × 16384 / 32768 = 1. 32768 reads as no deviation. 49152
  // lies 16384 above it, half of 32768, which gives 0.5 × 220 = 110 Hz; times harmonic 2 that adds
  // 220 Hz to 440 Hz.
  b.F32(0).F32(0); // initial phases
  b.U16(16384).U16(32768).U16(32768).U16(49152);
  ZT_ParSet set;
  ASSERT_TRUE(ReadAN(b.bytes, set));
  ASSERT_EQ(set.count, 2);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(0)[1], 220.0f);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(0)[2], 1.0f); // maxamp 2 x 16384 / 32768
  EXPECT_FLOAT_EQ(set.Partial(1)->Elem(0)[1], 2 * 220.0f + 2 * 110.0f);
  EXPECT_FALSE(TestHost().LoggedError("SNDAN rdat: Invalid file type"));
}

TEST(SndanAN, ReadsCompleteFramesBeyondTheAnnouncedCount) {
  BigEndianBytes b = Header("simple", 100.0f, 1, 2);
  b.F32(0); // one initial phase
  // Three whole frames of amplitude 16384 and deviation 1.5 are read, though the header announces
  // two. The simple layout gives 16384 / 32768 = 0.5 with no maxamp, and 100 + 1.5 Hz. The
  // trailing float is not a whole frame and is dropped.
  for (int i = 0; i < 3; ++i) b.F32(32768.0f * 0.5f).F32(1.5f);
  b.F32(1.0f); // half a frame more
  ZT_ParSet set;
  ASSERT_TRUE(ReadAN(b.bytes, set));
  ASSERT_EQ(set.count, 1);
  EXPECT_EQ(set.Partial(0)->count, 3);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(2)[0], 0.02f);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(2)[1], 101.5f);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(2)[2], 0.5f);
}

TEST(SndanAN, FullFramesReadHarmonicsFromTheirBins) {
  BigEndianBytes b = Header("full", 100.0f, 1, 1, 8);
  for (int i = 0; i < 4; ++i) b.F32(0); // fftlen / 2 phases
  // Only positions 4 and 5 hold the harmonic; every other slot holds 99, so a read from the wrong
  // slot would show. The amplitude is stored divided by scale so that it reads back as 1, and the
  // 2.0 adds to the 100 Hz fundamental.
  const float scale = 1.0f / (8 * 0.5f * 0.54f);
  for (int i = 0; i < 8; ++i) b.F32(i == 4 ? 32768.0f / scale : i == 5 ? 2.0f : 99.0f);
  ZT_ParSet set;
  ASSERT_TRUE(ReadAN(b.bytes, set));
  ASSERT_EQ(set.count, 1);
  EXPECT_NEAR(set.Partial(0)->Elem(0)[2], 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(0)[1], 102.0f);
}

TEST(SndanReaders, RefuseShortFilesQuietlyAndBadHeadersWithReasons) {
  ZT_ParSet set;
  // 49 bytes are refused before anything is logged.
  EXPECT_FALSE(ReadMQ(std::string(49, 'a'), set));
  EXPECT_FALSE(ReadAN(std::string(49, 'a'), set));
  EXPECT_TRUE(TestHost().logs.empty());

  // A 16000000-point fftlen makes the reader look for initial phases that are not there. In the
  // five-frame simple case, 4 bytes of phase and one 8-byte frame are followed by 3 stray bytes.
  // Unlike the trailing half frame above, a broken frame within the announced count fails the
  // read.
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {Header("wavelet", 100, 1, 1).bytes, "ReadSNDAN_ANFormat: unknown AN type"},
      {Header("simple", 100, 70000, 1).bytes, "ReadSNDAN_ANFormat: invalid partial count detected"},
      {Header("full", 100, 300, 1, 1024).bytes, "ReadSNDAN_ANFormat: invalid partial count detected"},
      {Header("full", 100, 1, 1, 16000000).bytes, "ReadSNDAN_ANFormat: error reading initial phases"},
      {Header("simple", 100, 1, 5).bytes + std::string(4 + 8 + 3, '\0'),
       "ReadSNDAN_ANFormat: error reading frame 1"},
      {Header("simple", 100, 1, 1, 0).bytes, "SNDAN rdat: fftlen appears to be out of range"},
  };
  for (const Case& c : cases) {
    // Clearing the host before each case means the message can only come from that case.
    TestHost().Clear();
    ZT_ParSet s;
    EXPECT_FALSE(ReadAN(c.bytes, s));
    EXPECT_TRUE(TestHost().LoggedError(c.message)) << c.message << "\n" << TestHost().AllLogs();
  }
  // The MQ reader checks the type field and refuses an AN header.
  EXPECT_FALSE(ReadMQ(Header("simple", 100, 1, 1).bytes, set));
  EXPECT_TRUE(TestHost().LoggedError("SNDAN rdat: Invalid file type"));
}

} // namespace
