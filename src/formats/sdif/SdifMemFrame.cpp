/*
 * Holds SDIF frames in memory as a linked list of matrices, each with its own buffer, plus a
 * parallel list of records giving each buffer's capacity. SDIFmem_ReadFrameIntoExistingMemFrame
 * walks both lists together, extends them when a frame has more matrices, and reuses a buffer
 * whenever it is big enough, so the caller passes the same lists back frame after frame. A
 * matrix's data and its record's data point at one buffer: SDIFmem_FreeFrame releases it, and
 * SDIFmem_FreeMatrixInfo releases only the records.
 */
#include "formats/sdif/SdifMemFrame.h"

#include <cstring>
#include <new>

namespace {
// Defaults until SDIFmem_Init installs others; a null argument there restores these.
SDIFmemAllocFn sAlloc = My_Malloc;
SDIFmemFreeFn sFree = My_Free;

// Buffers up to this size are allocated without asking how much of the
// stream is left; larger ones must fit in what remains.
constexpr int kUncheckedBytes = 1 << 16;
} // namespace

void* My_Malloc(int bytes) {
  // nothrow new makes a failure return null instead of throwing; zero or negative counts also give
  // null.
  return bytes > 0 ? new (std::nothrow) char[static_cast<std::size_t>(bytes)] : nullptr;
}

void My_Free(void* memory, int) { delete[] static_cast<char*>(memory); }

SDIFresult SDIFmem_Init(SDIFmemAllocFn alloc, SDIFmemFreeFn release) {
  sAlloc = alloc ? alloc : My_Malloc;
  sFree = release ? release : My_Free;
  return ESDIF_SUCCESS;
}

SDIFmemMatrix SDIFmem_CreateEmptyMatrix() {
  auto* matrix = static_cast<SDIFmemMatrix>(sAlloc(sizeof(SDIFmemMatrixStruct)));
  if (!matrix) return nullptr;
  std::memset(matrix->header.matrixType, 0, 4);
  matrix->header.matrixDataType = -1;
  matrix->header.rowCount = 0;
  matrix->header.columnCount = 0;
  matrix->data = nullptr;
  matrix->next = nullptr;
  return matrix;
}

void SDIFmem_FreeFrame(SDIFmemFrame frame) {
  if (!frame) return;
  SDIFmemMatrix matrix = frame->matrices;
  while (matrix) {
    SDIFmemMatrix next = matrix->next;
    // The byte count passed is the size given by the matrix's last header.
    if (matrix->data) sFree(matrix->data, SDIF_GetMatrixDataSize(&matrix->header));
    sFree(matrix, sizeof(SDIFmemMatrixStruct));
    matrix = next;
  }
  sFree(frame, sizeof(SDIFmemFrameStruct));
}

void SDIFmem_FreeMatrixInfo(SDIFmemMatrixInfo info) {
  while (info) {
    SDIFmemMatrixInfo next = info->next;
    sFree(info, sizeof(SDIFmemMatrixInfoStruct));
    info = next;
  }
}

SDIFresult SDIFmem_ReadFrameIntoExistingMemFrame(const SDIF_FrameHeader* header, FILE* file,
                                                 SDIFmemFrame* frame, SDIFmemMatrixInfo* info) {
  if (!*frame) {
    auto* created = static_cast<SDIFmemFrame>(sAlloc(sizeof(SDIFmemFrameStruct)));
    if (!created) return ESDIF_OUT_OF_MEMORY;
    created->matrices = nullptr;
    created->prev = nullptr;
    created->next = nullptr;
    *frame = created;
  }
  (*frame)->header = *header;
  // A frame with no matrices leaves both lists and their buffers untouched.
  if (header->matrixCount < 1) return ESDIF_SUCCESS;

  // Pointers to the links rather than to the nodes, so a missing node can be attached in place and
  // the two lists advance in step.
  SDIFmemMatrix* matrixLink = &(*frame)->matrices;
  SDIFmemMatrixInfo* infoLink = info;
  for (std::int32_t m = 0; m < header->matrixCount; ++m) {
    if (!*matrixLink || !*infoLink) {
      if (*matrixLink || *infoLink) return ESDIF_OUT_OF_MEMORY; // the two lists disagree
      SDIFmemMatrix matrix = SDIFmem_CreateEmptyMatrix();
      auto* node = static_cast<SDIFmemMatrixInfo>(sAlloc(sizeof(SDIFmemMatrixInfoStruct)));
      if (!matrix || !node) {
        if (matrix) sFree(matrix, sizeof(SDIFmemMatrixStruct));
        if (node) sFree(node, sizeof(SDIFmemMatrixInfoStruct));
        return ESDIF_OUT_OF_MEMORY;
      }
      node->data = nullptr;
      node->capacity = 0;
      node->next = nullptr;
      *matrixLink = matrix;
      *infoLink = node;
    }
    SDIFmemMatrix matrix = *matrixLink;
    SDIFmemMatrixInfo node = *infoLink;
    if (SDIFresult r = SDIF_ReadMatrixHeader(&matrix->header, file)) return r;
    const int size = SDIF_GetMatrixDataSize(&matrix->header);
    if (size < 0) return ESDIF_BAD_MATRIX_HEADER;
    // Reuse example: a slot of capacity 64 takes a float32 3x5 matrix (60 bytes, padded to 64)
    // with no allocation; a 4x5 matrix needs 80 bytes and gets a new buffer.
    if (!matrix->data || node->capacity < size) {
      if (matrix->data != node->data) return ESDIF_OUT_OF_MEMORY;
      if (size > kUncheckedBytes) {
        const long left = SDIF_BytesLeft(file);
        if (left >= 0 && size > left) return ESDIF_READ_FAILED; // cannot be in the file
      }
      if (matrix->data) sFree(matrix->data, node->capacity);
      // Cleared before allocating, so a failed allocation leaves no pointer to freed memory.
      matrix->data = nullptr;
      node->data = nullptr;
      node->capacity = 0;
      if (size > 0) {
        void* buffer = sAlloc(size);
        if (!buffer) return ESDIF_OUT_OF_MEMORY;
        matrix->data = buffer;
        node->data = buffer;
        node->capacity = size;
      }
    }
    if (SDIFresult r = SDIF_ReadMatrixData(matrix->data, file, &matrix->header)) return r;
    matrixLink = &matrix->next;
    infoLink = &node->next;
  }
  return ESDIF_SUCCESS;
}
