// data-file-probe NAME: prints where a program in this one's folder finds
// the data file NAME (host/DataFolders.h), or exits with 1 when it finds
// none. The installation tests copy it into an installed bin folder, so it
// answers for that installation as the installed programs would.
#include "host/DataFolders.h"

#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: data-file-probe NAME\n");
    return 2;
  }
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 2;
  const wxString path = FindDataFile(wxString::FromUTF8(argv[1]));
  if (path.empty()) return 1;
  std::printf("%s\n", path.utf8_str().data());
  return 0;
}
