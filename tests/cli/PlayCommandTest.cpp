// zolta-cli play, run as the user runs it, on a capture device: what it
// plays under each option, the device list and choice, and a machine with
// no usable device.

#include "CliRunner.h"
#include "support/AudioCapture.h"
#include "support/RecordingHost.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One partial at 440 Hz, amplitude 0.1, from 0 to 1 s.
const char kOnePartial[] = "par-text-partials-format\npoint-type time frequency amplitude\npartials-count 1\n"
                           "partials-data\n0 3 0.0 1.0\n0.0 440 0.1 0.5 440 0.1 1.0 440 0.1\n";

class PlayCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = MakeTestDir("play");
    capture_ = dir_ + "/capture.raw";
    UseCaptureDevice(capture_);
    input_ = dir_ + "/one.txt";
    std::ofstream(input_) << kOnePartial;
  }

  std::string dir_, capture_, input_;
};

TEST_F(PlayCommandTest, PlaysTheFileWithTheTransportOptions) {
  struct Case {
    std::vector<std::string> options;
    double hz, amplitude, seconds;
  };
  const Case cases[] = {
      {{}, 440.0, 0.1, 1.0},
      {{"--speed", "2"}, 440.0, 0.1, 0.5},
      {{"--pitch", "12"}, 880.0, 0.1, 1.0},
      {{"--gain", "-6.0206"}, 440.0, 0.05, 1.0},
      {{"--start", "0.5"}, 440.0, 0.1, 0.5},
      {{"--device", "ALSA default"}, 440.0, 0.1, 1.0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"play", input_};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.options.empty() ? std::string("no option") : c.options.front());
    std::remove(capture_.c_str());
    const CliResult r = RunCli(dir_, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "nothing on stderr when all went well";
    const Capture played = ReadCapture(capture_, 0);
    size_t first = 0, last = 0;
    played.Extent(1e-4f, &first, &last);
    ASSERT_GT(last, first + 4410) << "the sound reached the device";
    EXPECT_NEAR(played.Seconds(1e-4f), c.seconds, 2 * 192 / 44100.0);
    EXPECT_NEAR(AmplitudeAt(played.left, first + 2000, last - 2000, c.hz), c.amplitude, 0.01 * c.amplitude);
    EXPECT_EQ(played.left, played.right);
  }
}

// The position keeps the fraction of a sample that a hop moves at very low
// speeds: the sound lasts as long as the speed promises, with no silence
// after it.
TEST_F(PlayCommandTest, VeryLowSpeedsLastAsLongAsTheyPromise) {
  // 0.05 s of material.
  const std::string input = dir_ + "/short.txt";
  std::ofstream(input) << "par-text-partials-format\npoint-type time frequency amplitude\npartials-count 1\n"
                          "partials-data\n0 3 0.0 0.05\n0.0 440 0.1 0.025 440 0.1 0.05 440 0.1\n";
  struct Case {
    const char* speed;
    double seconds;
  };
  for (const Case& c : {Case{"0.01", 5.0}, Case{"0.03", 0.05 / 0.03}}) {
    SCOPED_TRACE(c.speed);
    std::remove(capture_.c_str());
    const CliResult r = RunCli(dir_, {"play", input, "--speed", c.speed});
    EXPECT_EQ(r.status, 0) << r.err;
    const Capture played = ReadCapture(capture_, 0);
    size_t first = 0, last = 0;
    played.Extent(1e-4f, &first, &last);
    // The whole play, from its first buffer to the last one it promised.
    EXPECT_NEAR(played.Seconds(1e-4f), c.seconds, 2 * 192 / 44100.0);
  }
}

// A device that fails in the middle of a play (here: the capture file
// reaches the file size limit, so the sound system's writes fail and the
// stream stops without its callback ending the play). The command says so
// on one line and fails, instead of waiting for ever.
TEST_F(PlayCommandTest, APlayWhoseDeviceGoesAwayStopsWithAMessage) {
  const std::string err = dir_ + "/stderr.txt";
  std::remove(capture_.c_str());
  // 64 KiB of sound at most (about 0.2 s), then every write fails. The
  // shell ignores the signal a write beyond the limit raises, and so does
  // the program it becomes.
  const std::string script = "ulimit -f 128; trap '' XFSZ; exec \"$0\" play \"$1\" 2>\"$2\" >/dev/null";
  std::vector<std::string> args = {"/bin/sh", "-c", script, ZOLTA_CLI_PATH, input_, err};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
  // A bound, not a measurement: the play would otherwise never end.
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 60000 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the play went on after its device had gone";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The audio library may add its own diagnostics of the failed write
  // before it; the command's own report is one line, the last.
  const std::string text = Slurp(err);
  const std::string said = "zolta-cli: Playback stopped: the audio device is no longer available\n";
  ASSERT_GE(text.size(), said.size()) << text;
  EXPECT_EQ(text.substr(text.size() - said.size()), said) << text;
  EXPECT_EQ(text.find("zolta-cli:"), text.size() - said.size()) << "one line of its own";
  EXPECT_GT(CaptureSize(capture_), 0) << "the play had started";
}

TEST_F(PlayCommandTest, ListsTheOutputDevices) {
  const CliResult r = RunCli(dir_, {"play", "--list-devices"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ALSA default  (default)\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(PlayCommandTest, RefusesWhatItCannotPlay) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool noDevice;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"no device", {"play", "IN"}, true, 1, "zolta-cli: No audio output device\n"},
      {"no device to list", {"play", "--list-devices"}, true, 1, "zolta-cli: No audio output device\n"},
      {"a device that is not there",
       {"play", "IN", "--device", "Nothing"},
       false,
       1,
       "zolta-cli: No audio output device \"Nothing\": zolta-cli play --list-devices lists them\n"},
      {"no file",
       {"play"},
       false,
       2,
       "zolta-cli: play: an analysis file to play is required (or --list-devices)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.noDevice)
      setenv("ALSA_CONFIG_PATH", NoDeviceAlsaConfig(dir_).c_str(), 1);
    else
      UseCaptureDevice(capture_);
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "IN") a = input_;
    const CliResult r = RunCli(dir_, args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err) << "one line, and no diagnostics of the sound system";
  }
}

TEST_F(PlayCommandTest, CtrlCStopsThePlayCleanly) {
  // Five and a half hours of sound: far longer than the test lasts.
  const std::string input = dir_ + "/long.txt";
  std::ofstream(input) << "par-text-partials-format\npoint-type time frequency amplitude\npartials-count 1\n"
                          "partials-data\n0 2 0.0 20000.0\n0.0 440 0.1 20000.0 440 0.1\n";
  std::remove(capture_.c_str());
  const std::string err = dir_ + "/stderr.txt";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {ZOLTA_CLI_PATH, "play", input};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, ZOLTA_CLI_PATH, &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);

  // Once sound reaches the device, the user presses Ctrl+C.
  for (int i = 0; i < 30000 && CaptureSize(capture_) < 44100 * 8; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(CaptureSize(capture_), 44100 * 8) << "the play started";
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "it stopped by itself, not by the signal";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(Slurp(err), "");
  const Capture played = ReadCapture(capture_, 0);
  EXPECT_GT(played.Seconds(1e-4f), 0.5);
  EXPECT_LT(played.Seconds(1e-4f), 20000.0) << "stopped before the end";
}

} // namespace
