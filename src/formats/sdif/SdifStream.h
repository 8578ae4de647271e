#pragma once
// The SDIF byte layer: global, frame and matrix headers and matrix data on
// stdio streams. Every number in an SDIF file is big-endian; these functions
// convert to and from host order on every read and write. Matrix data is
// padded with zero bytes to a multiple of 8.
//
// Nothing here logs or keeps error state: each call reports an SDIFresult
// and leaves the stream position unspecified after a failure. Reentrant
// (no shared buffers); a stream is used by one thread at a time.

#include <cstdint>
#include <cstdio>

typedef int SDIFresult;
enum : SDIFresult {
  ESDIF_SUCCESS = 0,
  ESDIF_SEE_ERRNO = 1,
  ESDIF_BAD_SDIF_HEADER = 2,
  ESDIF_BAD_FRAME_HEADER = 3,
  ESDIF_SKIP_FAILED = 4,
  ESDIF_BAD_MATRIX_DATA_TYPE = 5,
  ESDIF_BAD_SIGNATURE = 6,
  ESDIF_END_OF_DATA = 7,
  ESDIF_BAD_MATRIX_HEADER = 8,
  ESDIF_OBSOLETE_FILE_VERSION = 9,
  ESDIF_OBSOLETE_TYPES_VERSION = 10,
  ESDIF_WRITE_FAILED = 11,
  ESDIF_READ_FAILED = 12,
  ESDIF_OUT_OF_MEMORY = 13,
  ESDIF_DUPLICATE_MATRIX_TYPE_IN_FRAME = 14,
};

// Matrix data types used by the partial formats; the low byte of any data
// type is the width of one item in bytes.
enum : std::int32_t {
  SDIF_FLOAT32 = 0x0004,
  SDIF_FLOAT64 = 0x0008,
  SDIF_UTF8 = 0x0301,
};

struct SDIF_GlobalHeader {
  char SDIF[4];
  std::int32_t size; // bytes after this field: a multiple of 8, >= 8
  std::int32_t SDIFversion;
  std::int32_t SDIFStandardTypesVersion;
};

struct SDIF_FrameHeader {
  char frameType[4];
  std::int32_t size; // bytes after this field: time, stream id, count, matrices
  double time;       // seconds
  std::int32_t streamID;
  std::int32_t matrixCount;
};

struct SDIF_MatrixHeader {
  char matrixType[4];
  std::int32_t matrixDataType;
  std::int32_t rowCount;
  std::int32_t columnCount;
};

SDIFresult SDIF_Init();
// The text of a result code; for ESDIF_SEE_ERRNO the system's text for errno.
const char* SDIF_GetErrorString(SDIFresult code);

// Reading. SDIF_OpenRead opens path in binary mode, reads the global header
// and leaves *out positioned at the first frame (closed again on failure).
SDIFresult SDIF_OpenRead(const char* path, FILE** out);
SDIFresult SDIF_BeginRead(FILE* file);
SDIFresult SDIF_CloseRead(FILE* file);
// ESDIF_END_OF_DATA when the stream ends exactly before the header,
// ESDIF_READ_FAILED when it ends inside it.
SDIFresult SDIF_ReadFrameHeader(SDIF_FrameHeader* header, FILE* file);
SDIFresult SDIF_ReadMatrixHeader(SDIF_MatrixHeader* header, FILE* file);
// Reads rows x columns items into buffer (at least rows x columns x width
// bytes) in host order, then skips the padding. The header's counts must
// already be checked (SDIF_GetMatrixDataSize >= 0).
SDIFresult SDIF_ReadMatrixData(void* buffer, FILE* file, const SDIF_MatrixHeader* header);
// Moves forward by count bytes (ESDIF_SKIP_FAILED when seeking fails).
SDIFresult SkipBytes(FILE* file, long count);
// count big-endian items of 2, 4 or 8 bytes into host order.
SDIFresult SDIF_Read2(void* dst, std::size_t count, FILE* file);
SDIFresult SDIF_Read4(void* dst, std::size_t count, FILE* file);
SDIFresult SDIF_Read8(void* dst, std::size_t count, FILE* file);

// Writing.
SDIFresult SDIF_BeginWrite(FILE* file); // "SDIF", 8, 3, 1
SDIFresult SDIF_WriteGlobalHeader(const SDIF_GlobalHeader* header, FILE* file);
SDIFresult SDIF_WriteFrameHeader(const SDIF_FrameHeader* header, FILE* file);
SDIFresult SDIF_WriteMatrixHeader(const SDIF_MatrixHeader* header, FILE* file);
// Writes rows x columns host-order items from data big-endian, then zero
// padding to a multiple of 8.
SDIFresult SDIF_WriteMatrixData(FILE* file, const SDIF_MatrixHeader* header, const void* data);
SDIFresult SDIF_Write2(const void* src, std::size_t count, FILE* file);
SDIFresult SDIF_Write4(const void* src, std::size_t count, FILE* file);
SDIFresult SDIF_Write8(const void* src, std::size_t count, FILE* file);

// Bytes the matrix data occupies in the file, padding included: item width
// x rows x columns rounded up to a multiple of 8. -1 when the counts are
// negative or the size does not fit an int (a matrix no file can hold).
int SDIF_GetMatrixDataSize(const SDIF_MatrixHeader* header);
// Item width in bytes (the data type's low byte).
inline int SDIF_GetMatrixDataTypeSize(std::int32_t dataType) { return dataType & 0xff; }
// Bytes between the stream's position and its end; -1 when unknown (a pipe).
// Readers bound every allocation that a count in the file asks for by it.
long SDIF_BytesLeft(FILE* file);
bool SDIF_Char4Eq(const char* a, const char* b);
void SDIF_Copy4Bytes(char* dst, const char* src);
