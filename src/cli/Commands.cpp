#include "cli/Commands.h"

#include <functional>
#include <map>

namespace {
std::map<const CLI::App*, std::function<int()>>& Runners() {
  static std::map<const CLI::App*, std::function<int()>> runners;
  return runners;
}
} // namespace

void AddCommand(CLI::App* sub, std::function<int()> run) { Runners()[sub] = std::move(run); }

void RegisterCommands(CLI::App& app) {
  // Subcommands are added here as they arrive.
  RegisterInfoCommand(app);
  RegisterConvertCommand(app);
  RegisterAnalyzeCommand(app);
  RegisterSubtractCommand(app);
  RegisterSynthCommand(app);
  RegisterEditCommand(app);
  RegisterPlayCommand(app);
}

int RunSelectedCommand(CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) {
    auto it = Runners().find(sub);
    if (it != Runners().end()) return it->second();
  }
  return 0;
}
