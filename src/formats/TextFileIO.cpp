/*
 * Shared helpers of the text formats. WriteTextFile hands a temporary file's stream to a callback
 * and commits it only after the callback and the close both succeed. ReadTextHeader reads header
 * lines under a format's ZTTextHeaderRules, using StartsWith and Words, and leaves the stream at
 * the first data token. ReadPointColumn then reads one value per column code for each point.
 */
#include "formats/TextFileIO.h"

#include "formats/NTempFile.h"
#include "formats/sdif/SdifStream.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

void LogTextOpenError(const char* who, const char* path, int error) {
  wxLogError("%s: error opening file \"%s\": %s", who, path, std::strerror(error));
}

// context goes unchanged to write. A false from write returns at once, before Close and Commit, so
// the target is not committed and nothing more is logged here.
bool WriteTextFile(const char* who, const char* path, bool (*write)(FILE*, void*), void* context) {
  StTempFileStream out(wxString(path, wxConvFile));
  if (!out.Open()) {
    LogTextOpenError(who, path, out.OpenError());
    return false;
  }
  if (!write(out.stream(), context)) return false;
  // Close fails when buffered bytes cannot be flushed; errno then supplies the logged reason.
  if (!out.Close()) {
    wxLogError("%s: error writing file \"%s\": %s", who, path, std::strerror(errno));
    return false;
  }
  return out.Commit();
}

// A negative (unknown) count becomes LONG_MAX, so callers that divide it to cap allocations get no
// cap.
long TextBytesLeft(FILE* file) {
  const long left = SDIF_BytesLeft(file);
  return left < 0 ? LONG_MAX : left;
}

// fgets stops after a newline or 1023 characters; a longer line comes back in pieces over
// successive calls, each treated as its own line.
bool ReadHeaderLine(FILE* file, char (&line)[1024]) {
  return std::fgets(line, sizeof(line), file) != nullptr;
}

std::vector<std::string> Words(const char* line) {
  std::vector<std::string> words;
  std::string word;
  // Runs of separators yield no empty words: "a  b\n" gives "a" and "b".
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

// An empty prefix matches every line.
bool StartsWith(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

bool ReadTextHeader(FILE* file, const ZTTextHeaderRules& rules, ZTTextHeader& header) {
  char line[1024];
  if (!ReadHeaderLine(file, line)) {
    rules.logReadError(file);
    return false;
  }
  // A first line not in the format returns false without logging, so another format can be tried.
  if (!StartsWith(line, rules.formatLine)) return false;

  bool accepted = false;
  for (;;) {
    if (!ReadHeaderLine(file, line)) {
      rules.logReadError(file);
      return false;
    }
    // The data line ends the header, so point-type or count lines after it are never seen.
    if (StartsWith(line, rules.dataLine)) break;
    if (StartsWith(line, "point-type") && !accepted) {
      const std::vector<std::string> words = Words(line);
      header.codes.clear();
      // Codes come from the words after "point-type", in column order.
      for (std::size_t i = 1; i < words.size(); ++i) header.codes.push_back(rules.columnCode(words[i]));
      for (int code : rules.required) {
        if (std::find(header.codes.begin(), header.codes.end(), code) == header.codes.end()) {
          wxLogError("%s", rules.columnsError);
          return false;
        }
      }
      accepted = true;
    } else if (StartsWith(line, rules.countLine)) {
      const std::vector<std::string> words = Words(line);
      if (words.size() < 2) {
        wxLogError("%s", rules.countError);
        return false;
      }
      // strtol gives 0 for a non-numeric word; when several count lines appear, the last one wins.
      header.total = std::strtol(words[1].c_str(), nullptr, 10);
    }
  }
  return accepted;
}

bool ReadPointColumn(FILE* file, int code, float (&point)[3], int& index) {
  // "%*s" assigns nothing, so fscanf returns 0 on success and EOF on failure; hence the compare
  // with 0.
  if (code == -1) return std::fscanf(file, "%d", &index) == 1;
  if (code >= 0 && code <= 2) return std::fscanf(file, "%f", &point[code]) == 1;
  if (code == -2) return std::fscanf(file, "%*s") == 0;
  float dropped;
  return std::fscanf(file, "%f", &dropped) == 1;
}
