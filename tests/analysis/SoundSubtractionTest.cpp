/*
 * Checks SubtractSoundFiles, which writes a mono residual of file a minus file b over a's length,
 * summing channels unless one channel of a is chosen. Every output is 32-bit float WAV, so sums
 * and differences of multiples of 1/64 compare exactly. The tests also check that failures leave
 * no output file and give a reason instead of a host error, and that a cancelled run keeps the
 * previous output and leaves no temporary file.
 */
#include "soundfile/SoundSubtraction.h"
#include <wx/dir.h>

#include "SoundFixtures.h"
#include "host/Progress.h"
#include "soundfile/SoundFileFormats.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <vector>

namespace {

// Returns every channel interleaved, not just one, and returns an empty vector when the file
// cannot be opened; callers check info.channels to know what they got.
std::vector<float> ReadMono(const std::string& path, SF_INFO& info) {
  // libsndfile expects a zeroed SF_INFO when opening for reading; it then fills in frames,
  // channels and rate.
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> data(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(file, data.data(), info.frames);
  sf_close(file);
  return data;
}

bool Exists(const std::string& path) { return std::fopen(path.c_str(), "rb") != nullptr; }

// Float output: the differences of these small values are exact.
class SoundSubtractionTest : public ::testing::Test {
protected:
  // Fixes the output format to 32-bit float WAV, which the exact comparisons below depend on.
  StSoundFormatOverride floatWav{"WAV (Microsoft)", "32 bit float"};
  std::string dir = MakeTestDir("subtract");
};

TEST_F(SoundSubtractionTest, ResidualIsChannelSumDifferenceOverTheSourceLength) {
  // Values are multiples of 1/64 so float sums are exact. More than one
  // block (4096 frames) to cross a block boundary.
  const auto a =
      WriteTestSound(dir, "a.wav", 8000, 2, 5000, [](long f, int c) { return ((f % 16) + c) / 64.0f; });
  // Multiplying by c makes the left channel all zeros, so b's channel sum is just (f % 5)/64, the
  // right channel.
  const auto bStereo =
      WriteTestSound(dir, "b2.wav", 8000, 2, 7000, [](long f, int c) { return (f % 5) / 64.0f * c; });
  // b1 is mono and 500 frames shorter than a, so the residual past frame 4500 has nothing taken
  // from it.
  const auto bShort =
      WriteTestSound(dir, "b1.wav", 8000, 1, 4500, [](long f, int) { return (f % 3) / 64.0f; });
  struct Case {
    std::string b;
    std::function<float(long)> expected;
    int channelOfA = -1;
  };
  // Frame f of a sums to f%16/64 + (f%16+1)/64; at frame 3 that is 3/64 + 4/64 = 7/64.
  const auto sumA = [](long f) { return (2 * (f % 16) + 1) / 64.0f; };
  // A channelOfA of -1 (the default) or 2 subtracts from a's channel sum, while 0 or 1 takes just
  // that channel of a; b is always summed over its channels.
  const std::vector<Case> cases = {
      {a, [](long) { return 0.0f; }},                                                  // itself: zeros
      {bStereo, [&](long f) { return sumA(f) - (f % 5) / 64.0f; }},                    // (aL+aR)-(bL+bR)
      {bShort, [&](long f) { return sumA(f) - (f < 4500 ? (f % 3) / 64.0f : 0.0f); }}, // a's sum after b ends
      {bShort, [](long f) { return ((f % 16) + 1) / 64.0f - (f < 4500 ? (f % 3) / 64.0f : 0.0f); },
       1},                                                                                        // aR-b
      {bShort, [](long f) { return (f % 16) / 64.0f - (f < 4500 ? (f % 3) / 64.0f : 0.0f); }, 0}, // aL-b
      {bStereo, [&](long f) { return sumA(f) - (f % 5) / 64.0f; }, 2}, // the channel count: the sum
  };
  for (const Case& c : cases) {
    const std::string out = dir + "/out.wav";
    wxString reason;
    ASSERT_TRUE(SubtractSoundFiles(a.c_str(), c.b.c_str(), out.c_str(), &reason, c.channelOfA)) << reason;
    SF_INFO info;
    const std::vector<float> residual = ReadMono(out, info);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 8000);
    // The residual has a's 5000 frames even when b is longer (7000) or shorter (4500).
    ASSERT_EQ(residual.size(), 5000u) << c.b;
    for (long f = 0; f < 5000; ++f)
      ASSERT_EQ(residual[f], c.expected(f)) << c.b << " channel " << c.channelOfA << " frame " << f;
  }
}

TEST_F(SoundSubtractionTest, FailuresLeaveNoOutputAndGiveAReason) {
  const auto a = WriteTestSound(dir, "a44.wav", 44100, 1, 100, [](long, int) { return 0.5f; });
  const auto b = WriteTestSound(dir, "b48.wav", 48000, 1, 100, [](long, int) { return 0.5f; });
  struct Case {
    std::string a, b, out, reasonPart;
  };
  // The cases cover differing sample rates, a missing b and an output folder that does not exist;
  // each reason must name its cause.
  const std::vector<Case> cases = {
      {a, b, dir + "/rates.wav", "sample rates differ"},
      {a, dir + "/missing.wav", dir + "/missing_out.wav", "missing.wav"},
      {a, a, dir + "/no/such/folder/out.wav", "cannot create"},
  };
  for (const Case& c : cases) {
    wxString reason;
    EXPECT_FALSE(SubtractSoundFiles(c.a.c_str(), c.b.c_str(), c.out.c_str(), &reason)) << c.out;
    EXPECT_NE(reason.find(c.reasonPart), wxString::npos) << reason;
    EXPECT_FALSE(Exists(c.out)) << c.out;
  }
  // Failures come back through the reason string only; none of them reaches the host's error list.
  EXPECT_TRUE(TestHost().errors.empty());
}

TEST_F(SoundSubtractionTest, CancelKeepsTheOldOutputAndLeavesNoTemporaryFile) {
  const auto a = WriteTestSound(dir, "long.wav", 8000, 1, 20000, [](long, int) { return 0.25f; });
  const std::string out = dir + "/kept.wav";
  // The first run writes a good output, whose size is later compared with what remains after the
  // cancelled run.
  ASSERT_TRUE(SubtractSoundFiles(a.c_str(), a.c_str(), out.c_str()));
  SF_INFO info;
  const size_t before = ReadMono(out, info).size();
  {
    StProgressDialog progress("Subtract", "Subtracting files...");
    TestHost().cancelled = true;
    // Starting reason at "x" shows that a cancel clears it instead of leaving it unset, so
    // cancelling is told apart from failing.
    wxString reason = "x";
    EXPECT_FALSE(SubtractSoundFiles(a.c_str(), a.c_str(), out.c_str(), &reason));
    EXPECT_TRUE(reason.empty());
  }
  EXPECT_EQ(ReadMono(out, info).size(), before);
  wxArrayString leftovers;
  // No file named kept.wav plus a suffix may remain in the folder, so the cancelled run's partial
  // output must be gone.
  EXPECT_EQ(wxDir::GetAllFiles(dir, &leftovers, "kept.wav.*"), 0u);
}

} // namespace
