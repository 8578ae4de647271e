/*
 * Holds one file path and deletes that file on Reset or destruction, unless Release has handed the
 * path to the caller.
 */
#include "formats/OwnedTempFile.h"

#include <wx/filefn.h>

void ZTOwnedTempFile::Remove() {
  if (!path_.empty() && wxFileExists(path_)) wxRemoveFile(path_);
  path_.clear();
}

void ZTOwnedTempFile::Reset(const wxString& path) {
  Remove();
  path_ = path;
}

wxString ZTOwnedTempFile::Release() {
  wxString path;
  path.swap(path_);
  return path;
}
