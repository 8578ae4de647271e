#pragma once
// Shared plumbing of the text formats: opening a path for a stream reader,
// writing a stream through a temporary file, and bounded token reading.

#include <cstdio>
#include <string>
#include <vector>

void LogTextOpenError(const char* who, const char* path);

// Opens path ("rb") and runs read on it; logs "<who>: error opening file
// \"path\": <reason>" when it cannot be opened.
template <typename Read> bool ReadTextFile(const char* who, const char* path, Read read) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    LogTextOpenError(who, path);
    return false;
  }
  const bool result = read(file);
  std::fclose(file);
  return result;
}

// Runs write on a temporary file next to path and commits it when write
// succeeded and every byte reached the disk. Logs "<who>: error opening
// file \"path\": <reason>" when the file cannot be created.
bool WriteTextFile(const char* who, const char* path, bool (*write)(FILE*, void*), void* context);

// Bytes left in the stream, or a large number when unknown.
long TextBytesLeft(FILE* file);

// The first line of the stream (at most 1023 characters); false at the
// end of the stream.
bool ReadHeaderLine(FILE* file, char (&line)[1024]);

// The words of a line, split at spaces, tabs and line ends.
std::vector<std::string> Words(const char* line);

bool StartsWith(const char* line, const char* prefix);
