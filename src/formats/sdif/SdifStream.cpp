/*
 * Reads and writes SDIF headers and matrix data on stdio streams, converting every multi-byte
 * number between big-endian file order and host order. Reads go through ReadItems, which reads
 * whole items and swaps them in place. Writes go through WriteItems, which swaps copies in a stack
 * block so the caller's data is not changed. SDIF_GetMatrixDataSize sizes buffers and rejects
 * impossible headers, and SDIF_BytesLeft lets readers check a requested size against what the
 * stream still holds.
 */
#include "formats/sdif/SdifStream.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <sys/stat.h>

namespace {

// Compiler-predefined macros decide at compile time whether a swap is needed; on big-endian hosts
// file order and host order agree.
constexpr bool kHostLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Reverses the byte order of count items of width bytes in place.
void SwapItems(unsigned char* p, std::size_t count, int width) {
  if (!kHostLittleEndian) return;
  // One-byte items need no swap; any other width is left as it is.
  switch (width) {
  case 2:
    for (std::size_t i = 0; i < count; ++i, p += 2) {
      std::uint16_t v;
      // memcpy rather than a cast, since p need not be aligned for the wider type.
      std::memcpy(&v, p, 2);
      v = __builtin_bswap16(v);
      std::memcpy(p, &v, 2);
    }
    break;
  case 4:
    for (std::size_t i = 0; i < count; ++i, p += 4) {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      v = __builtin_bswap32(v);
      std::memcpy(p, &v, 4);
    }
    break;
  case 8:
    for (std::size_t i = 0; i < count; ++i, p += 8) {
      std::uint64_t v;
      std::memcpy(&v, p, 8);
      v = __builtin_bswap64(v);
      std::memcpy(p, &v, 8);
    }
    break;
  default:
    break;
  }
}

SDIFresult ReadItems(void* dst, std::size_t count, int width, FILE* file) {
  // Zero items read nothing and succeed, even at the end of the stream.
  if (count == 0) return ESDIF_SUCCESS;
  // A short read fails the whole call, and the items already in dst stay unswapped.
  if (std::fread(dst, static_cast<std::size_t>(width), count, file) != count) return ESDIF_READ_FAILED;
  SwapItems(static_cast<unsigned char*>(dst), count, width);
  return ESDIF_SUCCESS;
}

// Writes through a local conversion block so the caller's data stays const.
SDIFresult WriteItems(const void* src, std::size_t count, int width, FILE* file) {
  if (!kHostLittleEndian) {
    return std::fwrite(src, static_cast<std::size_t>(width), count, file) == count ? ESDIF_SUCCESS
                                                                                   : ESDIF_WRITE_FAILED;
  }
  unsigned char block[4096];
  // Items per block: 1024 for width 4 and 512 for width 8, so a block never splits an item.
  const std::size_t perBlock = sizeof(block) / static_cast<std::size_t>(width);
  const unsigned char* p = static_cast<const unsigned char*>(src);
  // Example: 1500 doubles are written as blocks of 512, 512 and 476 items.
  while (count > 0) {
    const std::size_t n = count < perBlock ? count : perBlock;
    const std::size_t bytes = n * static_cast<std::size_t>(width);
    std::memcpy(block, p, bytes);
    SwapItems(block, n, width);
    if (std::fwrite(block, 1, bytes, file) != bytes) return ESDIF_WRITE_FAILED;
    p += bytes;
    count -= n;
  }
  return ESDIF_SUCCESS;
}

// Payload without padding, computed in size_t; both callers check the counts through
// SDIF_GetMatrixDataSize first.
std::size_t UnpaddedSize(const SDIF_MatrixHeader* header) {
  return static_cast<std::size_t>(SDIF_GetMatrixDataTypeSize(header->matrixDataType)) *
         static_cast<std::size_t>(header->rowCount) * static_cast<std::size_t>(header->columnCount);
}

} // namespace

SDIFresult SDIF_Init() { return ESDIF_SUCCESS; }

const char* SDIF_GetErrorString(SDIFresult code) {
  switch (code) {
  case ESDIF_SUCCESS:
    return "Everything's cool";
  case ESDIF_SEE_ERRNO:
    // Reads errno at the moment of the call, so it must come before anything else that could
    // change errno.
    return std::strerror(errno);
  case ESDIF_BAD_SDIF_HEADER:
    return "Bad SDIF header";
  case ESDIF_BAD_FRAME_HEADER:
    return "Frame header's size is too low for time tag and stream ID";
  case ESDIF_SKIP_FAILED:
    return "fseek() failed while skipping over data";
  case ESDIF_BAD_MATRIX_DATA_TYPE:
    return "Unknown matrix data type.";
  case ESDIF_END_OF_DATA:
    return "End of data";
  case ESDIF_BAD_MATRIX_HEADER:
    return "Bad SDIF matrix header";
  case ESDIF_OBSOLETE_FILE_VERSION:
    return "Obsolete SDIF file from an old version of SDIF";
  case ESDIF_OBSOLETE_TYPES_VERSION:
    return "Obsolete version of the standard SDIF frame and matrix types";
  case ESDIF_WRITE_FAILED:
    return "I/O error: couldn't write";
  case ESDIF_READ_FAILED:
    return "I/O error: couldn't read";
  case ESDIF_OUT_OF_MEMORY:
    return "Out of memory";
  case ESDIF_DUPLICATE_MATRIX_TYPE_IN_FRAME:
    return "Frame has two matrices with the same MatrixType";
  default:
    return "Unknown SDIF error";
  }
}

SDIFresult SDIF_OpenRead(const char* path, FILE** out) {
  FILE* file = std::fopen(path, "rb");
  // fopen failed; errno holds the reason, which SDIF_GetErrorString reports.
  if (!file) return ESDIF_SEE_ERRNO;
  const SDIFresult r = SDIF_BeginRead(file);
  // The stream is closed after any header error, and *out is set only on success.
  if (r != ESDIF_SUCCESS) {
    std::fclose(file);
    return r;
  }
  *out = file;
  return ESDIF_SUCCESS;
}

SDIFresult SDIF_BeginRead(FILE* file) {
  char magic[4];
  if (std::fread(magic, 1, 4, file) != 4) return ESDIF_READ_FAILED;
  // Stops before reading further when the first four bytes are not the signature.
  if (!SDIF_Char4Eq(magic, "SDIF")) return ESDIF_BAD_SDIF_HEADER;
  std::int32_t size = 0, version = 0, typesVersion = 0;
  if (SDIFresult r = SDIF_Read4(&size, 1, file)) return r;
  // size counts the bytes after itself; 8 covers the two version fields, and anything more is
  // extra header data that is skipped below.
  if (size < 8 || size % 8 != 0) return ESDIF_BAD_SDIF_HEADER;
  if (SDIFresult r = SDIF_Read4(&version, 1, file)) return r;
  if (version < 3) return ESDIF_OBSOLETE_FILE_VERSION;
  if (SDIFresult r = SDIF_Read4(&typesVersion, 1, file)) return r;
  if (typesVersion < 1) return ESDIF_OBSOLETE_TYPES_VERSION;
  // A failed skip is reported as a bad header rather than as ESDIF_SKIP_FAILED.
  if (size > 8 && SkipBytes(file, size - 8) != ESDIF_SUCCESS) return ESDIF_BAD_SDIF_HEADER;
  return ESDIF_SUCCESS;
}

SDIFresult SDIF_CloseRead(FILE* file) { return std::fclose(file) == 0 ? ESDIF_SUCCESS : ESDIF_SEE_ERRNO; }

SDIFresult SDIF_ReadFrameHeader(SDIF_FrameHeader* header, FILE* file) {
  const std::size_t got = std::fread(header->frameType, 1, 4, file);
  // Zero bytes at end of file is the normal end; a partial type or a read error is a failure.
  if (got != 4) return got == 0 && std::feof(file) ? ESDIF_END_OF_DATA : ESDIF_READ_FAILED;
  if (SDIFresult r = SDIF_Read4(&header->size, 1, file)) return r;
  if (SDIFresult r = SDIF_Read8(&header->time, 1, file)) return r;
  if (SDIFresult r = SDIF_Read4(&header->streamID, 1, file)) return r;
  // Fields are read in file order: type, size, time (8 bytes), stream id, matrix count.
  return SDIF_Read4(&header->matrixCount, 1, file);
}

SDIFresult SDIF_ReadMatrixHeader(SDIF_MatrixHeader* header, FILE* file) {
  if (std::fread(header->matrixType, 1, 4, file) != 4) return ESDIF_READ_FAILED;
  if (SDIFresult r = SDIF_Read4(&header->matrixDataType, 1, file)) return r;
  if (SDIFresult r = SDIF_Read4(&header->rowCount, 1, file)) return r;
  return SDIF_Read4(&header->columnCount, 1, file);
}

SDIFresult SDIF_ReadMatrixData(void* buffer, FILE* file, const SDIF_MatrixHeader* header) {
  // Rejects negative counts and sizes above INT_MAX before the item count is computed.
  if (SDIF_GetMatrixDataSize(header) < 0) return ESDIF_BAD_MATRIX_HEADER;
  const int width = SDIF_GetMatrixDataTypeSize(header->matrixDataType);
  const std::size_t items =
      static_cast<std::size_t>(header->rowCount) * static_cast<std::size_t>(header->columnCount);
  SDIFresult r = ESDIF_SUCCESS;
  switch (width) {
  // One-byte items (text) have no byte order and are read as they are.
  case 1:
    r = std::fread(buffer, 1, items, file) == items ? ESDIF_SUCCESS : ESDIF_READ_FAILED;
    break;
  case 2:
  case 4:
  case 8:
    r = ReadItems(buffer, items, width, file);
    break;
  default:
    // Any other width, such as 0 or 3, is an unknown data type.
    return ESDIF_BAD_MATRIX_DATA_TYPE;
  }
  if (r != ESDIF_SUCCESS) return r;
  const std::size_t size = UnpaddedSize(header);
  // Example: a 3x5 float32 matrix is 60 bytes, so 4 pad bytes are read and dropped to reach the
  // next 8-byte boundary.
  if (size % 8 != 0) {
    char pad[8];
    const std::size_t n = 8 - size % 8;
    if (std::fread(pad, 1, n, file) != n) return ESDIF_READ_FAILED;
  }
  return ESDIF_SUCCESS;
}

SDIFresult SkipBytes(FILE* file, long count) {
  // Negative counts are refused, so this only moves forward.
  if (count < 0) return ESDIF_SKIP_FAILED;
  return std::fseek(file, count, SEEK_CUR) == 0 ? ESDIF_SUCCESS : ESDIF_SKIP_FAILED;
}

SDIFresult SDIF_Read2(void* dst, std::size_t count, FILE* file) { return ReadItems(dst, count, 2, file); }
SDIFresult SDIF_Read4(void* dst, std::size_t count, FILE* file) { return ReadItems(dst, count, 4, file); }
SDIFresult SDIF_Read8(void* dst, std::size_t count, FILE* file) { return ReadItems(dst, count, 8, file); }

SDIFresult SDIF_BeginWrite(FILE* file) {
  SDIF_GlobalHeader header;
  // A size of 8 says only the two version fields follow, which SDIF_BeginRead accepts with nothing
  // to skip.
  SDIF_Copy4Bytes(header.SDIF, "SDIF");
  header.size = 8;
  header.SDIFversion = 3;
  header.SDIFStandardTypesVersion = 1;
  return SDIF_WriteGlobalHeader(&header, file);
}

SDIFresult SDIF_WriteGlobalHeader(const SDIF_GlobalHeader* header, FILE* file) {
  if (std::fwrite(header->SDIF, 1, 4, file) != 4) return ESDIF_WRITE_FAILED;
  if (SDIFresult r = SDIF_Write4(&header->size, 1, file)) return r;
  if (SDIFresult r = SDIF_Write4(&header->SDIFversion, 1, file)) return r;
  return SDIF_Write4(&header->SDIFStandardTypesVersion, 1, file);
}

SDIFresult SDIF_WriteFrameHeader(const SDIF_FrameHeader* header, FILE* file) {
  if (std::fwrite(header->frameType, 1, 4, file) != 4) return ESDIF_WRITE_FAILED;
  if (SDIFresult r = SDIF_Write4(&header->size, 1, file)) return r;
  if (SDIFresult r = SDIF_Write8(&header->time, 1, file)) return r;
  if (SDIFresult r = SDIF_Write4(&header->streamID, 1, file)) return r;
  return SDIF_Write4(&header->matrixCount, 1, file);
}

SDIFresult SDIF_WriteMatrixHeader(const SDIF_MatrixHeader* header, FILE* file) {
  if (std::fwrite(header->matrixType, 1, 4, file) != 4) return ESDIF_WRITE_FAILED;
  if (SDIFresult r = SDIF_Write4(&header->matrixDataType, 1, file)) return r;
  if (SDIFresult r = SDIF_Write4(&header->rowCount, 1, file)) return r;
  return SDIF_Write4(&header->columnCount, 1, file);
}

SDIFresult SDIF_WriteMatrixData(FILE* file, const SDIF_MatrixHeader* header, const void* data) {
  const int width = SDIF_GetMatrixDataTypeSize(header->matrixDataType);
  // Checked before the item count is computed, as in SDIF_ReadMatrixData.
  if (SDIF_GetMatrixDataSize(header) < 0) return ESDIF_BAD_MATRIX_HEADER;
  const std::size_t items =
      static_cast<std::size_t>(header->rowCount) * static_cast<std::size_t>(header->columnCount);
  SDIFresult r = ESDIF_SUCCESS;
  switch (width) {
  case 1:
    r = std::fwrite(data, 1, items, file) == items ? ESDIF_SUCCESS : ESDIF_WRITE_FAILED;
    break;
  case 2:
  case 4:
  case 8:
    r = WriteItems(data, items, width, file);
    break;
  default:
    return ESDIF_BAD_MATRIX_DATA_TYPE;
  }
  if (r != ESDIF_SUCCESS) return r;
  const std::size_t size = UnpaddedSize(header);
  if (size % 8 != 0) {
    // Padding is always zero bytes, with the same count rule as reading.
    static const char zeros[8] = {0};
    const std::size_t n = 8 - size % 8;
    if (std::fwrite(zeros, 1, n, file) != n) return ESDIF_WRITE_FAILED;
  }
  return ESDIF_SUCCESS;
}

SDIFresult SDIF_Write2(const void* src, std::size_t count, FILE* file) {
  return WriteItems(src, count, 2, file);
}
SDIFresult SDIF_Write4(const void* src, std::size_t count, FILE* file) {
  return WriteItems(src, count, 4, file);
}
SDIFresult SDIF_Write8(const void* src, std::size_t count, FILE* file) {
  return WriteItems(src, count, 8, file);
}

int SDIF_GetMatrixDataSize(const SDIF_MatrixHeader* header) {
  // Negative counts give -1 before any multiplication.
  if (header->rowCount < 0 || header->columnCount < 0) return -1;
  const std::uint64_t bytes = static_cast<std::uint64_t>(SDIF_GetMatrixDataTypeSize(header->matrixDataType)) *
                              static_cast<std::uint64_t>(header->rowCount) *
                              static_cast<std::uint64_t>(header->columnCount);
  // Rounds up to a multiple of 8: 60 becomes 64, and 64 stays 64.
  const std::uint64_t padded = (bytes + 7) & ~static_cast<std::uint64_t>(7);
  // A size that does not fit an int is reported as -1, the same as negative counts.
  if (padded > static_cast<std::uint64_t>(INT_MAX)) return -1;
  return static_cast<int>(padded);
}

// Compares exactly four bytes; neither argument needs a terminator.
bool SDIF_Char4Eq(const char* a, const char* b) { return std::memcmp(a, b, 4) == 0; }

void SDIF_Copy4Bytes(char* dst, const char* src) { std::memcpy(dst, src, 4); }

long SDIF_BytesLeft(FILE* file) {
  // ftell fails on streams that cannot seek, such as pipes, which gives -1.
  const long position = std::ftell(file);
  if (position < 0) return -1;
  struct stat info;
  const int fd = fileno(file);
  // For regular files the size comes from fstat with no seeking; a position past the end counts as
  // 0 bytes left.
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
    return info.st_size > position ? static_cast<long>(info.st_size - position) : 0;
  // Streams without a descriptor (memory streams): measure by seeking.
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  // Seeks back, so the caller's position is the same after measuring.
  if (std::fseek(file, position, SEEK_SET) != 0) return -1;
  return end > position ? end - position : 0;
}
