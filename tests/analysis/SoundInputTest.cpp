/*
 * Checks the sound-input helpers against a 100-frame stereo ramp written in SetUp. FillInputBuffer
 * must zero a window everywhere outside the requested region and the file. ZTWindowReader must
 * match FillInputBuffer window for window, whatever order the centres come in. The tests also
 * check that ReadSamples reports a bad seek through the test host but fails silently on a short
 * read, and that CheckSoundFile names the format of a good file and leaves the name alone for a
 * bad one.
 */
#include "soundfile/SoundInput.h"
#include "analysis/WindowReader.h"

#include "SoundFixtures.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Frame f of channel c holds 1000*c + f + 1, so every value says where it
// came from.
class SoundInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    path = WriteTestSound(MakeTestDir("sound_input"), "ramp.wav", 8000, 2, 100,
                          [](long f, int c) { return float(1000 * c + f + 1); });
    file = OpenSoundFileForReading(path.c_str(), info);
    ASSERT_TRUE(file);
  }
  // dst starts at -1 and scratch at -7, so any slot the call leaves unwritten shows up as a
  // mismatch instead of passing as a real zero.
  std::vector<float> Fill(int centre, unsigned length, int channel, int first, int end) {
    std::vector<float> dst(length, -1.0f), scratch(length * 2, -7.0f);
    EXPECT_TRUE(
        FillInputBuffer(centre, dst.data(), scratch.data(), file.get(), length, channel, 1, 2, first, end));
    return dst;
  }
  std::string path;
  SF_INFO info;
  ZTSoundFilePtr file;
};

TEST_F(SoundInputTest, WindowIsZeroOutsideTheRegionEvenWhereTheFileGoesOn) {
  struct Case {
    int centre, channel, first, end;
    std::vector<float> expected;
  };
  // A window of 5 covers centre-2 to centre+2; for centre 20 and region [19, 22), frame 18 is
  // outside (0), frames 19 to 21 give 20 to 22, and frame 22 is excluded (0). Channel 2, equal to
  // the channel count, gives the sum: at frame 48 that is 49 + 1049 = 1098.
  const std::vector<Case> cases = {
      {0, 0, 0, 100, {0, 0, 1, 2, 3}},                 // centred on frame 0: first (5-1)/2 zero
      {10, 1, 0, 100, {1009, 1010, 1011, 1012, 1013}}, // inside, right channel
      {20, 0, 19, 22, {0, 20, 21, 22, 0}},             // region [19, 22) inside a longer file
      {99, 0, 0, 100, {98, 99, 100, 0, 0}},            // past the file's end
      {-10, 0, 0, 100, {0, 0, 0, 0, 0}},               // wholly before
      {50, 2, 0, 100, {1098, 1100, 1102, 1104, 1106}}, // mix: sum, not mean
  };
  // Streaming the centre names the failing case, since cases are told apart only by their values.
  for (const Case& c : cases) EXPECT_EQ(Fill(c.centre, 5, c.channel, c.first, c.end), c.expected) << c.centre;
}

// Sliding windows give exactly what whole reads give, through the region's
// edges, backward steps and jumps.
TEST_F(SoundInputTest, WindowReaderMatchesWholeReads) {
  // Channel 2 is the channel count, so it checks the summed mix as well as each single channel.
  for (int channel : {0, 1, 2}) {
    for (unsigned length : {1u, 4u, 9u}) {
      ZTWindowReader reader(file.get(), length, channel, 2, 19, 90);
      // The centres cross both region edges (19 and 90), start wholly before the region and end
      // past the file. They also step backward (41 to 30, 150 to 3), so the reader cannot assume
      // windows only move forward.
      for (int centre : {-20, -3, 0, 2, 5, 18, 20, 21, 23, 40, 41, 30, 60, 85, 88, 92, 95, 150, 3}) {
        ASSERT_TRUE(reader.Read(centre));
        const std::vector<float> window(reader.Window(), reader.Window() + length);
        EXPECT_EQ(window, Fill(centre, length, channel, 19, 90)) << channel << " " << length << " " << centre;
      }
    }
  }
}

TEST_F(SoundInputTest, ReadSamplesNeedsExactSeekAndFullRead) {
  std::vector<float> buffer(20);
  // Frame 95's left channel holds 95 + 1 = 96, so buffer[0] shows that the read started at the
  // right frame.
  EXPECT_TRUE(ReadSamples(file.get(), 95, buffer.data(), 5));
  EXPECT_EQ(buffer[0], 96.0f);
  // From frame 98 only 2 of the 100 frames remain, so the read comes up short; this fails without
  // reporting an error.
  EXPECT_FALSE(ReadSamples(file.get(), 98, buffer.data(), 5)); // short read: silent
  EXPECT_TRUE(TestHost().errors.empty());
  // Frame 500 lies past the end, so the seek itself fails; that is reported as one error carrying
  // libsndfile's return value, plus a line in the libsndfile log.
  EXPECT_FALSE(ReadSamples(file.get(), 500, buffer.data(), 5)); // seek past the end
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, "Error, sound file seek failed.");
  EXPECT_NE(TestHost().errors[0].detail.find("sf_seek to location 500, returned -1, "), std::string::npos);
  EXPECT_TRUE(TestHost().Logged("sflog: "));
}

TEST_F(SoundInputTest, CheckSoundFileNamesTheFormat) {
  SF_INFO checked;
  wxString name = "untouched";
  EXPECT_TRUE(CheckSoundFile(path.c_str()));
  ASSERT_TRUE(CheckSoundFile(path.c_str(), checked, name));
  EXPECT_EQ(name, "WAV (Microsoft) 32 bit float");
  EXPECT_EQ(checked.channels, 2);
  EXPECT_EQ(SoundSubtypeName(checked.format), "32 bit float");

  // Text with a .wav name makes libsndfile refuse to open the file, which tests failure on content
  // rather than on a missing path.
  const std::string junk = MakeTestDir("sound_input_junk") + "/junk.wav";
  FILE* out = std::fopen(junk.c_str(), "wb");
  std::fputs("not a sound", out);
  std::fclose(out);
  name = "untouched";
  EXPECT_FALSE(CheckSoundFile(junk.c_str()));
  EXPECT_FALSE(CheckSoundFile(junk.c_str(), checked, name));
  // name keeps its old value, so the overload only writes it when the check succeeds, and a bad
  // file reports no error to the host.
  EXPECT_EQ(name, "untouched");
  EXPECT_TRUE(TestHost().errors.empty());
}

} // namespace
