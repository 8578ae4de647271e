/*
 * Tests of the low-level SDIF stream layer. They cover the global and frame header readers, matrix
 * size arithmetic, and big-endian writing with 8-byte padding read back through a temporary file.
 * They also check the error texts and the in-memory frame reader, which reuses matrix buffers from
 * one frame to the next. Byte images come from the BigEndianBytes and SdifFile fixtures and are
 * read through MemoryStream, so the stream position after each call can be checked with ftell.
 */
#include "formats/sdif/SdifStream.h"
#include "formats/sdif/SdifMemFrame.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct HeaderCase {
  const char* name;
  std::string bytes;
  SDIFresult expected;
  // Position expected after a successful header read.
  long positionAfter; // -1 when not checked
};

// Builds a global header (tag, header size, file version, types version) followed by extra filler
// bytes. The size counts the bytes after the size field, so 8 means no extension.
std::string Header(const char* magic, std::int32_t size, std::int32_t version, std::int32_t types,
                   int extra = 0) {
  BigEndianBytes b;
  b.Tag(magic).I32(size).I32(version).I32(types);
  b.bytes.append(static_cast<std::size_t>(extra), 'x');
  return b.bytes;
}

class SdifHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SdifHeaderTest, BeginReadChecksTheGlobalHeader) {
  const HeaderCase& c = GetParam();
  MemoryStream in(c.bytes);
  EXPECT_EQ(SDIF_BeginRead(in.get()), c.expected);
  if (c.positionAfter >= 0) {
    EXPECT_EQ(std::ftell(in.get()), c.positionAfter);
  }
}

// The header size must be at least 8 and a multiple of 8, and bytes beyond the first 8 are
// skipped. Size 16 therefore leaves the stream at 24, just before the following tag. Versions that
// are too old are reported as obsolete, and a stream shorter than the header as a read failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdifHeaderTest,
    ::testing::Values(
        HeaderCase{"plain", Header("SDIF", 8, 3, 1), ESDIF_SUCCESS, 16},
        HeaderCase{"extension_skipped", Header("SDIF", 16, 3, 1, 8) + "FRAM", ESDIF_SUCCESS, 24},
        HeaderCase{"size_not_multiple_of_8", Header("SDIF", 12, 3, 1, 4), ESDIF_BAD_SDIF_HEADER, -1},
        HeaderCase{"size_below_8", Header("SDIF", 0, 3, 1), ESDIF_BAD_SDIF_HEADER, -1},
        HeaderCase{"old_version", Header("SDIF", 8, 2, 1), ESDIF_OBSOLETE_FILE_VERSION, -1},
        HeaderCase{"old_types", Header("SDIF", 8, 3, 0), ESDIF_OBSOLETE_TYPES_VERSION, -1},
        HeaderCase{"wrong_magic", Header("SDIX", 8, 3, 1), ESDIF_BAD_SDIF_HEADER, -1},
        HeaderCase{"empty", "", ESDIF_READ_FAILED, -1},
        HeaderCase{"truncated", "SDIF\0\0", ESDIF_READ_FAILED, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SdifStream, FrameHeaderAtEndIsEndOfDataAndTruncatedIsReadError) {
  SdifFile file;
  file.Track("1TRC", 1.5, 4, {1, 440, 0.5, 0});
  // Drops the 16-byte global header so the stream starts at the frame header.
  const std::string whole = file.Bytes().substr(16);
  {
    MemoryStream in(whole);
    SDIF_FrameHeader h;
    ASSERT_EQ(SDIF_ReadFrameHeader(&h, in.get()), ESDIF_SUCCESS);
    EXPECT_TRUE(SDIF_Char4Eq(h.frameType, "1TRC"));
    EXPECT_EQ(h.time, 1.5);
    EXPECT_EQ(h.matrixCount, 1);
    // The size counts everything after the tag and size fields: 16 more header bytes, a 16-byte
    // matrix header and four 4-byte floats.
    EXPECT_EQ(h.size, 16 + 16 + 16);
  }
  {
    MemoryStream in("");
    SDIF_FrameHeader h;
    EXPECT_EQ(SDIF_ReadFrameHeader(&h, in.get()), ESDIF_END_OF_DATA);
  }
  // Any cut inside the 24-byte header, even mid-tag, is a read failure. Only a stream with nothing
  // left is end of data.
  for (std::size_t cut : {2u, 4u, 10u, 23u}) {
    MemoryStream in(whole.substr(0, cut));
    SDIF_FrameHeader h;
    EXPECT_EQ(SDIF_ReadFrameHeader(&h, in.get()), ESDIF_READ_FAILED) << cut;
  }
}

TEST(SdifStream, MatrixDataSizeIsPaddedAndRejectsImpossibleCounts) {
  struct Case {
    std::int32_t type, rows, columns;
    int size;
  } cases[] = {{4, 3, 3, 40},
               {0x0301, 10, 1, 16},
               {8, 2, 3, 48},
               {4, 0, 4, 0},
               {4, -1, 4, -1},
               {8, 0x7fffffff, 0x7fffffff, -1},
               {4, 1 << 20, 1 << 10, -1}};
  // The size is rows × columns × item width (4 and 8 bytes; 1 for 0x0301), rounded up to 8: 3 × 3
  // × 4 = 36 gives 40, and 10 text bytes give 16. Negative counts, overflowing products and 2^20 ×
  // 2^10 × 4 = 2^32 bytes all give −1.
  for (const Case& c : cases) {
    SDIF_MatrixHeader h{{'1', 'T', 'R', 'C'}, c.type, c.rows, c.columns};
    EXPECT_EQ(SDIF_GetMatrixDataSize(&h), c.size) << c.rows << "x" << c.columns;
  }
}

TEST(SdifStream, WritesBigEndianWithPaddingAndReadsBack) {
  FILE* f = std::tmpfile();
  SDIF_FrameHeader frame{{'1', 'T', 'R', 'C'}, 0, 1.5, 7, 1};
  ASSERT_EQ(SDIF_WriteFrameHeader(&frame, f), ESDIF_SUCCESS);
  const float values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  SDIF_MatrixHeader m{{'1', 'T', 'R', 'C'}, 4, 3, 3};
  ASSERT_EQ(SDIF_WriteMatrixData(f, &m, values), ESDIF_SUCCESS);
  SDIF_MatrixHeader text{{'1', 'N', 'V', 'T'}, 0x0301, 10, 1};
  ASSERT_EQ(SDIF_WriteMatrixData(f, &text, "abcdefghij"), ESDIF_SUCCESS);
  // Matrix data is written without a matrix header: 24 frame header bytes, 36 float bytes padded
  // to 40, then 10 text bytes padded to 16.
  EXPECT_EQ(std::ftell(f), 24 + 40 + 16);

  std::rewind(f);
  unsigned char bytes[80];
  ASSERT_EQ(std::fread(bytes, 1, 80, f), 80u);
  const unsigned char time15[8] = {0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes + 8, time15, 8), 0);
  const unsigned char one[4] = {0x3F, 0x80, 0, 0};
  EXPECT_EQ(std::memcmp(bytes + 24, one, 4), 0);
  EXPECT_EQ(std::memcmp(bytes + 60, "\0\0\0\0", 4), 0); // padding after 36 bytes
  EXPECT_EQ(std::memcmp(bytes + 64, "abcdefghij\0\0\0\0\0\0", 16), 0);

  // Reading starts at the first data block, and each read consumes its padding, so the text read
  // follows without a seek.
  std::fseek(f, 24, SEEK_SET);
  float back[9];
  ASSERT_EQ(SDIF_ReadMatrixData(back, f, &m), ESDIF_SUCCESS);
  EXPECT_EQ(std::memcmp(back, values, sizeof(values)), 0);
  char textBack[10];
  ASSERT_EQ(SDIF_ReadMatrixData(textBack, f, &text), ESDIF_SUCCESS);
  EXPECT_EQ(std::string(textBack, 10), "abcdefghij");
  EXPECT_EQ(std::ftell(f), 80); // padding consumed
  std::fclose(f);
}

TEST(SdifStream, UnknownItemWidthIsRejectedBothWays) {
  SDIF_MatrixHeader m{{'X', 'X', 'X', 'X'}, 0x0003, 2, 2};
  char buffer[64] = {0};
  FILE* f = std::tmpfile();
  // The writer refuses the type. Raw bytes are then written so the reader has data and still
  // refuses.
  EXPECT_EQ(SDIF_WriteMatrixData(f, &m, buffer), ESDIF_BAD_MATRIX_DATA_TYPE);
  std::fwrite(buffer, 1, sizeof(buffer), f);
  std::rewind(f);
  EXPECT_EQ(SDIF_ReadMatrixData(buffer, f, &m), ESDIF_BAD_MATRIX_DATA_TYPE);
  std::fclose(f);
}

TEST(SdifStream, ErrorTexts) {
  EXPECT_STREQ(SDIF_GetErrorString(ESDIF_SUCCESS), "Everything's cool");
  EXPECT_STREQ(SDIF_GetErrorString(ESDIF_END_OF_DATA), "End of data");
  EXPECT_STREQ(SDIF_GetErrorString(ESDIF_READ_FAILED), "I/O error: couldn't read");
  EXPECT_STREQ(SDIF_GetErrorString(ESDIF_BAD_MATRIX_DATA_TYPE), "Unknown matrix data type.");
}

// Frames for the in-memory reader: headers read, then matrices.
std::string Matrices(const std::vector<SdifMatrix>& matrices, SDIF_FrameHeader& header) {
  SdifFile file;
  file.Frame("1TRC", 0.0, 0, matrices);
  MemoryStream in(file.Bytes().substr(16));
  SDIF_ReadFrameHeader(&header, in.get());
  // Returns only the matrices, skipping the 16-byte global header and the 24-byte frame header.
  // The header already read is passed to the in-memory reader separately.
  return file.Bytes().substr(16 + 24);
}

TEST(SdifMemFrame, ReusesBuffersAndGrowsToExactSize) {
  SDIF_FrameHeader h2, h1, h3;
  const std::string two =
      Matrices({FloatMatrix("1TRC", 4, {1, 2, 3, 4, 5, 6, 7, 8}), FloatMatrix("XTRA", 2, {9, 10})}, h2);
  const std::string one = Matrices({FloatMatrix("1TRC", 4, {11, 12, 13, 14})}, h1);
  const std::string big = Matrices({FloatMatrix("1TRC", 4, std::vector<double>(12, 1.0))}, h3);

  StSDIFMemFrame mem;
  {
    MemoryStream in(two);
    ASSERT_EQ(SDIFmem_ReadFrameIntoExistingMemFrame(&h2, in.get(), &mem.frame, &mem.info), ESDIF_SUCCESS);
  }
  void* firstBuffer = mem.frame->matrices->data;
  SDIFmemMatrix second = mem.frame->matrices->next;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<float*>(second->data)[1], 10.0f);
  {
    MemoryStream in(one);
    ASSERT_EQ(SDIFmem_ReadFrameIntoExistingMemFrame(&h1, in.get(), &mem.frame, &mem.info), ESDIF_SUCCESS);
  }
  EXPECT_EQ(mem.frame->matrices->data, firstBuffer); // 16 bytes fit the 32-byte buffer
  EXPECT_EQ(static_cast<float*>(mem.frame->matrices->data)[0], 11.0f);
  EXPECT_EQ(mem.frame->matrices->next, second); // the unused slot stays as it was
  EXPECT_EQ(static_cast<float*>(second->data)[1], 10.0f);
  {
    MemoryStream in(big);
    ASSERT_EQ(SDIFmem_ReadFrameIntoExistingMemFrame(&h3, in.get(), &mem.frame, &mem.info), ESDIF_SUCCESS);
  }
  // 12 floats need 48 bytes, more than the 32 held. The buffer grows to exactly 48, and info
  // tracks the new buffer.
  EXPECT_EQ(mem.info->capacity, 48);
  EXPECT_EQ(mem.info->data, mem.frame->matrices->data);
}

TEST(SdifMemFrame, AbsurdMatrixSizeFailsWithoutAllocating) {
  // 2^27 rows of 4 floats claimed in a stream of a few bytes: the reader
  // must refuse before it allocates 2 GB.
  BigEndianBytes b;
  b.Tag("1TRC").I32(4).I32(1 << 27).I32(3).F32(1).F32(2);
  SDIF_FrameHeader h{{'1', 'T', 'R', 'C'}, 0, 0.0, 0, 1};
  MemoryStream in(b.bytes);
  StSDIFMemFrame mem;
  // The claimed size is refused as a read failure against a stream holding two floats. A negative
  // row count is reported as a bad matrix header instead.
  EXPECT_EQ(SDIFmem_ReadFrameIntoExistingMemFrame(&h, in.get(), &mem.frame, &mem.info), ESDIF_READ_FAILED);
  BigEndianBytes negative;
  negative.Tag("1TRC").I32(4).I32(-5).I32(3);
  MemoryStream in2(negative.bytes);
  EXPECT_EQ(SDIFmem_ReadFrameIntoExistingMemFrame(&h, in2.get(), &mem.frame, &mem.info),
            ESDIF_BAD_MATRIX_HEADER);
}

} // namespace
