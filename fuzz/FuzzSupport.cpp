#include "FuzzSupport.h"

#include "host/HostServices.h"
#include "host/SilentHost.h"

#include <wx/confbase.h>
#include <wx/init.h>
#include <wx/log.h>

void FuzzSetUp() {
  static wxInitializer* initializer = new wxInitializer; // lives until exit
  (void)initializer;
  static ZTSilentHost host(false);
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
