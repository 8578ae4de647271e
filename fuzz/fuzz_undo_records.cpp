// The undo caches' flattened partial records read back into a set, inserted
// and replaced, then indexed and interpolated as the program would.

#include "FuzzSupport.h"

#include "model/PartialSet.h"

namespace {
// Records read per input: enough to mix inserts and replaces, few enough
// that each input stays quick.
constexpr int kMaxRecords = 32;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzStream in(data, size);
  if (!in.get()) return 0;
  ZT_ParSet set;
  set.UnFlattenInsertReplace(in.get(), kMaxRecords, false);
  std::rewind(in.get());
  set.UnFlattenInsertReplace(in.get(), kMaxRecords, true);
  set.UpdateTimeSet();
  set.SelectAll();
  set.UpdateSelectionStats();
  for (int i = 0; i < set.count; ++i) {
    ZT_Par* par = set.Partial(i);
    float out[64];
    bool interpolated = false;
    if (par->GetDataTypeCount() <= 64)
      par->InterpAllValues(0.5f * (par->startTime + par->endTime), out, interpolated);
    par->MaxAmp();
    par->UpdateStats();
  }
  return 0;
}
