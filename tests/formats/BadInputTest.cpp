// Hostile and broken files through the whole import: every one is read in
// part or refused with an alert, never a crash or a read outside a buffer
// (the sanitizer build runs these too).

#include "formats/ImportData.h"
#include "formats/SdifPartials.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string ValidSdif() {
  SdifFile file;
  file.Frame("1NVT", -1, -3, {TextMatrix("1NVT", "SamplingRate\t44100\n")});
  file.Frame("1TYP", -1, -1, {TextMatrix("1TYP", "{ 1MTD 1TRC { time_offset, bandwidth } }")});
  for (int f = 0; f < 6; ++f)
    file.Track("1TRC", 0.01 * f, 6, {1, 440, 0.5, 0, 0.001, 0.1, 2, 880, 0.25, 0, 0, 0.2});
  return file.Bytes();
}

std::string ValidAts() {
  std::string bytes;
  auto d = [&](double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); };
  for (double v : {123.0, 44100.0, 441.0, 1765.0, 2.0, 3.0, 1.0, 900.0, 0.03, 4.0}) d(v);
  for (int j = 0; j < 3; ++j) {
    d(0.01 * j);
    for (int p = 0; p < 2; ++p) {
      d(0.5);
      d(440.0 * (p + 1));
      d(0.1);
    }
    for (int b = 0; b < 25; ++b) d(0.0);
  }
  return bytes;
}

std::string ValidMQ() {
  BigEndianBytes b;
  for (const char* s : {"p", "i", "d", "a", "m", "v", "t", "MQ", "c", "d"}) b.Raw(std::string(s) + '\0');
  b.F32(1).F32(44100).F32(1).F32(1).F32(0).F32(0.01f).I32(1024).I32(0).I32(1).I32(3);
  for (int f = 0; f < 3; ++f) b.U16(2).F32(1000).F32(440).F32(0).U16(1).F32(500).F32(880).F32(0).U16(2);
  return b.bytes;
}

bool ImportBytes(const std::string& bytes) {
  static const std::string dir = MakeTestDir("badinput");
  const std::string path = WriteTestFile(dir, "input", bytes);
  ZTImportedData data;
  const bool ok = ImportAnalysisData(wxString::FromUTF8(path), data);
  // A success carries a prepared set; a failure says why, unless a reader's
  // own alert already did.
  if (ok)
    EXPECT_NE(data.set, nullptr);
  else
    EXPECT_FALSE(TestHost().errors.empty());
  return ok;
}

TEST(BadInput, EveryTruncationIsReadInPartOrRefused) {
  const std::string files[] = {ValidSdif(), ValidAts(), ValidMQ(),
                               "par-text-partials-format\npoint-type time frequency "
                               "amplitude\npartials-count 1\npartials-data\n0 2 0 1\n0 100 0.5 1 200 0.5\n"};
  for (const std::string& whole : files) {
    ASSERT_TRUE(ImportBytes(whole));
    for (std::size_t cut = 0; cut < whole.size(); cut += 11) {
      TestHost().Clear();
      ImportBytes(whole.substr(0, cut));
    }
  }
}

TEST(BadInput, CorruptedBytesAreReadInPartOrRefused) {
  // Each byte of the valid files set to values that make counts and sizes
  // absurd: 0xFF (negative or huge) and 0x7F (huge positive).
  const std::string files[] = {ValidSdif(), ValidAts(), ValidMQ()};
  for (const std::string& whole : files)
    for (std::size_t at = 0; at < whole.size(); at += 7)
      for (char value : {'\xFF', '\x7F'}) {
        std::string bytes = whole;
        bytes[at] = value;
        TestHost().Clear();
        ImportBytes(bytes);
      }
}

TEST(BadInput, GarbageMatricesAndNonNumbers) {
  SdifFile nan;
  nan.Track("1TRC", NAN, 4, {1, 440, 0.5, 0});
  nan.Track("1TRC", 1e30, 4, {NAN, 440, 0.5, 0, 1e20, INFINITY, 0.5, 0});
  nan.Track("1TRC", 0.5, 4, {2, 440, 0.5, 0});
  EXPECT_TRUE(ImportBytes(nan.Bytes()));

  SdifFile wide;
  wide.Track("1TRC", 0.0, 40000, std::vector<double>(40000, 1.0));
  EXPECT_TRUE(ImportBytes(wide.Bytes()));

  // No rows but a column count of a billion: nothing to read, nothing to
  // allocate for it, in either item width.
  for (std::int32_t type : {4, 8}) {
    SdifFile emptyWide;
    emptyWide.Track("1TRC", 0.0, 4, {1, 440, 0.5, 0});
    BigEndianBytes claim;
    claim.Tag("1TRC").I32(32).F64(0.1).I32(0).I32(1).Tag("1TRC").I32(type).I32(0).I32(1 << 30);
    EXPECT_TRUE(ImportBytes(emptyWide.Bytes() + claim.bytes));
  }

  SdifFile manyMatrices;
  BigEndianBytes frame;
  frame.Tag("1TRC").I32(16).F64(0).I32(0).I32(0x7fffffff);
  EXPECT_FALSE(ImportBytes(manyMatrices.Bytes() + frame.bytes));

  EXPECT_FALSE(
      ImportBytes("par-text-frame-format\npoint-type index frequency amplitude\nframe-data\n0 1 x y z\n"));
  EXPECT_TRUE(TestHost().LoggedError("ReadTextFrameFormat: point index/freq/amp fscanf error"));
  EXPECT_FALSE(ImportBytes(""));
  EXPECT_FALSE(ImportBytes(std::string(4096, '\xFF')));
}

} // namespace
