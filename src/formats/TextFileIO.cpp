#include "formats/TextFileIO.h"

#include "formats/NTempFile.h"
#include "formats/sdif/SdifStream.h"

#include <wx/log.h>

#include <cerrno>
#include <climits>
#include <cstring>

void LogTextOpenError(const char* who, const char* path) {
  wxLogError("%s: error opening file \"%s\": %s", who, path, std::strerror(errno));
}

bool WriteTextFile(const char* who, const char* path, bool (*write)(FILE*, void*), void* context) {
  StTempFileStream out(wxString(path, wxConvFile));
  if (!out.Open()) {
    LogTextOpenError(who, path);
    return false;
  }
  if (!write(out.stream(), context)) return false;
  if (!out.Close()) {
    wxLogError("%s: error writing file \"%s\": %s", who, path, std::strerror(errno));
    return false;
  }
  return out.Commit();
}

long TextBytesLeft(FILE* file) {
  const long left = SDIF_BytesLeft(file);
  return left < 0 ? LONG_MAX : left;
}

bool ReadHeaderLine(FILE* file, char (&line)[1024]) {
  return std::fgets(line, sizeof(line), file) != nullptr;
}

std::vector<std::string> Words(const char* line) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = line; *c; ++c) {
    if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += *c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool StartsWith(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}
