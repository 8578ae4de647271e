/*
 * Builds the ordered, duplicate-free list of folders searched for data files, from environment
 * variables, the running program's location and, inside the build folder, folders fixed at compile
 * time. Every candidate goes through one add step that drops empty or relative paths and
 * normalises the rest before comparing, so two spellings of one folder give a single entry.
 */
#include "host/DataFolders.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

wxString EnvOr(const char* name, const wxString& fallback) {
  wxString value;
  // An unset variable and an empty one both give the fallback.
  if (!wxGetEnv(name, &value) || value.empty()) return fallback;
  return value;
}

// Lexically normalised absolute form, so equal folders compare equal and a
// trailing separator or "bin/.." does not make a second entry.
wxString Clean(const wxString& folder) {
  wxFileName name = wxFileName::DirName(folder);
  name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
  return name.GetPath();
}

bool IsInside(const wxString& path, const wxString& folder) {
  if (folder.empty()) return false;
  // The trailing separator keeps /work/build2 from counting as inside /work/build.
  const wxString prefix = folder.EndsWith("/") ? folder : folder + "/";
  return path.StartsWith(prefix);
}

} // namespace

std::vector<wxString> DataFoldersFor(const wxString& executablePath) {
  std::vector<wxString> folders;
  auto add = [&folders](const wxString& folder) {
    if (folder.empty() || !wxIsAbsolutePath(folder)) return; // relative would mean the current directory
    const wxString clean = Clean(folder);
    if (std::find(folders.begin(), folders.end(), clean) == folders.end()) folders.push_back(clean);
  };

  add(EnvOr("ZOLTA_DATA_DIR", wxString()));
  add(EnvOr("XDG_DATA_HOME", wxFileName::GetHomeDir() + "/.local/share") + "/zolta");
  const wxString programDir = wxFileName(executablePath).GetPath();
  if (!programDir.empty()) add(programDir + "/../share/zolta");
  // wxTOKEN_STRTOK skips empty entries, so "a::b" gives two folders; add drops relative entries.
  wxStringTokenizer dirs(EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ":", wxTOKEN_STRTOK);
  while (dirs.HasMoreTokens()) add(dirs.GetNextToken() + "/zolta");
#if defined(ZOLTA_BUILD_DIR) && defined(ZOLTA_SOURCE_DATA_DIR)
  if (IsInside(executablePath, ZOLTA_BUILD_DIR)) add(ZOLTA_SOURCE_DATA_DIR);
#endif
#if defined(ZOLTA_BUILD_DIR) && defined(ZOLTA_BUILD_DATA_DIR)
  if (IsInside(executablePath, ZOLTA_BUILD_DIR)) add(ZOLTA_BUILD_DATA_DIR);
#endif
  return folders;
}

std::vector<wxString> DataFolders() { return DataFoldersFor(wxStandardPaths::Get().GetExecutablePath()); }

wxString FindDataFile(const wxString& name) {
  // The list is rebuilt on each call, so a change in the environment takes effect on the next
  // lookup.
  for (const wxString& folder : DataFolders()) {
    const wxString path = folder + "/" + name;
    if (wxFileName::FileExists(path)) return path;
  }
  return wxString();
}
