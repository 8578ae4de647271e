#pragma once
// Shared set-up of the libFuzzer harnesses: wxWidgets' base library once,
// a host that shows and logs nothing, no configuration store (every
// preference reads as its default), and a memory stream over each input.

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Called from each harness's LLVMFuzzerInitialize.
void FuzzSetUp();

// A read-only stream over the input; closed on destruction.
class FuzzStream {
public:
  FuzzStream(const std::uint8_t* data, std::size_t size);
  ~FuzzStream();
  FILE* get() const { return file_; }
  long size() const { return size_; }

private:
  FILE* file_;
  long size_;
};
