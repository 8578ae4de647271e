#include "formats/NTempFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

wxNTempFile::~wxNTempFile() { Discard(); }

bool wxNTempFile::Open(const wxString& path) {
  Discard();
  wxFileName name(path);
  name.MakeAbsolute();
  target_ = name.GetFullPath();
  openError_ = 0;
  errno = 0;
  temp_ = wxFileName::CreateTempFileName(target_, &file_);
  if (temp_.empty()) {
    // The reason is taken now, before anything else can change errno; the
    // folder itself says it best when it is missing or not writable.
    const int saved = errno;
    if (access(name.GetPath().fn_str(), W_OK | X_OK) != 0)
      openError_ = errno;
    else
      openError_ = saved != 0 ? saved : EIO;
    return false;
  }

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
  openError_ = 0;
  if (!temp_.IsOpened()) {
    if (openFailed) *openFailed = true;
    openError_ = temp_.OpenError() != 0 ? temp_.OpenError() : EIO;
    return false;
  }
  stream_ = fdopen(temp_.file().fd(), "w+b");
  if (!stream_) {
    openError_ = errno != 0 ? errno : EIO;
    return false;
  }
  temp_.file().Detach();
  // Large files (an analysis of a noisy minute is some 40 MB) go out in a
  // few large writes instead of one system call per 4 KB block. Without
  // the buffer the stream keeps its own.
  buffer_.reset(new (std::nothrow) char[kBufferBytes]);
  if (buffer_ && std::setvbuf(stream_, buffer_.get(), _IOFBF, kBufferBytes) != 0) buffer_.reset();
  return true;
}

bool StTempFileStream::Close() {
  if (!stream_) return false;
  const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  return written && closed;
}
