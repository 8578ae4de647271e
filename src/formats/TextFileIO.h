#pragma once
// Shared plumbing of the text formats: opening a path for a stream reader,
// writing a stream through a temporary file, and bounded token reading.

#include <cstdio>
#include <string>
#include <vector>

// Logs "<who>: error opening file "<path>": <reason>", the reason being
// the system's text for error (an errno value taken at the failure).
void LogTextOpenError(const char* who, const char* path, int error);

// Opens path ("rb") and runs read on it; logs "<who>: error opening file
// \"path\": <reason>" when it cannot be opened.
template <typename Read> bool ReadTextFile(const char* who, const char* path, Read read) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    LogTextOpenError(who, path, errno);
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

// How a text format's header reads: its first line, the line that ends it,
// the line that gives the count of records, and the point type's columns.
struct ZTTextHeaderRules {
  const char* formatLine;   // "par-text-frame-format"
  const char* dataLine;     // "frame-data"
  const char* countLine;    // "frame-count"
  int (*columnCode)(const std::string& name);
  int required[3];          // codes the point type must name
  const char* columnsError; // logged when it does not
  const char* countError;   // logged for a count line without a count
  void (*logReadError)(FILE* file); // logs a failed line read
};

// What the header declares: the column code of each point value, and the
// count of records (100 when the header gives none).
struct ZTTextHeader {
  std::vector<int> codes;
  long total = 100;
};

// Reads the header up to and including its data line. False when the
// stream is not in the format (nothing logged), when a line cannot be read,
// or when the point type lacks a required column or the count its number
// (logged); a header without a point type is refused silently. Only the
// first point-type line counts.
bool ReadTextHeader(FILE* file, const ZTTextHeaderRules& rules, ZTTextHeader& header);

// Reads the value of one point-type column: codes 0 to 2 into point[code],
// -1 an integer into index, -2 one word skipped, any other a number read
// and dropped. False when the value cannot be read.
bool ReadPointColumn(FILE* file, int code, float (&point)[3], int& index);

// The words of a line, split at spaces, tabs and line ends.
std::vector<std::string> Words(const char* line);

bool StartsWith(const char* line, const char* prefix);
