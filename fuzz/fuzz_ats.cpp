// The ATS reader and the import's preparation of what it read.

#include "FuzzSupport.h"

#include "formats/AtsReader.h"
#include "formats/ImportData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzStream in(data, size);
  if (!in.get()) return 0;
  ZT_ParSet set;
  if (ReadATSStream(in.get(), set)) PrepareImportedSet(set);
  return 0;
}
