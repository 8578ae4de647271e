/*
 * Turns stat, access and a libsndfile open into one short reason, checked in order: existence,
 * folder, read permission, then whether the content opens as sound.
 */
#include "soundfile/InputFileCheck.h"

#include "soundfile/SoundInput.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string InputFileProblem(const std::string& path, ZTInputKind kind) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? "no such file" : std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  // The same open answers both kinds; only which answer counts as a problem differs.
  const bool sound = CheckSoundFile(path.c_str());
  if (kind == ZTInputKind::kSound && !sound) return "not a sound file";
  if (kind == ZTInputKind::kAnalysis && sound) return "is a sound file, not an analysis file";
  return std::string();
}
