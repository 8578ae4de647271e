// main() of every benchmark program: wxWidgets' base library, a private
// configuration store and temporary folder (the user's are never touched),
// the preference defaults, then Google Benchmark.

#include "host/Preferences.h"

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  std::string root = "/tmp/zolta-bench-XXXXXX";
  if (!mkdtemp(root.data())) return 2;
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("TMPDIR", root.c_str(), 1);
  int status = 0;
  {
    wxInitializer wx;
    if (!wx.IsOk()) return 2;
    OpenConfigStore();
    SetupDefaultPrefs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseConfigStore();
  }
  wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
  return status;
}
