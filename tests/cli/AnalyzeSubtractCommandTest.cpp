// zolta-cli analyze and subtract, run as the user runs them.

#include "CliRunner.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {


// Builds the path of a corpus sound under ZOLTA_CORPUS_DIR/sounds. The same string is passed as
// the input, so the report's "File: " line and the JSON "file" field can be matched against it
// exactly.
std::string Corpus(const std::string& name) { return std::string(ZOLTA_CORPUS_DIR) + "/sounds/" + name; }

// A one-second float WAV with a 440 Hz cosine (stereo: 440 left, 660 right).
std::string WriteTone(const std::string& dir, const std::string& name, int rate, int channels) {
  const std::string path = dir + "/" + name;
  SF_INFO info;
  // Zeroes every field not set below, such as frames, before libsndfile reads the struct on open.
  std::memset(&info, 0, sizeof info);
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // One second of interleaved frames: rate × channels floats, for example 44100 × 2 = 88200 for
  // stereo, with frame n of channel c at n * channels + c.
  std::vector<float> data(size_t(rate) * channels);
  for (int n = 0; n < rate; ++n)
    for (int c = 0; c < channels; ++c)
      data[n * channels + c] = float(0.5 * std::cos(2 * M_PI * (440 + 220 * c) * n / rate));
  // Writes rate frames, so the file lasts exactly one second; the subtract tests expect 44100
  // frames because of this.
  sf_writef_float(file, data.data(), rate);
  sf_close(file);
  return path;
}

// A command line that must fail: one line on stderr naming the reason, a
// non-zero exit, and nothing written under out.
struct FailureCase {
  // Arguments placed after "COMMAND -o OUT" on the command line.
  std::vector<std::string> args;
  // A piece of text the stderr line must contain; it need not be the whole line.
  std::string message;
};

// Runs command -o out followed by each case's arguments. Each case must give a non-zero exit,
// stderr holding the message on exactly one line, and no file at out. All cases share out, so a
// file left by one case would also fail every case after it.
void ExpectCleanFailures(const std::string& dir, const std::string& command, const std::string& out,
                         const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    std::vector<std::string> args = {command, "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli(dir, args);
    EXPECT_NE(r.status, 0) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Counts exactly one newline, so an empty stderr, an unterminated message and a second line
    // all fail.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(out)) << c.message;
  }
}

TEST(AnalyzeCommandTest, AnalysesEveryCorpusSoundWithStatisticsOnStdout) {
  const std::string dir = MakeTestDir("cli_analyze_corpus");
  struct Case {
    std::string file;
    std::vector<std::string> extra;
  };
  const std::vector<Case> cases = {
      {"speech_mono_16bit_44k.wav", {}},
      {"chord_vibrato_mono_16bit_44k.wav", {"--reassign"}},
      {"pluck_A2_mono_16bit_44k.wav", {"--start", "0.5", "--end", "1.5"}},
      {"bell_mono_24bit_44k.aiff", {"--resolution", "20"}},
      {"stereo_speechL_sweepR_16bit_44k.wav", {"--channel", "right"}},
      {"saw110_mono_16bit_48k.wav", {"--pvoc", "--window", "1024"}},
      {"pluck_D3_mono_float32_44k.caf", {"--format", "text-partials"}},
      {"triangle_chord_mono_float32_44k.au", {"--min-amp", "-70", "--peak-thresh", "-40"}},
      {"sines_8ch_16bit_44k.wav", {"--channel", "8"}},
  };
  for (const Case& c : cases) {
    const std::string out = dir + "/" + c.file + ".out";
    // The input and -o come first, and the case's options are appended at the end.
    std::vector<std::string> args = {"analyze", Corpus(c.file), "-o", out};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliResult r = RunCli(dir, args);
    EXPECT_EQ(r.status, 0) << c.file << ": " << r.err;
    EXPECT_NE(r.out.find("Total partials:"), std::string::npos) << c.file;
    // Reports of runs printed together say which input each one is of.
    EXPECT_EQ(r.out.rfind("File: " + Corpus(c.file) + "\n", 0), 0u) << r.out;
    const std::string written = Slurp(out);
    // Only the case whose last option is "text-partials" writes text, and its header is the 24
    // characters of "par-text-partials-format". Every other case must start with the 4-byte "SDIF"
    // signature.
    const bool text = !c.extra.empty() && c.extra.back() == "text-partials";
    EXPECT_EQ(written.substr(0, text ? 24 : 4), text ? "par-text-partials-format" : "SDIF") << c.file;
  }
}

// The sinusoidal output carries the run's information entries.
// --json replaces the statistics report with one JSON object that names
// the files and carries the run's information entries.
TEST(AnalyzeCommandTest, JsonReplacesTheReport) {
  const std::string dir = MakeTestDir("cli_analyze_json");
  const std::string out = dir + "/a.sdif";
  const CliResult r = RunCli(dir, {"analyze", "--json", Corpus("pluck_A2_mono_16bit_44k.wav"), "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(Exists(out));
  // Exactly one newline: the JSON object sits on a single line, and no statistics report is
  // printed beside it.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  // The object must open with the input's "file" and then the "output" path, in that order.
  EXPECT_EQ(r.out.rfind("{\"file\": \"" + Corpus("pluck_A2_mono_16bit_44k.wav") + "\", \"output\": \"" + out + "\"", 0),
            0u) << r.out;
  for (const char* part : {"\"sample_rate\": 44100,", "\"FFTSize\": ", "\"SampleFormat\": \"Signed 16 bit PCM\""})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << " in " << r.out;
  // The partials it counts are the ones written.
  const CliResult info = RunCli(dir, {"info", "--json", out});
  // Cuts from "partials": up to the next comma, for example "partials": 37. Answering "missing"
  // avoids a throw from substr when the key is absent.
  const auto count = [](const std::string& json) {
    const size_t at = json.find("\"partials\": ");
    return at == std::string::npos ? std::string("missing") : json.substr(at, json.find(',', at) - at);
  };
  EXPECT_EQ(count(r.out), count(info.out));
}

TEST(AnalyzeCommandTest, DocumentHoldsTheInformationMap) {
  const std::string dir = MakeTestDir("cli_analyze_info");
  // A stereo tone, analysed on its left channel below.
  const std::string sound = WriteTone(dir, "tone.wav", 44100, 2);
  const std::string out = dir + "/tone.sdif";
  const CliResult r = RunCli(dir, {"analyze", sound, "-o", out, "--channel", "left"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string sdif = Slurp(out);
  // Checks for the signature of an SDIF name-value table frame.
  EXPECT_NE(sdif.find("1NVT"), std::string::npos);
  // These are plain byte searches: each key, and each of the two numbers, only has to occur
  // somewhere in the file, not inside a given entry.
  for (const char* key : {"InputFile", "InputChannel", "SamplingRate", "SampleFormat", "FFTSize",
                          "WindowSize", "HopSize", "4411", "16384"})
    EXPECT_NE(sdif.find(key), std::string::npos) << key;
}

// The document with its date taken out: two runs differ in nothing else.
std::string WithoutDate(std::string sdif) {
  // Only the first "Date\t" entry is removed, up to but not including its newline. If no newline
  // follows, everything from it to the end is removed, since npos - at reaches past the end.
  const std::size_t at = sdif.find("Date\t");
  if (at != std::string::npos) sdif.erase(at, sdif.find('\n', at) - at);
  return sdif;
}

// A phase-vocoder document is written while the analysis runs; with --json
// the run keeps its partials and saves them afterwards. Both must give the
// same file, whatever part of which channel is analysed, and report the
// same statistics.
TEST(AnalyzeCommandTest, PhaseVocoderDocumentIsTheSameWrittenWhileRunningOrAfterwards) {
  const std::string dir = MakeTestDir("cli_analyze_pvoc_stream");
  const std::string stereo = WriteTone(dir, "stereo.wav", 44100, 2);
  // Each list starts with the input and then its options, so the input comes after -o on the
  // command line.
  const std::vector<std::vector<std::string>> cases = {
      {Corpus("bell_mono_24bit_44k.aiff"), "--window", "2048"},
      {stereo, "--channel", "right", "--window", "1024", "--hop", "100", "--start", "0.2", "--end", "0.7"},
      {stereo, "--channel", "mix", "--window", "300"},
  };
  for (const auto& options : cases) {
    // The input and the first option name the case in failure messages.
    const std::string label = options[0] + " " + options[1];
    std::vector<std::string> streamed = {"analyze", "--pvoc", "-o", dir + "/streamed.sdif"};
    std::vector<std::string> kept = {"analyze", "--pvoc", "--json", "-o", dir + "/kept.sdif"};
    streamed.insert(streamed.end(), options.begin(), options.end());
    kept.insert(kept.end(), options.begin(), options.end());
    // The two runs write different files in the same folder, so neither overwrites the other's
    // output.
    const CliResult s = RunCli(dir, streamed), k = RunCli(dir, kept);
    ASSERT_EQ(s.status, 0) << label << ": " << s.err;
    ASSERT_EQ(k.status, 0) << label << ": " << k.err;
    const std::string written = Slurp(dir + "/streamed.sdif");
    // Guards against both runs writing the same near-empty document and passing the comparison.
    EXPECT_GT(written.size(), 1000u) << label;
    // The date entry is the only thing allowed to differ between the two files.
    EXPECT_TRUE(WithoutDate(written) == WithoutDate(Slurp(dir + "/kept.sdif"))) << label;
    // The report counts what the file holds.
    const CliResult info = RunCli(dir, {"info", dir + "/streamed.sdif"});
    // The whole "Total partials:" line of the analyze report must appear verbatim in the info
    // output for the streamed file.
    const std::size_t at = s.out.find("Total partials:");
    ASSERT_NE(at, std::string::npos) << s.out;
    EXPECT_NE(info.out.find(s.out.substr(at, s.out.find('\n', at) - at)), std::string::npos)
        << s.out << "\n" << info.out;
  }
  // A file that cannot be written is said so at once, in one line.
  const CliResult r = RunCli(dir, {"analyze", "--pvoc", stereo, "-o", dir + "/absent/out.sdif"});
  EXPECT_NE(r.status, 0);
  // The message names the file by its base name only.
  EXPECT_NE(r.err.find("Error writing file \"out.sdif\""), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // The failed run must not have created the missing folder.
  EXPECT_FALSE(Exists(dir + "/absent"));
}

TEST(AnalyzeCommandTest, BadInputFailsWithOneLineAndNoOutput) {
  const std::string dir = MakeTestDir("cli_analyze_bad");
  const std::string mono = WriteTone(dir, "mono.wav", 44100, 1);
  const std::string junk = dir + "/junk.wav";
  // A file named .wav that holds text starting like a WAV header but is not a sound file.
  std::ofstream(junk) << "RIFF but not really";
  const std::vector<FailureCase> cases = {
      {{junk}, junk + ": not a sound file"},
      {{dir + "/absent.wav"}, dir + "/absent.wav: no such file"},
      {{dir}, dir + ": is a folder"},
      {{mono, "--start", "0.8", "--end", "0.2"}, "start time"},
      {{mono, "--start", "5"}, "start time"},
      {{mono, "--channel", "right"}, "no channel right"},
      {{mono, "--channel", "0"}, "Invalid channel"},
      {{mono, "--pvoc", "--hop", "0"}, "hop size"},
      {{mono, "--format", "mp3"}, "Unknown output format"},
      {{mono, "--min-amp", "0"}, "No partials found in \"mono.wav\""}, // nothing above 0 dB
  };
  ExpectCleanFailures(dir, "analyze", dir + "/out.sdif", cases);
  // Resolutions the analysis cannot use are refused as usage errors.
  for (const char* resolution : {"0", "-3", "nan", "20001", "40Hz"}) {
    const CliResult r = RunCli(dir, {"analyze", mono, "-o", dir + "/ok.sdif", "--resolution", resolution});
    // The exit status must be exactly 2, unlike the failures above, which only need a non-zero
    // status.
    EXPECT_EQ(r.status, 2) << resolution << ": " << r.err;
    // stderr must begin with the program name and then the option name.
    EXPECT_EQ(r.err.rfind("zolta-cli: --resolution: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(dir + "/ok.sdif")) << resolution;
  }
}

// Opens path for reading and returns its SF_INFO. If the file cannot be opened, the zeroed struct
// comes back, with 0 frames and format 0. When samples is given, every frame is also read as
// interleaved floats.
SF_INFO Describe(const std::string& path, std::vector<float>* samples = nullptr) {
  SF_INFO info;
  // libsndfile reads the format field when opening for reading, so it starts at 0 and the file's
  // header decides.
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file && samples) {
    samples->resize(size_t(info.frames) * info.channels);
    sf_readf_float(file, samples->data(), info.frames);
  }
  if (file) sf_close(file);
  return info;
}

TEST(SubtractCommandTest, FormatFromFlagsExtensionOrPreference) {
  const std::string dir = MakeTestDir("cli_subtract");
  // A stereo tone; every case subtracts it from itself.
  const std::string a = WriteTone(dir, "a.wav", 44100, 2);
  struct Case {
    std::string out;
    std::vector<std::string> flags;
    int format;
  };
  // Flags win over the extension: the last case writes to r.wav yet expects AU with 24-bit PCM.
  const std::vector<Case> cases = {
      {"r.wav", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},       // extension; data format preference
      {"residual", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16}, // no extension: the preferences' defaults
      {"r.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"r.caf", {"--data-format", "32 bit float"}, SF_FORMAT_CAF | SF_FORMAT_FLOAT},
      {"r.wav",
       {"--file-format", "AU (Sun/NeXT)", "--data-format", "24 bit PCM"},
       SF_FORMAT_AU | SF_FORMAT_PCM_24},
  };
  for (const Case& c : cases) {
    const std::string out = dir + "/" + c.out;
    std::vector<std::string> args = {"subtract", a, a, "-o", out};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const CliResult r = RunCli(dir, args);
    ASSERT_EQ(r.status, 0) << c.out << ": " << r.err;
    std::vector<float> residual;
    const SF_INFO info = Describe(out, &residual);
    // The masks keep the container and the sample encoding and drop the endianness bits.
    EXPECT_EQ(info.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.format) << c.out;
    // The result must have one channel and last one second, even though the input is a stereo
    // tone.
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frames, 44100);
    for (float v : residual) ASSERT_EQ(v, 0.0f) << c.out; // a minus itself
    // r.wav is used twice, so each output is removed before the next case runs.
    std::remove(out.c_str());
  }
}

TEST(SubtractCommandTest, CorpusSoundsOfEveryFormatAndChannelCount) {
  const std::string dir = MakeTestDir("cli_subtract_corpus");
  // The same mono pluck is subtracted from each sound, whatever its format or channel count.
  const std::string b = Corpus("pluck_A2_mono_16bit_44k.wav");
  for (const char* name : {"speech_mono_16bit_44k.wav", "bell_mono_24bit_44k.aiff",
                           "pluck_D3_mono_float32_44k.caf", "triangle_chord_mono_float32_44k.au",
                           "stereo_speechL_sweepR_16bit_44k.wav", "sines_8ch_16bit_44k.wav"}) {
    const std::string out = dir + "/residual.wav";
    const CliResult r = RunCli(dir, {"subtract", Corpus(name), b, "-o", out});
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    // The residual must last as long as the first input, frame for frame.
    EXPECT_EQ(Describe(out).frames, Describe(Corpus(name)).frames) << name;
  }
}

TEST(SubtractCommandTest, FailuresNameTheReasonAndWriteNothing) {
  const std::string dir = MakeTestDir("cli_subtract_bad");
  // Two one-second mono tones that differ only in sample rate.
  const std::string a44 = WriteTone(dir, "a44.wav", 44100, 1), a48 = WriteTone(dir, "a48.wav", 48000, 1);
  const std::vector<FailureCase> cases = {
      {{a44, a48}, "The sample rates differ: \"a44.wav\" is at 44100 Hz and \"a48.wav\" at 48000 Hz"},
      {{a44, dir + "/absent.wav"}, "absent.wav"},
      {{a44, a44, "--file-format", "MP3"}, "Unknown file format"},
      {{a44, a44, "--data-format", "12 bit"}, "Unknown data format"},
      {{a44, a44, "--file-format", "WAV (Microsoft)", "--data-format", "8 bit PCM"}, "cannot be used"},
  };
  // The shared output has the .aiff extension. The next line uses an extension the command refuses
  // to write.
  ExpectCleanFailures(dir, "subtract", dir + "/out.aiff", cases);
  ExpectCleanFailures(dir, "subtract", dir + "/out.residual", {{{a44, a44}, "Cannot write \"out.residual\""}});
}

} // namespace
