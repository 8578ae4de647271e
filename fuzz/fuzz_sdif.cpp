// SDIF reading, then writing what was read in the document layout.

#include "FuzzSupport.h"

#include "formats/ImportData.h"
#include "formats/SdifPartials.h"

#include <cstdlib>

// Only a read that succeeded and gave at least one partial is prepared and written back in the
// document layout.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzStream in(data, size);
  if (!in.get()) return 0;
  ZT_ParSet set;
  ZTPropertyMap info;
  if (ReadSDIFStream(in.get(), in.size(), set, info) && set.count > 0) {
    PrepareImportedSet(set);
    char* buffer = nullptr;
    std::size_t length = 0;
    // The write goes to a growing memory buffer, so no file is made, and free on a null buffer
    // does nothing when the stream fails to open.
    FILE* out = open_memstream(&buffer, &length);
    if (out) {
      WriteSDIFStream(out, set, info, kSdifWriteDocument);
      std::fclose(out);
    }
    std::free(buffer);
  }
  return 0;
}
