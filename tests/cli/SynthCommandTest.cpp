// zolta-cli synth, run as the user runs it.

#include "CliRunner.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <wx/confbase.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {


struct Sound {
  SF_INFO info{};
  std::vector<float> samples;
  float Peak() const {
    float p = 0.0f;
    for (float s : samples) p = std::max(p, std::abs(s));
    return p;
  }
};

// Sizes the buffer at one float per frame, which fits the mono files these tests write and check.
// If sf_open fails, the Sound keeps its zeroed SF_INFO (frames 0, format 0) and no samples, so
// later checks on frames, format or peak fail instead of crashing.
Sound ReadBack(const std::string& path) {
  Sound s;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &s.info);
  if (!f) return s;
  s.samples.resize(static_cast<size_t>(s.info.frames));
  sf_readf_float(f, s.samples.data(), s.info.frames);
  sf_close(f);
  return s;
}

// The temporary stream is destroyed at the end of the statement, so the file is complete and
// closed before the command-line program is started on it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Half a second of two harmonics of 330 Hz as a float WAV file.
std::string WriteTone(const std::string& dir) {
  const std::string path = dir + "/tone.wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // 22050 samples at 44100 Hz is the half second; the harmonics have amplitudes 0.3 and 0.1.
  std::vector<float> x(22050);
  for (size_t n = 0; n < x.size(); ++n)
    x[n] = static_cast<float>(0.3 * std::sin(2 * M_PI * 330 * n / 44100.0) + 0.1 * std::sin(2 * M_PI * 660 * n / 44100.0));
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  sf_write_float(f, x.data(), static_cast<sf_count_t>(x.size()));
  sf_close(f);
  return path;
}

// One partial of three breakpoints at 0, 0.5 and 1.0 s, each at 440 Hz with amplitude 0.1, so a
// plain render at 44100 Hz gives exactly 44100 frames.
const char kOnePartial[] = "par-text-partials-format\npoint-type time frequency amplitude\npartials-count 1\n"
                           "partials-data\n0 3 0.0 1.0\n0.0 440 0.1 0.5 440 0.1 1.0 440 0.1\n";
// The header declares zero partials and the data section is empty.
const char kNoPartials[] = "par-text-partials-format\npoint-type time frequency amplitude\npartials-count 0\n"
                           "partials-data\n";

// ZOLTA_CORPUS_DIR comes from the build, so the corpus is found wherever the tests run.
std::string Corpus(const std::string& name) { return std::string(ZOLTA_CORPUS_DIR) + "/" + name; }

class SynthCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    wxConfigBase::Get()->DeleteAll(); // the program reads the same private store
    // The command runs as a separate process, so the emptied store must be flushed before it can
    // see it; every test then starts from the default preferences.
    wxConfigBase::Get()->Flush();
    // A fresh directory per test keeps outputs of one test from satisfying the existence checks of
    // another.
    dir = MakeTestDir("synth-cli");
  }
  std::string dir;
};

TEST_F(SynthCommandTest, EveryMethodRendersCorpusAndOwnAnalyses) {
  // A phase-vocoder analysis stays one partial per bin through SDIF only
  // when the reader keeps zero amplitudes (the tone's top bins are silent).
  wxConfigBase::Get()->Write("sdif_exclude_zero_amplitudes", false);
  // Both settings are flushed on the next line because the analysis and synthesis runs below read
  // them from the store in their own processes.
  wxConfigBase::Get()->Write("sdif_break_zero_spans", false);
  wxConfigBase::Get()->Flush();
  const std::string tone = WriteTone(dir);
  // ASSERT rather than EXPECT: without these analyses the cases that render them would fail for an
  // unrelated reason.
  ASSERT_EQ(RunCli(dir, {"analyze", tone, "-o", dir + "/tone.sdif"}).status, 0);
  ASSERT_EQ(RunCli(dir, {"analyze", tone, "-o", dir + "/tone-pvoc.sdif", "--pvoc", "--window", "1024"}).status, 0);
  struct Case {
    std::string input, method;
  };
  // Every method is tried on a corpus ATS file, on the tool's own default analysis and, for pvoc,
  // only on the phase-vocoder analysis, since pvoc refuses other inputs.
  const std::vector<Case> cases = {
      {Corpus("csound-utils/pluck_A2_F2.ats"), "osc"},   {Corpus("csound-utils/pluck_A2_F2.ats"), "phase"},
      {Corpus("csound-utils/pluck_A2_F2.ats"), "ifft"},  {Corpus("loris/blandmeow.sdif"), "phase"},
      {dir + "/tone.sdif", "osc"},                       {dir + "/tone.sdif", "phase"},
      {dir + "/tone.sdif", "ifft"},                      {dir + "/tone-pvoc.sdif", "pvoc"},
      {dir + "/tone-pvoc.sdif", "ifft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " " + c.method);
    // Output is named by method, so a later case with the same method overwrites an earlier file;
    // each file is read back before the next run.
    const std::string out = dir + "/out-" + c.method + ".wav";
    const CliResult r = RunCli(dir, {"synth", c.input, "-o", out, "--method", c.method});
    ASSERT_EQ(r.status, 0) << r.err;
    const Sound s = ReadBack(out);
    EXPECT_EQ(s.info.channels, 1);
    // More than 10000 frames is roughly a quarter second at 44100 Hz, enough to show the whole
    // sound was rendered.
    EXPECT_GT(s.info.frames, 10000);
    // A peak above 0.01 rules out a file of silence written with the right length.
    EXPECT_GT(s.Peak(), 0.01f);
  }
  // The tone's own analyses come back at the tone's level.
  const std::string out = dir + "/pvoc-level.wav";
  ASSERT_EQ(RunCli(dir, {"synth", dir + "/tone-pvoc.sdif", "-o", out, "--method", "pvoc"}).status, 0);
  EXPECT_NEAR(ReadBack(out).Peak(), 0.4f, 0.02f); // the two sines peak together near 0.4
}

TEST_F(SynthCommandTest, ExtensionAndFlagsChooseTheFormat) {
  const std::string in = dir + "/one.txt";
  WriteText(in, kOnePartial);
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    int format;
  };
  // With the store emptied in SetUp, the defaults give AIFF and 16 bit PCM. The extension picks
  // the container, --file-format overrides it (d.snd comes out as WAV), --data-format picks the
  // samples, and the extension's case is ignored.
  const std::vector<Case> cases = {
      {"a.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16}, // the preferences' data format
      {"b.wav", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"c.caf", {"--data-format", "24 bit PCM"}, SF_FORMAT_CAF | SF_FORMAT_PCM_24},
      {"d.snd", {"--file-format", "WAV (Microsoft)", "--data-format", "32 bit float"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"e", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16}, // no extension: the preference
      {"f.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"g.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"h.oGG", {"--data-format", "24 bit PCM"}, SF_FORMAT_OGG | SF_FORMAT_VORBIS}, // the codec's own samples
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"synth", in, "-o", dir + "/" + c.name, "--method", "osc"};
    // Extra flags go after the fixed arguments, so each case changes only what it lists.
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const CliResult r = RunCli(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole format word, container OR subtype, must match as libsndfile reports it on reading.
    EXPECT_EQ(ReadBack(dir + "/" + c.name).info.format, c.format);
  }
  // An extension that names no format libsndfile can write is refused in
  // one line that says which ones it can, and nothing is made.
  for (const char* name : {"x.out", "x.m4a", "x.wma"}) {
    SCOPED_TRACE(name);
    const CliResult r = RunCli(dir, {"synth", in, "-o", dir + "/" + name});
    EXPECT_EQ(r.status, 1);
    const std::string start = std::string("zolta-cli: Cannot write \"") + name +
                              "\": sound files can be written with the extensions .aiff, .aif, .wav, .au, .snd, "
                              ".caf, .raw, .flac, .ogg"; // and .opus and .mp3 where libsndfile has their codecs
    // Only the start is compared, because the list of extensions may go on depending on the codecs
    // present.
    EXPECT_EQ(r.err.substr(0, start.size()), start);
    // Exactly one newline means the refusal is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(dir + "/" + name));
  }
}

TEST_F(SynthCommandTest, ControlsMapOntoSpeedPitchAndLevel) {
  const std::string in = dir + "/one.txt";
  WriteText(in, kOnePartial);
  const std::string plain = dir + "/plain.wav", changed = dir + "/changed.wav";
  ASSERT_EQ(RunCli(dir, {"synth", in, "-o", plain, "--method", "osc"}).status, 0);
  // -6.0206 dB is 20·log10(0.5), a gain factor of one half.
  ASSERT_EQ(RunCli(dir, {"synth", in, "-o", changed, "--method", "osc", "--speed", "0.5", "--gain", "-6.0206"}).status, 0);
  const Sound a = ReadBack(plain), b = ReadBack(changed);
  // The one-second partial at 44100 Hz gives 44100 frames.
  EXPECT_EQ(a.info.frames, 44100);
  EXPECT_EQ(b.info.frames, 88200); // half speed: twice as long
  EXPECT_NEAR(b.Peak(), a.Peak() / 2, 1e-3); // -6.02 dB halves the level; 16-bit rounding
  const std::string ifft = dir + "/ifft.wav";
  ASSERT_EQ(RunCli(dir, {"synth", in, "-o", ifft, "--method", "ifft", "--speed", "2"}).status, 0);
  // At double speed the second of sound becomes half a second, 22050 frames; the inverse-FFT
  // method is allowed 384 frames either way.
  EXPECT_NEAR(double(ReadBack(ifft).info.frames), 22050.0, 192.0 * 2);
}

TEST_F(SynthCommandTest, BadInputIsRefusedWithoutOutput) {
  const std::string one = dir + "/one.txt", none = dir + "/none.txt";
  WriteText(one, kOnePartial);
  WriteText(none, kNoPartials);
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string message;
  };
  const std::string out = dir + "/out.wav";
  // All cases share one output path, so the existence check after each run shows that no failing
  // run leaves a file behind.
  const std::vector<Case> cases = {
      {"sound file", {"synth", Corpus("sounds/pluck_A2_mono_16bit_44k.wav"), "-o", out}, "is a sound file"},
      {"no partials", {"synth", none, "-o", out}, "holds no partials"},
      {"not a phase vocoder analysis",
       {"synth", Corpus("csound-utils/pluck_A2_F2.ats"), "-o", out, "--method", "pvoc"},
       "does not appear to be a valid phase vocoder analysis"},
      {"one-partial phase vocoder set", {"synth", one, "-o", out, "--method", "pvoc"}, "at least two partials"},
      {"refused format pair", {"synth", one, "-o", out, "--data-format", "8 bit PCM"},
       "The selected sound file format cannot be used."},
      {"unknown format", {"synth", one, "-o", out, "--file-format", "MP3"}, "Unknown file format"},
      {"unwritable output", {"synth", one, "-o", dir + "/no/such/dir/out.wav"}, "Could not open sound file"},
      {"missing input", {"synth", dir + "/missing.sdif", "-o", out}, "missing.sdif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult r = RunCli(dir, c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // No case in this test ever succeeds, so out must never appear.
    EXPECT_FALSE(Exists(out));
  }
}

TEST_F(SynthCommandTest, FailedRenderLeavesAnExistingOutputAlone) {
  const std::string one = dir + "/one.txt", out = dir + "/keep.wav";
  WriteText(one, kOnePartial);
  WriteText(out, "previous content");
  // pvoc refuses a one-partial set, so this run fails after the output name is known.
  EXPECT_NE(RunCli(dir, {"synth", one, "-o", out, "--method", "pvoc"}).status, 0);
  EXPECT_EQ(Slurp(out), "previous content");
  // A successful run afterwards does replace the old file, with the one-second render.
  ASSERT_EQ(RunCli(dir, {"synth", one, "-o", out}).status, 0);
  EXPECT_EQ(ReadBack(out).info.frames, 44100);
}

} // namespace
