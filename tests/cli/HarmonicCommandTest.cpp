// zolta-cli f0, analyze --harmonic, edit distill and select-harmonic-number,
// info's harmonic counts and convert --format 1hrm, run as the user runs them.

#include "CliRunner.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A tone of harmonics 1..8 of 200 Hz (amplitudes 1/h), 1.5 s, mono float.
std::string WriteHarmonicTone(const std::string& dir) {
  // The file is written fresh in each fixture's directory, so every test reads the same 1.5 s
  // tone.
  const std::string path = dir + "/tone.wav";
  // 44100 * 3 / 2 = 66150 frames, which is exactly 1.5 s at 44.1 kHz.
  const int rate = 44100, frames = rate * 3 / 2;
  SF_INFO info;
  // Zeroing SF_INFO first leaves every field not set below at zero before sf_open reads the struct
  // for writing.
  std::memset(&info, 0, sizeof info);
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<float> data(static_cast<size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    double v = 0.0;
    // Harmonic h is a sine at 200·h Hz with amplitude 1/h, so the top one is at 1600 Hz, far below
    // the 22050 Hz Nyquist limit.
    for (int h = 1; h <= 8; ++h) v += std::sin(2.0 * M_PI * 200.0 * h * n / rate) / h;
    // The amplitudes 1/h for h = 1..8 add up to about 2.718, so the 0.25 scale keeps every sample
    // within about ±0.68, below full scale.
    data[static_cast<size_t>(n)] = static_cast<float>(0.25 * v);
  }
  sf_writef_float(file, data.data(), frames);
  sf_close(file);
  return path;
}

// Each test gets its own directory and tone through the two member initialisers below.
class HarmonicCommands : public ::testing::Test {
protected:
  std::string dir = MakeTestDir("cli_harmonic");
  // Members initialise in declaration order, so dir already exists when WriteHarmonicTone writes
  // into it.
  std::string tone = WriteHarmonicTone(dir);
};

TEST_F(HarmonicCommands, F0PrintsCsvAndJson) {
  const CliResult csv = RunCli(dir, {"f0", tone});
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "time,frequency,confidence");
  int frames = 0, voiced = 0;
  while (std::getline(lines, line)) {
    double t = 0, f = 0, c = 0;
    // Every data row must parse as exactly three comma-separated numbers; a row that does not
    // aborts the test and shows the row.
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &t, &f, &c), 3) << line;
    ++frames;
    // A frequency of 0 marks an unvoiced frame, so only voiced frames have to lie within 1 Hz of
    // the 200 Hz fundamental.
    if (f > 0.0) {
      ++voiced;
      EXPECT_NEAR(f, 200.0, 1.0) << line;
    }
  }
  // 1.5 s / 5 ms = 300 hops, plus the frame at time 0, gives 301 rows.
  EXPECT_EQ(frames, 301); // 1.5 s every 5 ms
  // Up to 20 of the 301 frames may be unvoiced.
  EXPECT_GT(voiced, 280);

  // With --start 0.5 and --hop 0.01 the first frame is at 0.5 s, printed with six decimals as
  // 0.500000.
  const CliResult json = RunCli(dir, {"f0", tone, "--json", "--start", "0.5", "--end", "1", "--hop", "0.01"});
  ASSERT_EQ(json.status, 0) << json.err;
  // rfind with position 0 only matches at the very start, so the output must begin with the "file"
  // member.
  EXPECT_EQ(json.out.rfind("{\"file\": ", 0), 0u);
  EXPECT_NE(json.out.find("\"frames\": [{\"time\": 0.500000, \"frequency\": "), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"sample_rate\": 44100"), std::string::npos);
}

TEST_F(HarmonicCommands, F0RefusesBadInput) {
  EXPECT_NE(RunCli(dir, {"f0", tone, "--fmin", "900", "--fmax", "100"}).status, 0);
  EXPECT_NE(RunCli(dir, {"f0", tone, "--channel", "3"}).status, 0);
  const CliResult missing = RunCli(dir, {"f0", dir + "/none.wav"});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("none.wav"), std::string::npos);
}

// analyze --harmonic: one partial per harmonic, counted by info; the
// numbers survive distill, select and the 1HRM export.
TEST_F(HarmonicCommands, AnalyzeInfoEditConvert) {
  const std::string out = dir + "/tone.sdif";
  // Tolerance 40 Hz with fmin 100 and fmax 400 brackets the 200 Hz fundamental, so each of the 8
  // harmonics should become exactly one partial.
  const CliResult analyzed = RunCli(dir, {"analyze", "--harmonic", "--fmin", "100", "--fmax", "400",
                                          "--tolerance", "40", tone, "-o", out, "--json"});
  ASSERT_EQ(analyzed.status, 0) << analyzed.err;
  // The trailing comma anchors the count, so "8," cannot be matched by a longer number such as 80.
  EXPECT_NE(analyzed.out.find("\"partials\": 8,"), std::string::npos) << analyzed.out;
  EXPECT_NE(analyzed.out.find("\"harmonics\": {\"1\": 1, \"2\": 1, \"3\": 1, \"4\": 1, \"5\": 1, \"6\": 1, \"7\": 1, "
                              "\"8\": 1}"),
            std::string::npos)
      << analyzed.out;

  const CliResult info = RunCli(dir, {"info", out});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Harmonic 3: 1 partials"), std::string::npos) << info.out;

  const std::string selected = dir + "/third.sdif";
  const CliResult select =
      RunCli(dir, {"edit", out, "-o", selected, "select-harmonic-number=3", "keep-selection"});
  ASSERT_EQ(select.status, 0) << select.err;
  const CliResult third = RunCli(dir, {"info", selected, "--json"});
  EXPECT_NE(third.out.find("\"partials\": 1,"), std::string::npos) << third.out;
  // Only harmonic 3 is left, with one partial.
  EXPECT_NE(third.out.find("\"harmonics\": {\"3\": 1}"), std::string::npos) << third.out;

  const std::string hrm = dir + "/tone_hrm.sdif";
  ASSERT_EQ(RunCli(dir, {"convert", out, "-o", hrm, "--format", "1hrm"}).status, 0);
  const CliResult back = RunCli(dir, {"info", hrm, "--json"});
  // The 1HRM export keeps all 8 partials as harmonic partials when read back.
  EXPECT_NE(back.out.find("\"harmonic_partials\": 8"), std::string::npos) << back.out;

  // The harmonic analysis refuses --pvoc and a zero tolerance; only a nonzero status is checked
  // here.
  EXPECT_NE(RunCli(dir, {"analyze", "--harmonic", "--pvoc", tone, "-o", dir + "/x.sdif"}).status, 0);
  EXPECT_NE(RunCli(dir, {"analyze", "--harmonic", "--tolerance", "0", tone, "-o", dir + "/x.sdif"}).status, 0);
}

// select-by-rule's harmonic rule includes its maximum and refuses a range
// that is not whole.
TEST_F(HarmonicCommands, SelectByRuleTakesHarmonicNumbers) {
  const std::string out = dir + "/tone.sdif", kept = dir + "/second-to-fourth.sdif";
  ASSERT_EQ(RunCli(dir, {"analyze", "--harmonic", "--fmin", "100", "--fmax", "400", "--tolerance", "40", tone,
                         "-o", out})
                .status,
            0);
  // The range 2..4 includes its maximum, so three harmonics are kept: 2, 3 and 4.
  const CliResult edit = RunCli(dir, {"edit", out, "-o", kept, "select-by-rule=harmonic=2..4", "keep-selection"});
  ASSERT_EQ(edit.status, 0) << edit.err;
  const CliResult info = RunCli(dir, {"info", kept, "--json"});
  EXPECT_NE(info.out.find("\"harmonics\": {\"2\": 1, \"3\": 1, \"4\": 1}"), std::string::npos) << info.out;

  const CliResult bad = RunCli(dir, {"edit", out, "-o", dir + "/none.sdif", "select-by-rule=harmonic=1.5..3"});
  // Status 2 is the usage-error status, not the general failure status 1.
  EXPECT_EQ(bad.status, 2) << bad.err;
  EXPECT_NE(bad.err.find("zolta-cli: select-by-rule: The harmonic rule needs whole numbers from 0 up, not 1.5."),
            std::string::npos)
      << bad.err;
}

TEST_F(HarmonicCommands, DistillAPlainAnalysis) {
  const std::string plain = dir + "/plain.sdif", distilled = dir + "/distilled.sdif";
  ASSERT_EQ(RunCli(dir, {"analyze", tone, "-o", plain}).status, 0);
  // distill on an analysis made without --harmonic assigns harmonic numbers, here with the same
  // 100..400 Hz bounds as the harmonic analysis above.
  const CliResult edit = RunCli(dir, {"edit", plain, "-o", distilled, "distill=100,400"});
  ASSERT_EQ(edit.status, 0) << edit.err;
  const CliResult info = RunCli(dir, {"info", distilled, "--json"});
  EXPECT_NE(info.out.find("\"harmonics\": {\"1\": 1, \"2\": 1, \"3\": 1, \"4\": 1, \"5\": 1, \"6\": 1, \"7\": 1, "
                          "\"8\": 1}"),
            std::string::npos)
      << info.out;
  const CliResult bad = RunCli(dir, {"edit", plain, "-o", distilled, "distill=400,100"});
  // Reversed bounds (400 above 100) are refused as a usage error.
  EXPECT_EQ(bad.status, 2) << bad.err;
}

} // namespace
