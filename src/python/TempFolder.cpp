/*
 * Creates a uniquely named private folder under TMPDIR, or /tmp when that is unset or empty, in
 * the constructor. The destructor unlinks every entry inside and then removes the folder itself.
 */
#include "python/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

ZTTempFolder::ZTTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zolta-py-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
  // null-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    throw std::runtime_error("could not make a temporary folder in " + pattern.substr(0, pattern.rfind('/')) +
                             ": " + std::strerror(errno));
  path_ = buffer.data();
}

ZTTempFolder::~ZTTempFolder() {
  // Only files are made inside.
  if (DIR* dir = opendir(path_.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink(File(name).c_str());
    }
    closedir(dir);
  }
  rmdir(path_.c_str());
}
