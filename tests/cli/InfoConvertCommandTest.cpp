// zolta-cli info and convert, run as the user runs them.

#include "CliRunner.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Corpus(const std::string& relative) { return std::string(ZOLTA_CORPUS_DIR) + "/" + relative; }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(InfoCommand, PrintsTheStatisticsWithTheInformationEntries) {
  const std::string dir = MakeTestDir("cli-info");
  const CliResult r = RunCli(dir, {"info", Corpus("openmusic/file01.sdif")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "1NVT  WrittenBy  Pm_Version_1.2.2")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Total partials: ")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Elements per point 4")) << r.out;
}

TEST(InfoCommand, RefusesFilesWithoutPartials) {
  const std::string dir = MakeTestDir("cli-info");
  struct Case {
    std::string file, message;
  } cases[] = {
      {Corpus("sounds/speech_mono_16bit_44k.wav"),
       "The format of \"speech_mono_16bit_44k.wav\" appears to be invalid."},
      {Corpus("CNMAT-Externs/Cbass.res.sdif"), "No valid frames found in SDIF file."},
      {dir + "/missing.sdif", "Error opening analysis file \"missing.sdif\"."},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli(dir, {"info", c.file});
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    // One line: the readers' own diagnostics stay back unless --verbose.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Contains(r.out, "Total partials")) << r.out;
  }
}

// The version the program reports is the one its saved files carry.
TEST(ConvertCommand, SavedFilesCarryTheVersionTheProgramReports) {
  const std::string dir = MakeTestDir("cli-version");
  const CliResult version = RunCli(dir, {"--version"});
  ASSERT_EQ(version.status, 0) << version.err;
  const std::string prefix = "zolta-cli ";
  ASSERT_EQ(version.out.compare(0, prefix.size(), prefix), 0) << version.out;
  const std::string number = version.out.substr(prefix.size(), version.out.find('\n') - prefix.size());
  ASSERT_FALSE(number.empty()) << version.out;

  const std::string out = dir + "/doc.sdif";
  ASSERT_EQ(RunCli(dir, {"convert", Corpus("csound-utils/pluck_A2_hetro.sdif"), "-o", out}).status, 0);
  const CliResult info = RunCli(dir, {"info", out});
  EXPECT_TRUE(Contains(info.out, "1NVT  WrittenBy  ZOLTA_Version_" + number + "\n")) << number << "\n"
                                                                                     << info.out;
}

TEST(ConvertCommand, EveryFormatWritesAFileThatReadsBack) {
  const std::string dir = MakeTestDir("cli-convert");
  const char* formats[] = {"sdif",        "1trc-resampled", "1trc-exact", "rbep",
                           "text-frames", "text-partials",  "coll"};
  for (const char* format : formats) {
    const std::string out = dir + "/out-" + format;
    const CliResult r =
        RunCli(dir, {"convert", Corpus("csound-utils/pluck_A2_hetro.sdif"), "-o", out, "--format", format});
    ASSERT_EQ(r.status, 0) << format << ": " << r.err;
    const CliResult back = RunCli(dir, {"info", out});
    EXPECT_EQ(back.status, 0) << format << ": " << back.err;
    EXPECT_TRUE(Contains(back.out, "Total partials: 24")) << format << ": " << back.out;
  }
  // The document layout says who wrote it; exports carry no information.
  EXPECT_TRUE(Contains(RunCli(dir, {"info", dir + "/out-sdif"}).out, "1NVT  WrittenBy  ZOLTA_Version_0.7.4"));
  EXPECT_FALSE(Contains(RunCli(dir, {"info", dir + "/out-rbep"}).out, "SDIF 1NVT information:"));
}

TEST(ConvertCommand, FailureLeavesNothingUnderTheOutputName) {
  const std::string dir = MakeTestDir("cli-convert");
  const std::string empty = dir + "/empty.txt";
  std::ofstream(empty) << "par-text-partials-format\npoint-type time frequency amplitude\npartials-data\n";
  const std::string out = dir + "/out.sdif";
  const CliResult noPartials = RunCli(dir, {"convert", empty, "-o", out});
  EXPECT_EQ(noPartials.status, 1);
  EXPECT_TRUE(Contains(noPartials.err, "Could not write")) << noPartials.err;
  EXPECT_FALSE(Exists(out));

  const CliResult unreadable =
      RunCli(dir, {"convert", Corpus("sounds/speech_mono_16bit_44k.wav"), "-o", out});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_FALSE(Exists(out));

  std::ofstream(out) << "keep";
  RunCli(dir, {"convert", empty, "-o", out, "--format", "rbep"});
  EXPECT_EQ(Slurp(out), "keep");

  const CliResult badFormat = RunCli(dir, {"convert", empty, "-o", out, "--format", "mp3"});
  EXPECT_NE(badFormat.status, 0);
  EXPECT_EQ(Slurp(out), "keep");
}

} // namespace
