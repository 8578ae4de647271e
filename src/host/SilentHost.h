#pragma once
// A host for front ends that have no one to show anything to (a plugin in
// another program, a fuzzer): progress, alerts and log lines go nowhere and
// nothing is ever cancelled. Questions get the one answer given at
// construction, so a plugin can go ahead where a fuzzer declines.

#include "host/HostServices.h"

class ZTSilentHost final : public ZTHostServices {
public:
  explicit ZTSilentHost(bool agree) : agree_(agree) {}
  void BeginProgress(const wxString&, const wxString&) override {}
  void EndProgress() override {}
  void SetProgress(int) override {}
  bool IsCancelled() const override { return false; }
  void ShowError(const wxString&, const wxString&) override {}
  int ShowMessage(const wxString&, const wxString&, long) override { return agree_ ? wxID_OK : wxID_CANCEL; }
  bool AskYesNo(const wxString&) override { return agree_; }
  void Log(wxLogLevel, const wxString&) override {}

private:
  bool agree_;
};
