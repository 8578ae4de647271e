/*
 * Reads tokens from a stdio stream one fgetc at a time, splitting at whitespace or the caller's
 * separators, and reports whether a line-end character was skipped before each token and which
 * character ended it.
 */
#include "formats/TokenReader.h"

#include <cstring>

namespace {
constexpr std::size_t kMaxToken = 31;
}

bool ZTTokenReader::IsSeparator(int c) const {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
         (c != 0 && separators_.find(static_cast<char>(c)) != std::string::npos);
}

bool ZTTokenReader::Next(std::string& token, const char* lineEnds, bool& sawLineEnd, int& endChar) {
  token.clear();
  sawLineEnd = false;
  int c;
  while ((c = std::fgetc(file_)) != EOF && IsSeparator(c))
    if (std::strchr(lineEnds, c)) sawLineEnd = true;
  if (c == EOF) {
    endChar = EOF;
    return false;
  }
  do {
    // Characters past the 31st are still read but dropped, so the stream always advances to the
    // token's end.
    if (token.size() < kMaxToken) token += static_cast<char>(c);
  } while ((c = std::fgetc(file_)) != EOF && !IsSeparator(c));
  endChar = c;
  return true;
}
