// zolta-cli info and convert, run as the user runs them.

#include "CliRunner.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ZOLTA_CORPUS_DIR is given at build time; every corpus path is built relative to it.
std::string Corpus(const std::string& relative) { return std::string(ZOLTA_CORPUS_DIR) + "/" + relative; }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(InfoCommand, PrintsTheStatisticsWithTheInformationEntries) {
  const std::string dir = MakeTestDir("cli-info");
  const CliResult r = RunCli(dir, {"info", Corpus("openmusic/file01.sdif")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The report must begin with the "File:" line naming the input exactly as it was passed.
  EXPECT_EQ(r.out.rfind("File: " + Corpus("openmusic/file01.sdif") + "\n", 0), 0u) << r.out;
  EXPECT_TRUE(Contains(r.out, "1NVT  WrittenBy  Pm_Version_1.2.2")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Total partials: ")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Elements per point 4")) << r.out;
}

// The number after label in a report line ("Total partials: 24").
std::string ReportNumber(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  // An absent label returns "missing", so the JSON Contains check built from it fails instead of
  // matching an empty number.
  if (at == std::string::npos) return "missing";
  size_t from = at + label.size(), to = from;
  while (to < report.size() && (std::isdigit(static_cast<unsigned char>(report[to])) || report[to] == '.')) ++to;
  return report.substr(from, to - from);
}

// True when python's JSON parser accepts text (skipped where there is no
// python).
bool ValidJson(const std::string& dir, const std::string& text) {
  // Without python3 the check passes, so this test cannot fail just because python is absent.
  if (!Exists("/usr/bin/python3")) return true;
  const std::string path = dir + "/out.json";
  // The temporary ofstream is flushed and closed at the end of this statement, before python reads
  // the file.
  std::ofstream(path) << text;
  // json.tool exits with a nonzero status when it cannot parse the file; its output is discarded.
  return std::system(("/usr/bin/python3 -m json.tool " + path + " > /dev/null").c_str()) == 0;
}

// --json gives the report's numbers, and the 1NVT entries, as one JSON
// object and nothing else.
TEST(InfoCommand, JsonHoldsTheReportsNumbers) {
  const std::string dir = MakeTestDir("cli-info-json");
  struct Case {
    std::string file;
    std::string entry; // one "info" member the file carries, or empty
  };
  const Case cases[] = {
      {Corpus("openmusic/file01.sdif"), "\"WrittenBy\": \"Pm_Version_1.2.2\""},
      {Corpus("csound-utils/pluck_A2_hetro.sdif"), ""},
      {Corpus("csound-utils/pluck_A2_F2.ats"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CliResult report = RunCli(dir, {"info", c.file});
    const CliResult json = RunCli(dir, {"info", "--json", c.file});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    // Exactly one newline means the whole output is the single JSON line, with no text report
    // mixed in.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << "one line, no report: " << json.out;
    EXPECT_TRUE(ValidJson(dir, json.out)) << json.out;
    // Each number comes from the plain report of the same file, and the trailing comma anchors its
    // end, so 24 cannot match 240.
    EXPECT_TRUE(Contains(json.out, "\"partials\": " + ReportNumber(report.out, "Total partials: ") + ","));
    EXPECT_TRUE(Contains(json.out, "\"points\": " + ReportNumber(report.out, "Total points ") + ","));
    EXPECT_TRUE(Contains(json.out, "\"elements_per_point\": " + ReportNumber(report.out, "Elements per point ") + ","));
    EXPECT_TRUE(Contains(json.out, "\"longest_partial_points\": " +
                                       ReportNumber(report.out, "Maximum length partial: ") + ","));
    // Only files that carry a 1NVT entry have one to look for.
    if (!c.entry.empty()) {
      EXPECT_TRUE(Contains(json.out, c.entry)) << json.out;
    }
  }
}

TEST(InfoCommand, RefusesFilesWithoutPartials) {
  const std::string dir = MakeTestDir("cli-info");
  // Sound files, SDIF files with no usable frames, missing paths and folders are all refused with
  // status 1.
  struct Case {
    std::string file, message;
  } cases[] = {
      {Corpus("sounds/speech_mono_16bit_44k.wav"),
       Corpus("sounds/speech_mono_16bit_44k.wav") + ": is a sound file, not an analysis file"},
      {Corpus("CNMAT-Externs/Cbass.res.sdif"),
       Corpus("CNMAT-Externs/Cbass.res.sdif") +
           ": not a readable analysis file (No valid frames found in SDIF file.)"},
      {dir + "/missing.sdif", dir + "/missing.sdif: no such file"},
      {dir, dir + ": is a folder"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli(dir, {"info", c.file});
    EXPECT_EQ(r.status, 1) << c.file;
    // The message must start the stderr text, right after the program's prefix.
    EXPECT_EQ(r.err.rfind("zolta-cli: " + c.message, 0), 0u) << r.err;
    // One line: the readers' own diagnostics stay back unless --verbose.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // A refused file produces no statistics at all on stdout.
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
  // The number runs from the end of the prefix to the first newline; "zolta-cli X\n" gives "X",
  // and without a newline substr takes the rest.
  const std::string number = version.out.substr(prefix.size(), version.out.find('\n') - prefix.size());
  ASSERT_FALSE(number.empty()) << version.out;

  const std::string out = dir + "/doc.sdif";
  ASSERT_EQ(RunCli(dir, {"convert", Corpus("csound-utils/pluck_A2_hetro.sdif"), "-o", out}).status, 0);
  const CliResult info = RunCli(dir, {"info", out});
  // The saved file's 1NVT WrittenBy entry must carry the same number, ended by the report's
  // newline.
  EXPECT_TRUE(Contains(info.out, "1NVT  WrittenBy  ZOLTA_Version_" + number + "\n")) << number << "\n"
                                                                                     << info.out;
}

TEST(ConvertCommand, EveryFormatWritesAFileThatReadsBack) {
  const std::string dir = MakeTestDir("cli-convert");
  // Every format is read back by info, so each one has to round-trip the partials.
  const char* formats[] = {"sdif",        "1trc-resampled", "1trc-exact", "rbep",
                           "text-frames", "text-partials",  "coll"};
  for (const char* format : formats) {
    const std::string out = dir + "/out-" + format;
    const CliResult r =
        RunCli(dir, {"convert", Corpus("csound-utils/pluck_A2_hetro.sdif"), "-o", out, "--format", format});
    ASSERT_EQ(r.status, 0) << format << ": " << r.err;
    const CliResult back = RunCli(dir, {"info", out});
    EXPECT_EQ(back.status, 0) << format << ": " << back.err;
    // The hetro file has 24 partials, and none may be lost in any of the formats.
    EXPECT_TRUE(Contains(back.out, "Total partials: 24")) << format << ": " << back.out;
  }
  // The document layout says who wrote it; exports carry no information.
  EXPECT_TRUE(Contains(RunCli(dir, {"info", dir + "/out-sdif"}).out, "1NVT  WrittenBy  ZOLTA_Version_0.7.4"));
  // The RBEP export has no 1NVT section at all.
  EXPECT_FALSE(Contains(RunCli(dir, {"info", dir + "/out-rbep"}).out, "SDIF 1NVT information:"));
}

TEST(ConvertCommand, FailureLeavesNothingUnderTheOutputName) {
  const std::string dir = MakeTestDir("cli-convert");
  const std::string empty = dir + "/empty.txt";
  // The text header declares a point type but lists no partials, so there is nothing to write.
  std::ofstream(empty) << "par-text-partials-format\npoint-type time frequency amplitude\npartials-data\n";
  const std::string out = dir + "/out.sdif";
  const CliResult noPartials = RunCli(dir, {"convert", empty, "-o", out});
  EXPECT_EQ(noPartials.status, 1);
  EXPECT_TRUE(Contains(noPartials.err, "Could not write")) << noPartials.err;
  // A failed write must not leave a partial or empty file behind under the output name.
  EXPECT_FALSE(Exists(out));

  const CliResult unreadable =
      RunCli(dir, {"convert", Corpus("sounds/speech_mono_16bit_44k.wav"), "-o", out});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_FALSE(Exists(out));

  // A file already at the output path must survive a failed convert unchanged.
  std::ofstream(out) << "keep";
  // Only the file's content is checked here; the exit status is ignored.
  RunCli(dir, {"convert", empty, "-o", out, "--format", "rbep"});
  EXPECT_EQ(Slurp(out), "keep");

  // An unknown format is refused before any writing, so the existing file stays as it was.
  const CliResult badFormat = RunCli(dir, {"convert", empty, "-o", out, "--format", "mp3"});
  EXPECT_NE(badFormat.status, 0);
  EXPECT_EQ(Slurp(out), "keep");
}

// Whatever the subcommand, a failure is one line "zolta-cli: ..." and the
// exit status tells a usage error (2) from any other failure (1).
TEST(CommandLine, ErrorsAreOneLineWithUsageAndFailureStatuses) {
  const std::string dir = MakeTestDir("cli-conventions");
  const std::string junk = dir + "/junk.txt";
  std::ofstream(junk) << "neither sound nor partials\n";
  // Usage mistakes expect status 2; unreadable, missing or wrong-kind inputs expect status 1.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{}, 2, "no command given"},
      {{"--bogus"}, 2, "--bogus"},
      {{"frobnicate"}, 2, "frobnicate"},
      {{"info"}, 2, "FILE is required"},
      {{"convert", junk}, 2, "--output is required"},
      {{"convert", junk, "-o", dir + "/o.sdif", "--format", "mp3"}, 2, "--format"},
      {{"synth", junk, "-o", dir + "/o.wav", "--speed", "0"}, 2, "--speed"},
      {{"info", junk}, 1, junk + ": not a readable analysis file"},
      {{"convert", dir, "-o", dir + "/o.sdif"}, 1, dir + ": is a folder"},
      {{"synth", dir + "/none.sdif", "-o", dir + "/o.wav"}, 1, dir + "/none.sdif: no such file"},
      {{"analyze", junk, "-o", dir + "/o.sdif"}, 1, junk + ": not a sound file"},
      {{"subtract", junk, junk, "-o", dir + "/o.wav"}, 1, junk + ": not a sound file"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli(dir, c.args);
    // Failure messages are labelled with the subcommand and the expected text, or "(none)" when no
    // arguments were given.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0] + " " + c.message;
    EXPECT_EQ(r.status, c.status) << shown << ": " << r.err;
    EXPECT_EQ(r.err.rfind("zolta-cli: ", 0), 0u) << shown << ": " << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << shown << ": " << r.err;
    // Exactly one newline: the whole error is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << ": " << r.err;
  }
}

// convert and synth make files: a successful run prints nothing unless -v.
TEST(CommandLine, FileMakingCommandsAreQuietUnlessVerbose) {
  const std::string dir = MakeTestDir("cli-quiet");
  // Many frames make the verbose reader output long, so any stray output from a quiet run would
  // show.
  const std::string in = Corpus("CNMAT-Externs/moanin.add.sdif"); // has a 1NVT table and many frames
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"convert", in, "-o", dir + "/out.sdif"}},
      {{"convert", in, "-o", dir + "/out.txt", "--format", "text-partials"}},
      {{"synth", Corpus("csound-utils/pluck_A2_F2.ats"), "-o", dir + "/out.wav", "--method", "osc"}},
  };
  for (const Case& c : cases) {
    const CliResult quiet = RunCli(dir, c.args);
    EXPECT_EQ(quiet.status, 0) << c.args[0] << ": " << quiet.err;
    EXPECT_EQ(quiet.out, "") << c.args[0];
    EXPECT_EQ(quiet.err, "") << c.args[0];
    std::vector<std::string> verbose = {"-v"};
    // -v goes before the subcommand, as a global option.
    verbose.insert(verbose.end(), c.args.begin(), c.args.end());
    const CliResult loud = RunCli(dir, verbose);
    EXPECT_EQ(loud.status, 0) << c.args[0];
    EXPECT_TRUE(Contains(loud.out, "Total partials: ")) << c.args[0] << ": " << loud.out;
  }
  // In verbose mode the readers' per-frame messages are printed to stdout.
  EXPECT_TRUE(Contains(RunCli(dir, {"-v", "convert", in, "-o", dir + "/again.sdif"}).out, "frame 1, type"));
  // info is a report: it prints the statistics and the readers' messages.
  const CliResult info = RunCli(dir, {"info", in});
  EXPECT_TRUE(Contains(info.out, "Total partials: ")) << info.out;
  // info prints the readers' frame messages even without -v.
  EXPECT_TRUE(Contains(info.out, "frame 1, type 1NVT")) << info.out;
}

// A damaged file is read as far as it goes: the run succeeds with one
// warning line saying where the damage starts and what was kept.
TEST(CommandLine, DamagedInputGivesOneWarningLine) {
  const std::string dir = MakeTestDir("cli-damaged");
  // Every command that reads the damaged file must warn but still succeed.
  const std::string in = Corpus("loris/carhorn.DAMAGED.sdif");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", in},
        std::vector<std::string>{"convert", in, "-o", dir + "/out.sdif"},
        std::vector<std::string>{"synth", in, "-o", dir + "/out.wav", "--method", "osc"}}) {
    const CliResult r = RunCli(dir, args);
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    // info also prints the readers' diagnostics; the warning is one line.
    const std::string warning =
        "zolta-cli: warning: " + in + ": \"carhorn.DAMAGED.sdif\" is damaged from byte 6040";
    EXPECT_TRUE(Contains(r.err, warning)) << args[0] << ": " << r.err;
    // info is left out of the single-line check because it also prints the readers' diagnostics.
    if (args[0] != "info") {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args[0] << ": " << r.err;
    }
  }
}

// A text file that cannot be created says why, without -v.
TEST(ConvertCommand, UnwritableTextOutputGivesTheSystemsReason) {
  const std::string dir = MakeTestDir("cli-unwritable");
  // All five formats, including sdif and rbep despite the .txt name, must report the system's
  // reason for failing.
  for (const char* format : {"text-partials", "text-frames", "coll", "sdif", "rbep"}) {
    const CliResult r = RunCli(dir, {"convert", Corpus("openmusic/file01.sdif"), "-o",
                                     dir + "/no/such/folder/x.txt", "--format", format});
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_TRUE(Contains(r.err, "No such file or directory")) << format << ": " << r.err;
    // "Success" is the system's text for no error, so finding it would mean the reported reason
    // was not the real one.
    EXPECT_FALSE(Contains(r.err, "Success")) << format << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << format << ": " << r.err;
  }
}

} // namespace
