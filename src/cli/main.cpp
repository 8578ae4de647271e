// zolta-cli: analyse, synthesise, convert, edit, subtract and inspect partial
// files without a display. Each subcommand lives in its own file and
// registers itself through Commands.h.

#include "cli/Commands.h"
#include "cli/TerminalHost.h"
#include "host/HostServices.h"
#include "host/Preferences.h"

#include <CLI/CLI.hpp>
#include <wx/init.h>

#include <cstdio>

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
  app.set_version_flag("--version", std::string("zolta-cli ") + ZOLTA_VERSION);
  app.require_subcommand(0, 1);
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Print the readers' and writers' diagnostics on stderr as they come");
  RegisterCommands(app);

  int status = 0;
  try {
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) std::fputs(app.help().c_str(), stdout); // nothing to do: say what can be done
    else {
      host.SetVerbose(verbose);
      status = RunSelectedCommand(app);
      host.Finish(status == 0);
    }
  } catch (const CLI::ParseError& e) {
    status = app.exit(e);
  }
  CloseConfigStore();
  SetHostServices(nullptr);
  return status;
}
