#include "formats/NTempFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

wxNTempFile::~wxNTempFile() { Discard(); }

bool wxNTempFile::Open(const wxString& path) {
  Discard();
  wxFileName name(path);
  name.MakeAbsolute();
  target_ = name.GetFullPath();
  temp_ = wxFileName::CreateTempFileName(target_, &file_);
  if (temp_.empty()) return false;

  mode_t mode;
  struct stat info;
  if (stat(target_.fn_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (chmod(temp_.fn_str(), mode) != 0) wxLogSysError("Failed to set temporary file permissions");
  return true;
}

bool wxNTempFile::Commit() {
  file_.Close();
  if (wxFile::Exists(target_) && !wxRemoveFile(target_)) {
    wxLogSysError("can't remove file '%s'", target_);
    return false;
  }
  // A directory of that name is not a file wxFile::Exists sees; rename
  // refuses to replace it, so it survives too.
  if (!wxRenameFile(temp_, target_, true)) {
    wxLogSysError("can't commit changes to file '%s'", target_);
    return false;
  }
  temp_.clear();
  return true;
}

void wxNTempFile::Discard() {
  if (file_.IsOpened()) file_.Close();
  if (!temp_.empty()) {
    if (!wxRemoveFile(temp_)) wxLogSysError("can't remove temporary file '%s'", temp_);
    temp_.clear();
  }
}

StTempFileStream::~StTempFileStream() {
  if (stream_) std::fclose(stream_);
}

bool StTempFileStream::Open(bool* openFailed) {
  if (openFailed) *openFailed = false;
  if (!temp_.IsOpened()) {
    if (openFailed) *openFailed = true;
    return false;
  }
  stream_ = fdopen(temp_.file().fd(), "w+b");
  if (!stream_) return false;
  temp_.file().Detach();
  return true;
}

bool StTempFileStream::Close() {
  if (!stream_) return false;
  const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  return written && closed;
}
