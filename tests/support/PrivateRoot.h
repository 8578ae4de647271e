#pragma once
// A private folder for one test run: HOME, the XDG folders and TMPDIR all
// point below it, so no test touches the user's configuration store,
// temporary files or home folder. Header-only: the GUI tests (built with
// the GUI toolkit flags) and the core tests share it.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Creates <TMPDIR or /tmp>/<prefix>-XXXXXX with home/ and tmp/ in it, points
// the environment there, and returns the root (the caller removes it).
inline std::string EnterPrivateRoot(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string root = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  if (!mkdtemp(root.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::string home = root + "/home", tmp = root + "/tmp";
  mkdir(home.c_str(), 0700);
  mkdir(tmp.c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  return root;
}
