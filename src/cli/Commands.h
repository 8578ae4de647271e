#pragma once
// The subcommands of zolta-cli and the conventions they share.
//
// Each subcommand file adds its options to the app in a Register…
// function (main() calls them all) and binds its run function with
// AddCommand; the run returns the exit status. main() does the rest the
// same way for every subcommand:
// - every error is one line "zolta-cli: …" on stderr;
// - usage errors (unknown option, bad option value, no subcommand) exit
//   with kExitUsage, every other failure with kExitFailure;
// - input files added with AddInputFile are checked before the run, and
//   a missing file, a folder, or a file of the wrong kind is reported as
//   "zolta-cli: PATH: REASON";
// - a command registered as kQuietOnSuccess prints nothing when it
//   succeeds (only its warnings); with -v it prints everything.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

struct ZTImportedData;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130; // 128 + SIGINT

enum class ZTCommandOutput {
  kReport,         // log messages (statistics, reports) go to stdout
  kQuietOnSuccess, // the output is a file: silent unless something went wrong
};

enum class ZTInputKind { kSound, kAnalysis };

// Runs the selected subcommand after checking its inputs; its exit status.
int RunSelectedCommand(CLI::App& app);
ZTCommandOutput SelectedCommandOutput(CLI::App& app);

// Binds a subcommand to the function that runs it.
void AddCommand(CLI::App* sub, std::function<int()> run, ZTCommandOutput output = ZTCommandOutput::kReport);

// A required positional input file of the given kind, checked before the
// command runs.
CLI::Option* AddInputFile(CLI::App* sub, const std::string& name, std::string& path, ZTInputKind kind,
                          const std::string& description);

// Why path cannot be read as kind ("no such file", "is a folder", "not a
// sound file" ...), or empty when it can be tried.
std::string InputFileProblem(const std::string& path, ZTInputKind kind);

// Reads an analysis file for a command. A failure is one line naming the
// path and the reason; a damaged file that was read in part gives one
// warning line and succeeds.
bool ImportAnalysisInput(const std::string& path, ZTImportedData& data);

// One error line "zolta-cli: PATH: REASON".
void PrintPathError(const std::string& path, const std::string& reason);

// The last reason a reader or writer logged while held back, for a failure
// line that would otherwise lose it; empty when there is none.
std::string LastDiagnostic();

// Why writing out failed, for the failure line: the writer's last
// diagnostic, with the system's reason added when the output's folder is
// missing or not writable and the diagnostic does not say so already.
std::string WriteFailureReason(const std::string& out);

// The --channel option of the sound commands as the core's channel index
// (channels: all mixed), or -1 with the error shown: "left" and "right" are
// channels 1 and 2, N is 1-based, "mix" all of them.
long SoundChannelIndex(const std::string& text, int channels, const std::string& path);

void RegisterInfoCommand(CLI::App& app);
void RegisterF0Command(CLI::App& app);
void RegisterConvertCommand(CLI::App& app);
void RegisterAnalyzeCommand(CLI::App& app);
void RegisterSubtractCommand(CLI::App& app);
void RegisterSynthCommand(CLI::App& app);
void RegisterEditCommand(CLI::App& app);
void RegisterPlayCommand(CLI::App& app);
void RegisterPlotCommand(CLI::App& app);
