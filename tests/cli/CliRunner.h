#pragma once
// Runs the built zolta-cli as a user would, in a shell, and captures its
// exit status, stdout and stderr (through files in the test's folder).

#include <string>
#include <vector>

struct CliResult {
  int status; // exit status, -1 when the program did not exit normally
  std::string out, err;
};

CliResult RunCli(const std::string& dir, const std::vector<std::string>& args);

std::string Slurp(const std::string& path);
bool Exists(const std::string& path);
