// main() of every test program: a private HOME, XDG folders and TMPDIR for
// the run (removed at the end), wxWidgets' base library, the preference
// defaults, and the recording host cleared before each test.

#include "host/HostServices.h"
#include "host/Preferences.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

namespace {
RecordingHost sHost;

class ClearHostListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { sHost.Clear(); }
};

std::string MakePrivateRoot() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zolta-test-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return pattern;
}
} // namespace

RecordingHost& TestHost() { return sHost; }

int main(int argc, char** argv) {
  const std::string root = MakePrivateRoot();
  const std::string home = root + "/home", tmp = root + "/tmp";
  wxFileName::Mkdir(home, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  wxFileName::Mkdir(tmp, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);

  ::testing::InitGoogleTest(&argc, argv);
  int status = 0;
  {
    wxInitializer wx;
    if (!wx.IsOk()) return 2;
    SetHostServices(&sHost);
    InstallHostLogTarget();
    OpenConfigStore();
    SetupDefaultPrefs();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearHostListener);
    status = RUN_ALL_TESTS();
    CloseConfigStore();
    SetHostServices(nullptr);
  }
  wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
  return status;
}
