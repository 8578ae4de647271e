// The text frames of SDIF: 1NVT name-value tables and 1TYP declarations.

#include "formats/SdifReadFrames.h"

#include <wx/log.h>

#include <string>
#include <vector>

namespace {

// The text of one 0x0301 matrix, cut at the first NUL (padding some
// writers leave inside the matrix).
std::string MatrixText(SDIFmemMatrix matrix) {
  const SDIF_MatrixHeader& h = matrix->header;
  if (h.matrixDataType != SDIF_UTF8 || !matrix->data) return std::string();
  const std::size_t n = static_cast<std::size_t>(h.rowCount) * static_cast<std::size_t>(h.columnCount);
  std::string text(static_cast<const char*>(matrix->data), n);
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

wxString Decode(const std::string& bytes) {
  wxString s = wxString::FromUTF8(bytes.data(), bytes.size());
  if (s.empty() && !bytes.empty()) s = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
  return s;
}

// Calls f for each of the frame's own matrices of the given type.
template <typename F> void ForEachMatrix(SDIFmemFrame frame, const char* type, F f) {
  SDIFmemMatrix matrix = frame->matrices;
  for (std::int32_t m = 0; m < frame->header.matrixCount && matrix; ++m, matrix = matrix->next)
    if (SDIF_Char4Eq(matrix->header.matrixType, type)) f(matrix);
}

} // namespace

void Parse1NVTFrame(SDIFmemFrame frame, ZTPropertyMap& info) {
  if (!SDIF_Char4Eq(frame->header.frameType, "1NVT")) return;
  ForEachMatrix(frame, "1NVT", [&](SDIFmemMatrix matrix) {
    const std::string text = MatrixText(matrix);
    // Tokens: runs of other characters, and each tab or line feed alone;
    // empty runs are kept so that "name\t\n" has an empty value.
    std::vector<std::string> tokens;
    std::string run;
    for (char c : text) {
      if (c == '\t' || c == '\n') {
        tokens.push_back(run);
        tokens.emplace_back(1, c);
        run.clear();
      } else {
        run += c;
      }
    }
    tokens.push_back(run);
    for (std::size_t i = 0; i + 3 < tokens.size(); i += 4) {
      if (tokens[i + 1] != "\t" || tokens[i + 3] != "\n") break;
      const std::string& name = tokens[i];
      const std::string& value = tokens[i + 2];
      if (name.empty() || value.empty()) continue;
      const wxString key = Decode(name);
      if (!key.empty() && info.find(key) == info.end()) info[key] = wxVariant(Decode(value));
    }
  });
}

void Parse1TYPFrame(SDIFmemFrame frame, ZTSdifTypeDictionary& types) {
  if (!SDIF_Char4Eq(frame->header.frameType, "1TYP")) return;
  std::vector<std::pair<std::string, std::vector<std::string>>> frameTypes;
  ForEachMatrix(frame, "1TYP", [&](SDIFmemMatrix matrix) {
    std::vector<std::string> t;
    std::string run;
    auto flush = [&] {
      if (!run.empty()) t.push_back(run);
      run.clear();
    };
    for (char c : MatrixText(matrix)) {
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        flush();
      } else if (c == '{' || c == '}' || c == ',' || c == ';') {
        flush();
        t.emplace_back(1, c);
      } else {
        run += c;
      }
    }
    flush();
    const std::size_t n = t.size();
    if (n == 0) return;
    // The declarations must be wrapped in braces; a bare list
    // ("1MTD 1TRC {...}") declares nothing, so its columns take the
    // reader's default mapping.
    if (t[0] != "{") return;
    std::size_t i = 1;
    while (i < n && t[i] != "}") {
      std::string keyword, type;
      if (t[i] == "1MTD" || t[i] == "1FTD") {
        if (i + 1 >= n) return;
        keyword = t[i];
        type = t[i + 1];
        i += 2;
      } else if (t[i].size() == 8 && (t[i].compare(0, 4, "1MTD") == 0 || t[i].compare(0, 4, "1FTD") == 0)) {
        keyword = t[i].substr(0, 4);
        type = t[i].substr(4);
        i += 1;
      } else {
        return;
      }
      if (type.size() != 4 || i >= n || t[i] != "{") return;
      ++i;
      if (keyword == "1MTD") {
        std::list<std::string>& names = types[type];
        while (i < n) {
          if (t[i] == "}") {
            ++i;
            break;
          }
          names.push_back(t[i++]);
          if (i >= n) return;
          const std::string& next = t[i++];
          if (next != ",") break; // "}" closes the list; anything else ends it too
        }
      } else {
        frameTypes.emplace_back(type, std::vector<std::string>());
        auto& components = frameTypes.back().second;
        while (i < n) {
          if (t[i] == "}") {
            ++i;
            break;
          }
          if (t[i].size() != 4 || i + 2 >= n || t[i + 2] != ";") {
            i = std::min(n, i + (t[i].size() != 4 ? 1 : 3));
            break;
          }
          components.push_back(t[i] + " " + t[i + 1]);
          i += 3;
        }
      }
    }
  });
  wxLogMessage("SDIF 1TYP - matrix and frame types");
  for (const auto& type : types) {
    wxLogMessage("Matrix Type: %s", type.first);
    for (const auto& name : type.second) wxLogMessage("Column: %s", name);
  }
  for (const auto& type : frameTypes) {
    wxLogMessage("Frame Type: %s", type.first);
    for (const auto& component : type.second) wxLogMessage("Matrix: %s", component);
  }
}
