#pragma once
// The subcommands of zolta-cli. Each subcommand file adds its options to
// the app in a Register… function and runs through a callback that returns
// the exit status; errors are one line on stderr and a non-zero status.

#include <CLI/CLI.hpp>

#include <functional>

void RegisterCommands(CLI::App& app);
int RunSelectedCommand(CLI::App& app);

// Binds a subcommand to the function that runs it.
void AddCommand(CLI::App* sub, std::function<int()> run);

void RegisterInfoCommand(CLI::App& app);
void RegisterConvertCommand(CLI::App& app);
void RegisterAnalyzeCommand(CLI::App& app);
void RegisterSubtractCommand(CLI::App& app);
void RegisterSynthCommand(CLI::App& app);
void RegisterEditCommand(CLI::App& app);
void RegisterPlayCommand(CLI::App& app);
