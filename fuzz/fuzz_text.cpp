// The four text readers on the same bytes, in the import's order.

#include "FuzzSupport.h"

#include "formats/ImportData.h"
#include "formats/TextFormats.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (auto reader : {ReadTextFrameStream, ReadTextPartialsStream, ReadOMTextStream, ReadCollTextStream}) {
    FuzzStream in(data, size);
    if (!in.get()) return 0;
    ZT_ParSet set;
    if (reader(in.get(), set)) PrepareImportedSet(set);
  }
  return 0;
}
