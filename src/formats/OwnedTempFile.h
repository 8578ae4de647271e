#pragma once
// ZTOwnedTempFile: a file that is removed when its owner goes, such as a
// sound computed for display and read back later.

#include <wx/string.h>

class ZTOwnedTempFile {
public:
  ZTOwnedTempFile() = default;
  explicit ZTOwnedTempFile(const wxString& path) : path_(path) {}
  ~ZTOwnedTempFile() { Remove(); }
  ZTOwnedTempFile(const ZTOwnedTempFile&) = delete;
  ZTOwnedTempFile& operator=(const ZTOwnedTempFile&) = delete;

  // The held file; empty: none.
  const wxString& Path() const { return path_; }
  // Removes the held file and takes path instead.
  void Reset(const wxString& path = wxString());
  // Hands the held file over to the caller, who removes it.
  wxString Release();

private:
  void Remove();
  wxString path_;
};
