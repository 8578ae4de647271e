#pragma once
// wxNTempFile: replaces a file only once its new content is complete.
//
// Open creates a uniquely named file next to the target (same folder, so
// the final rename never crosses file systems) with the target's permission
// bits. Everything is written there; Commit renames it over the target, and
// Discard (or the destructor, after any failure) removes it. Until a
// successful Commit the target keeps its old content byte for byte.
// Failures are logged (wxLogSysError) and reported by the result.

#include <wx/file.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdio>
#include <memory>

class wxNTempFile {
public:
  wxNTempFile() = default;
  explicit wxNTempFile(const wxString& path) { Open(path); }
  ~wxNTempFile();
  wxNTempFile(const wxNTempFile&) = delete;
  wxNTempFile& operator=(const wxNTempFile&) = delete;

  bool Open(const wxString& path);
  bool IsOpened() const { return file_.IsOpened(); }
  // Why the last Open failed (an errno value), 0 after a successful one.
  int OpenError() const { return openError_; }
  bool Commit();
  void Discard();

  // The open descriptor; a caller that hands it to a stdio stream calls
  // file().Detach() so that the stream alone closes it.
  wxFile& file() { return file_; }
  const wxString& GetTargetName() const { return target_; }
  const wxString& GetTempName() const { return temp_; }

private:
  wxString target_;
  wxString temp_;
  wxFile file_;
  int openError_ = 0;
};

// A stdio stream ("w+b") on a wxNTempFile, for writers built on FILE*.
// Close flushes and closes the stream (false when data could not be
// written); Commit closes and commits. On destruction without Commit the
// stream is closed and the temporary file removed.
class StTempFileStream {
public:
  explicit StTempFileStream(const wxString& path) : temp_(path) {}
  ~StTempFileStream();
  StTempFileStream(const StTempFileStream&) = delete;
  StTempFileStream& operator=(const StTempFileStream&) = delete;

  // Opens the stream; false (logged by the caller) when the temporary file
  // could not be created (openFailed) or not turned into a stream.
  bool Open(bool* openFailed = nullptr);
  // Why Open failed (an errno value, never 0 after a failure).
  int OpenError() const { return openError_; }
  FILE* stream() const { return stream_; }
  bool Close();
  bool Commit() { return temp_.Commit(); }
  const wxString& GetTempName() const { return temp_.GetTempName(); }

private:
  static constexpr std::size_t kBufferBytes = 1 << 20;
  wxNTempFile temp_;
  // The stream's buffer: it outlives the stream, which the destructor's
  // body closes.
  std::unique_ptr<char[]> buffer_;
  FILE* stream_ = nullptr;
  int openError_ = 0;
};
