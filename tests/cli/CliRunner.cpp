/*
 * Runs the built program through a shell with each argument single-quoted, sends stdout and stderr
 * to stdout.txt and stderr.txt in the given folder, and reads both back whole. Every run in one
 * folder overwrites those two files, so runs there must not overlap.
 */
#include "CliRunner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
// Wraps s in single quotes. A quote inside closes the string, adds an escaped quote and reopens
// it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
} // namespace

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

CliResult RunCli(const std::string& dir, const std::vector<std::string>& args) {
  std::string command = Quote(ZOLTA_CLI_PATH);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " >" + Quote(dir + "/stdout.txt") + " 2>" + Quote(dir + "/stderr.txt");
  const int raw = std::system(command.c_str());
  // Gives the exit status when the shell exited normally, otherwise -1, for example when it was
  // killed by a signal.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir + "/stdout.txt"), Slurp(dir + "/stderr.txt")};
}
