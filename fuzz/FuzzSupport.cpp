#include "FuzzSupport.h"

#include "host/HostServices.h"

#include <wx/confbase.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

class SilentHost final : public ZTHostServices {
public:
  void BeginProgress(const wxString&, const wxString&) override {}
  void EndProgress() override {}
  void SetProgress(int) override {}
  bool IsCancelled() const override { return false; }
  void ShowError(const wxString&, const wxString&) override {}
  int ShowMessage(const wxString&, const wxString&, long) override { return wxID_CANCEL; }
  bool AskYesNo(const wxString&) override { return false; }
  void Log(wxLogLevel, const wxString&) override {}
};

} // namespace

void FuzzSetUp() {
  static wxInitializer* initializer = new wxInitializer; // lives until exit
  (void)initializer;
  static SilentHost host;
  SetHostServices(&host);
  wxLog::EnableLogging(false);
  wxConfigBase::DontCreateOnDemand();
}

FuzzStream::FuzzStream(const std::uint8_t* data, std::size_t size) : size_(static_cast<long>(size)) {
  // fmemopen wants a writable buffer of at least one byte.
  file_ = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : std::tmpfile();
}

FuzzStream::~FuzzStream() {
  if (file_) std::fclose(file_);
}
