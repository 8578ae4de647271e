// Both SNDAN readers on the same bytes (MQ first, as the import tries them).

#include "FuzzSupport.h"

#include "formats/ImportData.h"
#include "formats/SndanReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (auto reader : {ReadSNDAN_MQStream, ReadSNDAN_ANStream}) {
    FuzzStream in(data, size);
    if (!in.get()) return 0;
    ZT_ParSet set;
    if (reader(in.get(), set)) PrepareImportedSet(set);
  }
  return 0;
}
