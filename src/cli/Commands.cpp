/*
 * A registry of subcommands keyed by their CLI::App object: AddCommand and AddInputFile fill it
 * during registration, and RunSelectedCommand looks up the subcommand that was parsed. That
 * function checks the declared input files, runs the command, and folds its status into the
 * program's exit codes. The remaining functions turn terminal-host diagnostics, filesystem errors
 * and importer alerts into one-line messages on stderr.
 */
#include "cli/Commands.h"

#include "cli/TerminalHost.h"
#include "formats/ImportData.h"
#include "host/HostServices.h"
#include "host/Progress.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// path points at the string CLI11 fills from the command line, and it is read only when the
// command runs, after parsing.
struct Input {
  const std::string* path;
  ZTInputKind kind;
};

struct Command {
  std::function<int()> run;
  ZTCommandOutput output = ZTCommandOutput::kReport;
  std::vector<Input> inputs;
};

// Entries are created on first use by either AddCommand or AddInputFile, so the two may be called
// in any order.
std::map<const CLI::App*, Command>& Commands() {
  static std::map<const CLI::App*, Command> commands;
  return commands;
}

// Returns the first parsed subcommand that has a registered entry, or nullptr when none was given.
const Command* Selected(CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) {
    auto it = Commands().find(sub);
    if (it != Commands().end()) return &it->second;
  }
  return nullptr;
}

TerminalHost* Terminal() { return dynamic_cast<TerminalHost*>(&HostServices()); }

std::string Utf8(const wxString& s) { return std::string(s.utf8_str().data()); }

} // namespace

void AddCommand(CLI::App* sub, std::function<int()> run, ZTCommandOutput output) {
  Command& command = Commands()[sub];
  command.run = std::move(run);
  command.output = output;
}

CLI::Option* AddInputFile(CLI::App* sub, const std::string& name, std::string& path, ZTInputKind kind,
                          const std::string& description) {
  Commands()[sub].inputs.push_back({&path, kind});
  return sub->add_option(name, path, description)->required();
}

ZTCommandOutput SelectedCommandOutput(CLI::App& app) {
  const Command* command = Selected(app);
  return command ? command->output : ZTCommandOutput::kReport;
}

int RunSelectedCommand(CLI::App& app) {
  const Command* command = Selected(app);
  // A parse with no runnable subcommand exits with 0.
  if (!command || !command->run) return 0;
  // Inputs are checked in registration order, and the first problem ends the run before the
  // command starts.
  for (const Input& input : command->inputs) {
    const std::string problem = CommandInputProblem(*input.path, input.kind);
    if (!problem.empty()) {
      PrintPathError(*input.path, problem);
      return kExitFailure;
    }
  }
  const int status = command->run();
  // 130 is a run stopped by Ctrl+C, as shells report it.
  return status == 0 || status == kExitUsage || status == kExitInterrupted ? status : kExitFailure;
}

std::string CommandInputProblem(const std::string& path, ZTInputKind kind) {
  std::string problem = InputFileProblem(path, kind);
  if (kind == ZTInputKind::kAnalysis && problem == "is a sound file, not an analysis file")
    problem += " (analyse it first with zolta-cli analyze)";
  return problem;
}

void PrintPathError(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "zolta-cli: %s: %s\n", path.c_str(), reason.c_str());
}

std::string LastDiagnostic() {
  const TerminalHost* terminal = Terminal();
  return terminal ? Utf8(terminal->LastDiagnostic()) : std::string();
}

std::string WriteFailureReason(const std::string& out) {
  std::string reason = LastDiagnostic();
  const std::size_t slash = out.rfind('/');
  // Finds the folder that must be writable: "out.sdif" gives ".", "/out.sdif" gives "/", and
  // "a/b/out.sdif" gives "a/b".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : out.substr(0, slash);
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    // errno still comes from the access call above, and the system text is appended only when the
    // diagnostic lacks it.
    const std::string system = std::strerror(errno);
    if (reason.find(system) == std::string::npos) reason += (reason.empty() ? "" : ": ") + system;
  }
  return reason;
}

bool ImportAnalysisInput(const std::string& path, ZTImportedData& data) {
  TerminalHost* terminal = Terminal();
  // Alerts raised while importing are collected instead of shown, so they can be printed as
  // one-line messages that name the path.
  if (terminal) terminal->HoldAlerts(true);
  bool read = false;
  {
    StProgressDialog progress("Open", "Opening file...");
    read = ImportAnalysisData(wxString::FromUTF8(path.c_str()), data);
  }
  // Without a terminal host, alerts went through the installed host, and only the result is
  // returned.
  if (!terminal) return read;
  terminal->HoldAlerts(false);
  const std::vector<TerminalHost::Alert> alerts = terminal->TakeAlerts();
  if (read) {
    for (const TerminalHost::Alert& alert : alerts)
      std::fprintf(stderr, "zolta-cli: %s%s: %s\n", alert.warning ? "warning: " : "", path.c_str(),
                   Utf8(TerminalHost::OneLine(alert.message, alert.detail)).c_str());
    return true;
  }
  // The importer's alert names the file and what was wrong; its long
  // explanation of the formats is not needed here.
  wxString firstError;
  // When no error alert was raised, firstError stays empty for ImportFailureReason.
  for (const TerminalHost::Alert& alert : alerts)
    if (!alert.warning) {
      firstError = alert.message;
      break;
    }
  PrintPathError(path, Utf8(ImportFailureReason(firstError)));
  return false;
}
