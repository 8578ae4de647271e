#include "vamp/QuietHost.h"

#include "host/HostServices.h"
#include "host/Preferences.h"

namespace {

class QuietHost : public ZTHostServices {
public:
  void BeginProgress(const wxString&, const wxString&) override {}
  void EndProgress() override {}
  void SetProgress(int) override {}
  bool IsCancelled() const override { return false; }
  void ShowError(const wxString&, const wxString&) override {}
  int ShowMessage(const wxString&, const wxString&, long) override { return wxID_OK; }
  bool AskYesNo(const wxString&) override { return true; }
  void Log(wxLogLevel, const wxString&) override {}
};

} // namespace

std::mutex& AnalysisMutex() {
  static std::mutex mutex;
  return mutex;
}

void PrepareCoreForPlugin() {
  static bool prepared = false;
  if (prepared) return;
  static QuietHost host;
  SetHostServices(&host);
  UseMemoryPrefsStore();
  SetupDefaultPrefs();
  prepared = true;
}
