// main() of every test program: a private HOME, XDG folders and TMPDIR for
// the run (removed at the end), wxWidgets' base library, the preference
// defaults, and the recording host cleared before each test.

#include "host/HostServices.h"
#include "host/Preferences.h"
#include "support/PrivateRoot.h"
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

} // namespace

RecordingHost& TestHost() { return sHost; }

int main(int argc, char** argv) {
  const std::string root = EnterPrivateRoot("zolta-test");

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
