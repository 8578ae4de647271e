/*
 * Tests the four text-format readers, and the writers for partials, frames and coll text. Strings
 * go in through a MemoryStream, and written text is caught in a temporary file. The frame writer
 * resamples at the export_frame_resampling_interval preference, which StPref sets for each test.
 * Malformed input must log an exact message to the recording host's error log. Input in another
 * format must be refused without any message, and a set cancel flag must stop every reader.
 */
#include "formats/TextFormats.h"
#include "host/Progress.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using StreamReader = bool (*)(FILE*, ZT_ParSet&);

// The readers take a FILE*, so the text is served from memory through a MemoryStream and no file
// on disk is needed.
bool ReadText(StreamReader reader, const std::string& text, ZT_ParSet& set) {
  MemoryStream in(text);
  return reader(in.get(), set);
}

// Writes into std::tmpfile, rewinds, and reads the file back whole in 4096-byte pieces so the
// output can be compared as one string. The writer must report success.
std::string WriteText(bool (*writer)(FILE*, ZT_ParSet&), ZT_ParSet& set) {
  FILE* f = std::tmpfile();
  EXPECT_TRUE(writer(f, set));
  std::rewind(f);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// getline drops each '\n', and a final newline adds no empty line, so lines.size() counts the
// written lines. A '\r' stays in its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "%f" keeps six decimals; values above 1 keep float precision.
void ExpectPrinted(float expected, float actual) {
  // The tolerance is half of the last printed decimal, 5e-7, plus a relative term for larger
  // values. At 100.123456 the float spacing is about 7.6e-6, under the 1e-5 that the relative term
  // allows.
  EXPECT_NEAR(expected, actual, 5e-7 + 1e-7 * std::fabs(expected));
}

TEST(TextPartials, RoundTripKeepsPartialsInOrderWithoutEmptyOnes) {
  ZT_ParSet set;
  set.AppendElem(MakePartial(4, {{0.0f, 100.123456f, 0.5f, 1.0f}, {0.25f, 101.5f, 0.0123456f, 2.0f}}));
  // An empty partial sits between two real ones. It is counted in partials-count but writes no
  // lines, and the reader does not bring it back.
  set.AppendElem(new ZT_Par(4, 0));
  set.AppendElem(MakePartial(4, {{0.1f, 2000.75f, 0.25f, 0.0f}}));
  Prepare(set);
  const std::string text = WriteText(WriteTextPartialsStream, set);
  const auto lines = Lines(text);
  // Four header lines, then two lines for each non-empty partial.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "partials-count 3");
  // Partial index, point count, first time and last time.
  EXPECT_EQ(lines[4], "0 2 0.000000 0.250000");
  EXPECT_EQ(lines[6], "2 1 0.100000 0.100000"); // the index of the empty partial is not reused

  ZT_ParSet back;
  // The 4-wide partials come back 3 wide, as time, frequency and amplitude.
  ASSERT_TRUE(ReadText(ReadTextPartialsStream, text, back));
  ASSERT_EQ(back.count, 2);
  const ZT_Par* sources[] = {set.Partial(0), set.Partial(2)};
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(back.Partial(p)->dataTypeCount, 3);
    ASSERT_EQ(back.Partial(p)->count, sources[p]->count);
    for (int i = 0; i < sources[p]->count; ++i)
      for (int c = 0; c < 3; ++c) ExpectPrinted(sources[p]->Elem(i)[c], back.Partial(p)->Elem(i)[c]);
  }
}

TEST(TextPartials, ExtraColumnsAreReadAndDropped) {
  // The point spec names five fields. The reader keeps the first three of each point and passes
  // over phase and color. Index 7 still yields a single partial.
  const std::string text =
      "par-text-partials-format\npoint-type time frequency amplitude phase color\npartials-data\n"
      "7 2 0 1\n0 100 0.5 1.5 red\n1 200 0.25 2.5 blue\n";
  ZT_ParSet set;
  ASSERT_TRUE(ReadText(ReadTextPartialsStream, text, set));
  ASSERT_EQ(set.count, 1);
  EXPECT_EQ(set.Partial(0)->dataTypeCount, 3);
  EXPECT_EQ(set.Partial(0)->count, 2);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(1)[1], 200.0f);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(1)[2], 0.25f);
}

TEST(TextFrames, IndicesContinuePartialsInOrderOfFirstSight) {
  // Text after the format tag is accepted. A frame line is a time and a point count, then index,
  // frequency and amplitude for each point. Index 3 is seen first, so it becomes partial 0 with
  // points at 0.0 and 0.2 s. Index 7 becomes partial 1, with 700 and then 710 Hz.
  const std::string text =
      "par-text-frame-format trailing\npoint-type index frequency amplitude\nframe-count 3\nframe-data\n"
      "0.0 2 3 100 0.5 7 700 0.1\n0.1 1 7 710 0.2\n0.2 1 3 110 0.5\n";
  ZT_ParSet set;
  ASSERT_TRUE(ReadText(ReadTextFrameStream, text, set));
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(set.Partial(0)->count, 2);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(1)[0], 0.2f);
  EXPECT_FLOAT_EQ(set.Partial(1)->Elem(1)[1], 710.0f);
}

TEST(TextFrames, OutOfOrderFrameStopsButKeepsEarlierFrames) {
  // This head has no frame-count line, and the reader manages without one.
  const std::string text = "par-text-frame-format\npoint-type index frequency amplitude\nframe-data\n"
                           "0.5 1 1 100 0.5\n0.4 1 2 200 0.5\n";
  ZT_ParSet set;
  // 0.4 after 0.5 stops the read, but the reader still returns true and keeps the first frame's
  // one partial.
  EXPECT_TRUE(ReadText(ReadTextFrameStream, text, set));
  EXPECT_EQ(set.count, 1);
  EXPECT_TRUE(TestHost().LoggedError("frame time is less than previous time, out of order frames!"));
}

TEST(TextFrames, WriteResamplesAtTheIntervalAndReadsBack) {
  StPref interval("export_frame_resampling_interval", 0.1);
  ZT_ParSet set;
  // At a 0.1 s interval, frames run from 0.0 to 1.0 s, eleven in all. At 0.3 s the first partial
  // is interpolated to 200 + 0.3 × 100 = 230 Hz. The second partial lasts from 0.25 to 0.45 s, so
  // it appears only at 0.3 and 0.4 s and reads back with two points.
  set.AppendElem(MakePartial(3, {{0.0f, 200, 0.5f}, {1.0f, 300, 0.5f}}));
  set.AppendElem(MakePartial(3, {{0.25f, 100, 0.25f}, {0.45f, 100, 0.25f}}));
  Prepare(set);
  const std::string text = WriteText(WriteTextFrameStream, set);
  const auto lines = Lines(text);
  EXPECT_EQ(lines[3], "frame-count 11");
  EXPECT_EQ(lines[5], "0.000000 1 0 200.000000 0.500000");
  EXPECT_EQ(lines[8], "0.300000 2 1 100.000000 0.250000 0 230.000000 0.500000"); // sorted by frequency
  ZT_ParSet back;
  ASSERT_TRUE(ReadText(ReadTextFrameStream, text, back));
  ASSERT_EQ(back.count, 2);
  EXPECT_EQ(back.Partial(0)->count, 11);
  EXPECT_EQ(back.Partial(1)->count, 2);
}

TEST(TextFrames, NegativeOrZeroIntervalIsMadeUsable) {
  ZT_ParSet set;
  set.AppendElem(MakePartial(3, {{0.0f, 200, 0.5f}, {0.2f, 300, 0.5f}}));
  Prepare(set);
  {
    StPref interval("export_frame_resampling_interval", -0.05);
    EXPECT_EQ(Lines(WriteText(WriteTextFrameStream, set))[6].substr(0, 8), "0.050000");
  }
  StPref interval("export_frame_resampling_interval", 0.0);
  EXPECT_EQ(Lines(WriteText(WriteTextFrameStream, set))[6].substr(0, 8), "0.010000");
}

TEST(OMText, GroupsOfFourGoToPartialsByIndex) {
  // After the omTr tag, each line is a time followed by groups of four numbers, the fourth being
  // the partial index. The blank line and the "\r\n" are passed over, and index 1 on the 1.0 s
  // line continues partial 0.
  const std::string text = "omTr\n0.5 100 0.5 0 1 200 0.25 0 2\r\n\n1.0 110 0.5 0 1";
  ZT_ParSet set;
  ASSERT_TRUE(ReadText(ReadOMTextStream, text, set));
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(set.Partial(0)->count, 2);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(1)[0], 1.0f);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(1)[1], 110.0f);
  EXPECT_FLOAT_EQ(set.Partial(1)->Elem(0)[2], 0.25f);
}

TEST(Coll, PairsGoToPartialsByPosition) {
  ZT_ParSet set;
  // The number before the comma gives the line's time, here 0. Each frequency–amplitude pair after
  // it goes to the partial at its position in the line.
  ASSERT_TRUE(ReadText(ReadCollTextStream, "0, 100 0.5 200 0.25 ;\n", set));
  ASSERT_EQ(set.count, 2);
  EXPECT_FLOAT_EQ(set.Partial(0)->Elem(0)[1], 100.0f);
  EXPECT_FLOAT_EQ(set.Partial(1)->Elem(0)[1], 200.0f);
  EXPECT_FLOAT_EQ(set.Partial(1)->Elem(0)[0], 0.0f);
}

TEST(Coll, LineTimesStepForwardOnlyAfterANonZeroTime) {
  struct Case {
    const char* text;
    std::vector<float> times;
  } cases[] = {{" 1, 100 0.5 ;\n1, 100 0.5 ;\n1, 100 0.5 ;\n", {0.02f, 0.04f, 0.06f}},
               {"0, 100 0.5 ;\n0, 100 0.5 ;\n0, 100 0.5 ;\n", {0, 0, 0}},
               {" 3, x 100 y 0.5 ;;\n2, 100 0.5 ;", {0.06f, 0.08f}}};
  // Lines starting "1," land at 0.02, 0.04 and 0.06 s, while lines starting "0," all stay at 0. In
  // the third case the first line's 3 gives 0.06 s, and the next line steps on to 0.08 s even
  // though it starts with 2. The stray x and y and the doubled ';' are passed over.
  for (const Case& c : cases) {
    ZT_ParSet set;
    ASSERT_TRUE(ReadText(ReadCollTextStream, c.text, set)) << c.text;
    ASSERT_EQ(set.count, 1) << c.text;
    std::vector<float> times;
    for (int i = 0; i < set.Partial(0)->count; ++i) times.push_back(set.Partial(0)->Elem(i)[0]);
    ASSERT_EQ(times.size(), c.times.size()) << c.text;
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-6) << c.text;
  }
}

TEST(Coll, WriterKeepsTheEightyLowestPairsPerLine) {
  ZT_ParSet set;
  // At 0.0 s the frequencies run from 1000 down to 901 Hz, and at 0.1 s from 2000 down to 1901 Hz.
  // The 80 lowest on each line are therefore 901–980 Hz and 1901–1980 Hz.
  for (int p = 0; p < 100; ++p)
    set.AppendElem(MakePartial(3, {{0.0f, 1000.0f - p, 0.5f}, {0.1f, 2000.0f - p, 0.5f}}));
  Prepare(set);
  const std::string text = WriteText(WriteCollTextStream, set);
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 2u);
  // Frequencies print with two decimals and amplitudes with six, and each line ends in " ;".
  EXPECT_EQ(lines[0].substr(0, 24), "0, 901.00 0.500000 902.0");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 2), " ;");
  ZT_ParSet back;
  ASSERT_TRUE(ReadText(ReadCollTextStream, text, back));
  // Only the 80 kept pairs come back. The second line reads back at 0.02 s, not the 0.1 s it was
  // written from.
  EXPECT_EQ(back.count, 80);
  EXPECT_FLOAT_EQ(back.Partial(79)->Elem(1)[1], 1980.0f);
  EXPECT_NEAR(back.Partial(0)->Elem(1)[0], 0.02f, 1e-6);

  ZT_ParSet empty;
  // An empty set writes nothing at all.
  EXPECT_EQ(WriteText(WriteCollTextStream, empty), "");
}

// Every reader refuses another format quietly, so the import can go on.
TEST(TextReaders, OtherFormatsAreRefusedWithoutMessages) {
  const StreamReader readers[] = {ReadTextPartialsStream, ReadTextFrameStream, ReadOMTextStream,
                                  ReadCollTextStream};
  // The inputs include other formats' headers and strings that begin like the text tags without
  // matching them ("par-text-frame", "omT").
  const std::string inputs[] = {"SDIF\0\0\0\x08", "hello world\n", std::string("\0\0\0\0\0\xc0\x5e\x40", 8),
                                "par-text-frame\n", "omT"};
  for (StreamReader reader : readers)
    for (const std::string& input : inputs) {
      ZT_ParSet set;
      EXPECT_FALSE(ReadText(reader, input, set));
      EXPECT_EQ(set.count, 0);
    }
  // No reader may log anything for input that is not its own format, since the import goes on to
  // try other readers.
  EXPECT_TRUE(TestHost().logs.empty()) << TestHost().AllLogs();
}

// name becomes the test's name, result is what the reader must return, and message must appear in
// the error log.
struct BadTextCase {
  const char* name;
  StreamReader reader;
  std::string text;
  bool result;
  const char* message;
};

class BadTextTest : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(BadTextTest, RefusedOrPartlyReadWithItsMessage) {
  const BadTextCase& c = GetParam();
  ZT_ParSet set;
  EXPECT_EQ(ReadText(c.reader, c.text, set), c.result);
  EXPECT_TRUE(TestHost().LoggedError(c.message)) << TestHost().AllLogs();
}

// Minimal heads with no count line; each case appends its own data lines.
const std::string kPartialsHead =
    "par-text-partials-format\npoint-type time frequency amplitude\npartials-data\n";
const std::string kFramesHead = "par-text-frame-format\npoint-type index frequency amplitude\nframe-data\n";

// The 2000000000-point partial has only one point; the read fails on the point scan once the text
// runs out, not on the count itself. The short frame row announces 3 points but holds one and a
// half, so it also fails on the point scan.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTextTest,
    ::testing::Values(
        BadTextCase{"partials_no_data", ReadTextPartialsStream,
                    "par-text-partials-format\npoint-type time frequency amplitude\n", false, "fgets error"},
        BadTextCase{"partials_spec_lacks_time", ReadTextPartialsStream,
                    "par-text-partials-format\npoint-type frequency amplitude\npartials-data\n", false,
                    "ReadTextPartialsFormat: point spec must have at least index, freqency and amplitude"},
        BadTextCase{"partials_count_missing", ReadTextPartialsStream,
                    "par-text-partials-format\npartials-count\npartials-data\n", false,
                    "ReadTextPartialsFormat: partials count parse error"},
        BadTextCase{"partials_line_not_numbers", ReadTextPartialsStream, kPartialsHead + "0 two 0 1\n", false,
                    "ReadTextPartialsFormat: partial index/count fscanf error"},
        BadTextCase{"partials_point_not_number", ReadTextPartialsStream,
                    kPartialsHead + "0 2 0 1\n0 100 0.5 1 abc 0.5\n", false,
                    "ReadTextPartialsFormat: point time/freq/amp fscanf error"},
        BadTextCase{"partials_absurd_count", ReadTextPartialsStream,
                    kPartialsHead + "0 2000000000 0 1\n0 100 0.5\n", false,
                    "ReadTextPartialsFormat: point time/freq/amp fscanf error"},
        BadTextCase{"frames_spec_lacks_index", ReadTextFrameStream,
                    "par-text-frame-format\npoint-type time frequency amplitude\nframe-data\n", false,
                    "ReadTextFrameFormat: point spec must have at least index, freqency and amplitude"},
        BadTextCase{"frames_count_missing", ReadTextFrameStream, "par-text-frame-format\nframe-count\n",
                    false, "ReadTextFrameFormat: frame count parse error"},
        BadTextCase{"frames_no_data", ReadTextFrameStream, "par-text-frame-format\n", false,
                    "ReadTextFrameFormat: fgets error"},
        BadTextCase{"frames_line_not_numbers", ReadTextFrameStream, kFramesHead + "zero 1\n", false,
                    "ReadTextFrameFormat: frame time/count fscanf error"},
        BadTextCase{"frames_row_short", ReadTextFrameStream, kFramesHead + "0 3 1 100 0.5 2 200\n", false,
                    "ReadTextFrameFormat: point index/freq/amp fscanf error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextReaders, CancelStopsReading) {
  StProgressDialog progress("Open", "Opening file...");
  // With a progress dialog open and the host's cancel flag set, every reader returns false, even
  // on input it would otherwise accept.
  TestHost().cancelled = true;
  ZT_ParSet set;
  EXPECT_FALSE(ReadText(ReadTextPartialsStream, kPartialsHead + "0 1 0 0\n0 100 0.5\n", set));
  EXPECT_FALSE(ReadText(ReadTextFrameStream, kFramesHead + "0 1 1 100 0.5\n", set));
  EXPECT_FALSE(ReadText(ReadCollTextStream, "0, 100 0.5 ;", set));
  EXPECT_FALSE(ReadText(ReadOMTextStream, "omTr 0 100 0.5 0 1", set));
}

} // namespace
