// The flattened partial record: layout, round trips, and the failures of
// reading a damaged or hostile record (exact log lines, no unbounded
// allocation).

#include "model/Partial.h"
#include "model/ModelBuilders.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace zt_test;

// Closes the stream when the File is destroyed; a null pointer, left by a failed open, is skipped.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Returns the bytes Flatten writes for one record: the temporary file starts empty, so the
// position after the write is the record's length, and the file is then rewound and read back
// whole.
std::string FlattenToBytes(const ZT_Par& par, int id) {
  File file(std::tmpfile());
  EXPECT_TRUE(par.Flatten(id, file.get()));
  const long size = std::ftell(file.get());
  std::string bytes(static_cast<size_t>(size), '\0');
  std::rewind(file.get());
  EXPECT_EQ(std::fread(&bytes[0], 1, bytes.size(), file.get()), bytes.size());
  return bytes;
}

// A seekable stream holding bytes, positioned at the start.
File FileOf(const std::string& bytes) {
  File file(std::tmpfile());
  std::fwrite(bytes.data(), 1, bytes.size(), file.get());
  std::rewind(file.get());
  return file;
}

// An unseekable stream (a pipe) holding bytes, its writing end closed.
File PipeOf(const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0) return File();
  EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Closing the writing end lets the reader meet end of file after the last byte instead of
  // blocking on a short record.
  close(fds[1]);
  return File(fdopen(fds[0], "rb"));
}

// Writes four bytes in native byte order to damage a header field; offset + 4 must lie within
// bytes.
void PutInt(std::string& bytes, size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); }

int32_t GetInt(const std::string& bytes, size_t offset) {
  int32_t value;
  std::memcpy(&value, &bytes[offset], 4);
  return value;
}

// The single log line of the test, which must be of level.
std::string OnlyLogLine(wxLogLevel level) {
  // Any other count or level yields a diagnostic that cannot equal an expected message, so the
  // caller's check fails and shows every logged line.
  const auto& logs = TestHost().logs;
  if (logs.size() != 1) return "expected one log line, got:\n" + TestHost().AllLogs();
  if (logs[0].level != level) return "wrong level: " + logs[0].text;
  return logs[0].text;
}

// A record is a 32-byte header then count times width floats: 3 rows of width 4 give 32 + 48 = 80
// bytes, with the id at 4, end time at 12, count at 24, width at 28 and rows from 32.
TEST(FlattenTest, RecordLayout) {
  auto par = MakeRamp(3, 0.5f, 0.25f, 4);
  const std::string bytes = FlattenToBytes(*par, 17);
  ASSERT_EQ(bytes.size(), 32u + 4 * 3 * 4);
  EXPECT_EQ(GetInt(bytes, 0), 0x68716276);
  EXPECT_EQ(GetInt(bytes, 4), 17);
  float endTime;
  std::memcpy(&endTime, &bytes[12], 4);
  EXPECT_EQ(endTime, 1.0f);
  EXPECT_EQ(GetInt(bytes, 24), 3);
  EXPECT_EQ(GetInt(bytes, 28), 4);
  float firstRow[4];
  std::memcpy(firstRow, &bytes[32], sizeof firstRow);
  EXPECT_EQ(firstRow[0], 0.5f);
  EXPECT_EQ(firstRow[1], 100.0f);
}

class FlattenRoundTripTest : public ::testing::TestWithParam<int> {};

// Width 7 and a selection before reading show what the record replaces and what it keeps; records
// 3 and 4 lie back to back, and each UnFlatten returns the id it read.
TEST_P(FlattenRoundTripTest, RestoresRowsStatisticsAndWidthButNotTheSelection) {
  const int width = GetParam();
  auto par = MakeRamp(5, 0.25f, 0.125f, width);
  par->minFreq = 1.0f; // stored as given, not recomputed
  Select(*par, {{1, 3}});
  File file(std::tmpfile());
  ASSERT_TRUE(par->Flatten(3, file.get()));
  ASSERT_TRUE(par->Flatten(4, file.get()));
  std::rewind(file.get());

  ZT_Par back(7, 0);
  Select(back, {{0, 1}});
  EXPECT_EQ(back.UnFlatten(file.get()), 3);
  EXPECT_EQ(back.GetDataTypeCount(), width);
  EXPECT_EQ(RowsOf(back), RowsOf(*par));
  EXPECT_EQ(back.startTime, par->startTime);
  EXPECT_EQ(back.endTime, par->endTime);
  EXPECT_EQ(back.minFreq, 1.0f);
  EXPECT_EQ(back.maxFreq, par->maxFreq);
  EXPECT_EQ(back.capacity, 5); // exactly the stored count
  EXPECT_EQ(RangesOf(back.selection), (Ranges{{0, 1}}));
  EXPECT_EQ(back.UnFlatten(file.get()), 4); // records follow one another
  EXPECT_TRUE(TestHost().logs.empty()) << TestHost().AllLogs();
}

INSTANTIATE_TEST_SUITE_P(Widths, FlattenRoundTripTest, ::testing::Values(1, 3, 4, 5, 9));

// Room for 12 rows of width 1 is four times too small for 12 rows of width 4, yet every row must
// arrive and capacity still read 12 rows.
TEST(FlattenTest, ReadsIntoStorageReservedForAnotherWidth) {
  auto par = MakeRamp(12, 0.0f, 0.25f, 4);
  File file = FileOf(FlattenToBytes(*par, 0));
  ZT_Par back(1, 12); // room for 12 one-value rows, a quarter of the record
  EXPECT_EQ(back.UnFlatten(file.get()), 0);
  EXPECT_EQ(back.capacity, 12);
  EXPECT_EQ(RowsOf(back), RowsOf(*par));
}

// A partial without rows flattens to the header alone; reading it empties the ramp, nulls its data
// and takes the record's width 4, not the ramp's 3.
TEST(FlattenTest, EmptyPartialIsAHeaderOnly) {
  ZT_Par empty(4, 0);
  const std::string bytes = FlattenToBytes(empty, 0);
  EXPECT_EQ(bytes.size(), 32u);
  auto back = MakeRamp(3, 0.0f, 1.0f);
  File file = FileOf(bytes);
  EXPECT_EQ(back->UnFlatten(file.get()), 0);
  EXPECT_EQ(back->count, 0);
  EXPECT_EQ(back->data, nullptr);
  EXPECT_EQ(back->GetDataTypeCount(), 4);
}

// The header's end time 9 disagrees with the last row's 1.0; the read still succeeds and keeps 9,
// with one warning.
TEST(FlattenTest, EndTimeMismatchWarnsAndSucceeds) {
  auto par = MakeRamp(2, 0.0f, 1.0f);
  par->endTime = 9.0f;
  File file = FileOf(FlattenToBytes(*par, 2));
  ZT_Par back(3, 0);
  EXPECT_EQ(back.UnFlatten(file.get()), 2);
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(back.endTime, 9.0f);
  EXPECT_EQ(OnlyLogLine(wxLOG_Warning), "uflatten invalid data end_time 9.000000 data 1.000000");
}

struct DamageCase {
  const char* name;
  std::function<void(std::string&)> damage;
  const char* message; // the start of the one error logged
};

// Lets googletest print a case by name rather than the bytes of its std::function.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const char kCorrupt[] = "ZT_Par::UnFlatten - partial data is corrupt";
const char kHeaderShort[] = "fread error reading partial header ";

class UnFlattenDamageTest : public ::testing::TestWithParam<DamageCase> {};

// A good record of 4 rows of width 3, damaged.
TEST_P(UnFlattenDamageTest, FailsWithTheMessage) {
  auto par = MakeRamp(4, 0.0f, 0.25f);
  std::string bytes = FlattenToBytes(*par, 1);
  GetParam().damage(bytes);
  File file = FileOf(bytes);
  ZT_Par back(3, 0);
  EXPECT_EQ(back.UnFlatten(file.get()), -1);
  const std::string line = OnlyLogLine(wxLOG_Error);
  // rfind from position 0 matches only at the start, so this is a prefix check.
  EXPECT_EQ(line.rfind(GetParam().message, 0), 0u) << line;
}

// Only the empty and 20-byte streams stop before the 32-byte header; the rest must fail as
// corrupt. With 4 rows stored, a count of 5 asks one row too many, and 2^20 rows of width 4096
// make 2^32 values, past INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnFlattenDamageTest,
    ::testing::Values(
        DamageCase{"empty stream", [](std::string& b) { b.clear(); }, kHeaderShort},
        DamageCase{"truncated header", [](std::string& b) { b.resize(20); }, kHeaderShort},
        DamageCase{"wrong magic", [](std::string& b) { b[0] = 'x'; }, kCorrupt},
        DamageCase{"negative count", [](std::string& b) { PutInt(b, 24, -1); }, kCorrupt},
        DamageCase{"count beyond the data", [](std::string& b) { PutInt(b, 24, 5); }, kCorrupt},
        DamageCase{"absurd count", [](std::string& b) { PutInt(b, 24, INT_MAX); }, kCorrupt},
        DamageCase{"zero width", [](std::string& b) { PutInt(b, 28, 0); }, kCorrupt},
        DamageCase{"negative width", [](std::string& b) { PutInt(b, 28, -3); }, kCorrupt},
        DamageCase{"absurd width", [](std::string& b) { PutInt(b, 28, 1 << 30); }, kCorrupt},
        DamageCase{"count times width overflows int", [](std::string& b) { PutInt(b, 24, 1 << 20), PutInt(b, 28, 4096); },
                   kCorrupt},
        DamageCase{"negative id", [](std::string& b) { PutInt(b, 4, -5); }, kCorrupt},
        DamageCase{"truncated data", [](std::string& b) { b.resize(b.size() - 4); }, kCorrupt}));

TEST(UnFlattenStreamTest, UnseekableStreamReadsRecords) {
  auto par = MakeRamp(4, 0.0f, 0.25f, 5);
  File pipe = PipeOf(FlattenToBytes(*par, 6));
  ASSERT_TRUE(pipe);
  ZT_Par back(3, 0);
  EXPECT_EQ(back.UnFlatten(pipe.get()), 6);
  EXPECT_EQ(RowsOf(back), RowsOf(*par));
}

// Without a known length, a hostile count costs no more than the data that
// actually arrives before the short read ends it.
TEST(UnFlattenStreamTest, UnseekableStreamWithTooLittleDataFailsOnTheRead) {
  // A count of 5 is one row past the 4 sent; 2^28 rows of width 3 would be over 800 million
  // floats; both must fail on the data read.
  for (int32_t count : {5, 1 << 28}) {
    TestHost().Clear();
    auto par = MakeRamp(4, 0.0f, 0.25f);
    std::string bytes = FlattenToBytes(*par, 1);
    PutInt(bytes, 24, count);
    File pipe = PipeOf(bytes);
    ASSERT_TRUE(pipe);
    ZT_Par back(3, 0);
    EXPECT_EQ(back.UnFlatten(pipe.get()), -1);
    const std::string line = OnlyLogLine(wxLOG_Error);
    EXPECT_EQ(line.rfind("fread error reading partial data ", 0), 0u) << line;
  }
}

TEST(FlattenTest, WriteFailuresAreReported) {
  auto par = MakeRamp(4, 0.0f, 0.25f);
  File readOnly(std::fopen("/dev/null", "rb"));
  ASSERT_TRUE(readOnly);
  EXPECT_FALSE(par->Flatten(0, readOnly.get()));
  std::string line = OnlyLogLine(wxLOG_Error);
  EXPECT_EQ(line.rfind("fwrite error writing partial header ", 0), 0u) << line;

  // Room for the header only: the rows do not fit.
  TestHost().Clear();
  // 40 bytes hold the 32-byte header but only 8 of the 48 data bytes needed.
  char buffer[40];
  File small(fmemopen(buffer, sizeof buffer, "wb"));
  ASSERT_TRUE(small);
  // Unbuffered, the short write shows in Flatten's own fwrite, not later at close.
  setvbuf(small.get(), nullptr, _IONBF, 0);
  EXPECT_FALSE(par->Flatten(0, small.get()));
  line = OnlyLogLine(wxLOG_Error);
  EXPECT_EQ(line.rfind("fwrite error writing partial data ", 0), 0u) << line;
}

} // namespace
