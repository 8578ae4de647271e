#pragma once
// A private folder under $TMPDIR (or /tmp) for the files the module passes
// to the core in place of memory (samples to analyse, a rendering to read
// back), removed with everything in it when the object goes.

#include <string>

class ZTTempFolder {
public:
  ZTTempFolder(); // throws std::runtime_error when no folder can be made
  ~ZTTempFolder();
  ZTTempFolder(const ZTTempFolder&) = delete;
  ZTTempFolder& operator=(const ZTTempFolder&) = delete;
  // The path of name inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};
