// zolta-cli: analyse, synthesise, convert, edit, subtract and inspect partial
// files without a display. Each subcommand lives in its own file with its
// Register… function (Commands.h); RegisterCommands below calls them all.

#include "cli/Commands.h"
#include "cli/TerminalHost.h"
#include "host/HostServices.h"
#include "host/Version.h"
#include "host/Preferences.h"

#include <CLI/CLI.hpp>
#include <wx/init.h>

#include <cstdio>
#include <string>

namespace {

// Subcommands are added here as they arrive.
void RegisterCommands(CLI::App& app) {
  RegisterInfoCommand(app);
  RegisterConvertCommand(app);
  RegisterAnalyzeCommand(app);
  RegisterF0Command(app);
  RegisterSubtractCommand(app);
  RegisterSynthCommand(app);
  RegisterEditCommand(app);
  RegisterPlayCommand(app);
  RegisterPlotCommand(app);
}

// A command line that cannot be parsed: CLI11's reason as one line.
int ReportUsageError(const CLI::ParseError& e) {
  std::string reason = e.what();
  for (char& c : reason)
    if (c == '\n' || c == '\r') c = ' ';
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  std::fprintf(stderr, "zolta-cli: %s (see zolta-cli --help)\n", reason.c_str());
  return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
  wxInitializer wx;
  if (!wx.IsOk()) {
    std::fprintf(stderr, "zolta-cli: the wxWidgets base library could not be initialised\n");
    return 1;
  }
  TerminalHost host;
  SetHostServices(&host);
  InstallHostLogTarget();
  OpenConfigStore();
  SetupDefaultPrefs();

  CLI::App app{"ZOLTA command line: analyse sounds into partials, resynthesise, convert, edit and inspect "
               "partial files."};
  app.set_version_flag("--version", std::string("zolta-cli ") + ZoltaVersion());
  app.require_subcommand(0, 1);
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Print the readers' and writers' diagnostics on stderr as they come");
  RegisterCommands(app);

  int status = 0;
  try {
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) {
      std::fprintf(stderr, "zolta-cli: no command given; run zolta-cli --help for the list of commands\n");
      status = kExitUsage;
    } else {
      host.SetVerbose(verbose);
      host.SetQuiet(!verbose && SelectedCommandOutput(app) == ZTCommandOutput::kQuietOnSuccess);
      status = RunSelectedCommand(app);
      host.Finish(status == 0);
    }
  } catch (const CLI::Success& e) {
    status = app.exit(e); // --help, --version
  } catch (const CLI::ParseError& e) {
    status = ReportUsageError(e);
  }
  CloseConfigStore();
  SetHostServices(nullptr);
  return status;
}
