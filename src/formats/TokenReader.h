#pragma once
// Splits a text stream into tokens of at most 31 characters (longer runs
// are cut; the rest of the run is dropped) at the separator characters the
// caller names.

#include <cstdio>
#include <string>

class ZTTokenReader {
public:
  ZTTokenReader(FILE* file, const char* separators) : file_(file), separators_(separators) {}

  // The next token; false at the end of the stream. sawLineEnd tells
  // whether a character in lineEnds came between the previous token and
  // this one; endChar is the separator that ended this token (EOF at the
  // end of the stream).
  bool Next(std::string& token, const char* lineEnds, bool& sawLineEnd, int& endChar);

private:
  bool IsSeparator(int c) const;
  FILE* file_;
  std::string separators_;
};
