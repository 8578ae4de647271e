#pragma once
// Whole SDIF frames in memory, as the partial reader takes them frame by
// frame. The matrix list of one frame and a parallel list of buffer
// records are kept from frame to frame, so a file of similar frames reads
// with no allocation after the first frames.
//
// Memory comes from the functions installed by SDIFmem_Init. Every
// allocation a file asks for is bounded by the bytes left in its stream.

#include "formats/sdif/SdifStream.h"

typedef void* (*SDIFmemAllocFn)(int bytes);
typedef void (*SDIFmemFreeFn)(void* memory, int bytes);

struct SDIFmemMatrixStruct {
  SDIF_MatrixHeader header;
  void* data;                // host-order items as read; null when none
  SDIFmemMatrixStruct* next; // null at the end
};
typedef SDIFmemMatrixStruct* SDIFmemMatrix;

struct SDIFmemFrameStruct {
  SDIF_FrameHeader header;
  SDIFmemMatrix matrices; // first matrix, null when none
  SDIFmemFrameStruct* prev;
  SDIFmemFrameStruct* next;
};
typedef SDIFmemFrameStruct* SDIFmemFrame;

// One record per matrix slot: the slot's buffer and its capacity in bytes.
struct SDIFmemMatrixInfoStruct {
  void* data;
  int capacity;
  SDIFmemMatrixInfoStruct* next;
};
typedef SDIFmemMatrixInfoStruct* SDIFmemMatrixInfo;

SDIFresult SDIFmem_Init(SDIFmemAllocFn alloc, SDIFmemFreeFn release);
// Plain byte arrays; the count is not needed to release.
void* My_Malloc(int bytes);
void My_Free(void* memory, int bytes);

// An empty matrix: type of four zero bytes, data type -1, no rows, no
// columns, no data, no next. Null when out of memory.
SDIFmemMatrix SDIFmem_CreateEmptyMatrix();
void SDIFmem_FreeFrame(SDIFmemFrame frame);          // matrices, their buffers, the frame
void SDIFmem_FreeMatrixInfo(SDIFmemMatrixInfo info); // the records only

// Reads the matrices of the frame whose header was just read. *frame and
// *info may be null (created here) or hold the lists of earlier frames,
// whose buffers are reused when big enough; slots beyond this frame's
// matrix count stay as they were. ESDIF_BAD_MATRIX_HEADER for negative
// counts, ESDIF_READ_FAILED when a matrix is larger than the rest of the
// stream.
SDIFresult SDIFmem_ReadFrameIntoExistingMemFrame(const SDIF_FrameHeader* header, FILE* file,
                                                 SDIFmemFrame* frame, SDIFmemMatrixInfo* info);

// Owns one frame and its buffer records for the length of a read.
class StSDIFMemFrame {
public:
  StSDIFMemFrame() = default;
  ~StSDIFMemFrame() {
    SDIFmem_FreeFrame(frame);
    SDIFmem_FreeMatrixInfo(info);
  }
  StSDIFMemFrame(const StSDIFMemFrame&) = delete;
  StSDIFMemFrame& operator=(const StSDIFMemFrame&) = delete;
  SDIFmemFrame frame = nullptr;
  SDIFmemMatrixInfo info = nullptr;
};
