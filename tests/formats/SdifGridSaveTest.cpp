// Grid frames saved as they come must give the bytes of saving the set
// built from them, and a save that cannot finish must leave the old file.

#include "formats/SaveData.h"
#include "formats/SdifGridSave.h"
#include "model/GridFrames.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Frames of partials values each, as an analysis would make them: rising
// times, and values that cover what a writer might get wrong (negative
// zero, NaN, infinity, tiny and huge numbers).
class Frames {
public:
  // Seeded from the shape so each case gets its own values, yet every run the same; the top 24
  // bits over 2^24 give [0, 1), scaled to [-1000, 19000).
  Frames(unsigned partials, unsigned frames) : partials_(partials), frames_(frames) {
    std::uint32_t state = 12345u + partials * 31u + frames;
    auto next = [&] {
      state = state * 1664525u + 1013904223u;
      return static_cast<float>(state >> 8) / 16777216.0f;
    };
    // Laid out frame by frame, each frame holding three columns of partials values.
    values_.resize(static_cast<std::size_t>(frames) * partials * 3);
    for (float& v : values_) v = next() * 20000.0f - 1000.0f;
    const float specials[] = {-0.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), 1e-42f, 3e38f};
    // Every seventh value is replaced in turn by one of the five special values.
    for (std::size_t i = 0; i < values_.size(); i += 7) values_[i] = specials[(i / 7) % 5];
  }
  unsigned Partials() const { return partials_; }
  unsigned Count() const { return frames_; }
  // Frame j at j times 512/44100 s, computed in double and then rounded to float: frame 1 is about
  // 11.6 ms.
  float Time(unsigned j) const { return static_cast<float>(j * 512.0 / 44100.0); }
  const float* Values(unsigned j, int column) const {
    // With 3 partials, frame 1, column 2 starts at (1 × 3 + 2) × 3 = 15.
    return values_.data() + (static_cast<std::size_t>(j) * 3 + column) * partials_;
  }
  // Hands frames [0, count) to sink at the given times; false at the first
  // refusal, as the analysis stops.
  bool Feed(ZTGridFrameSink& sink, const std::vector<float>& times) const {
    // Begin is told the number of times passed, not frames_, so a shorter list announces fewer
    // frames.
    if (!sink.Begin(partials_, static_cast<unsigned>(times.size()), 44100.0)) return false;
    for (unsigned j = 0; j < times.size(); ++j)
      if (!sink.Frame(times[j], Values(j, 0), Values(j, 1), Values(j, 2))) return false;
    return true;
  }
  std::vector<float> Times() const {
    std::vector<float> times(frames_);
    for (unsigned j = 0; j < frames_; ++j) times[j] = Time(j);
    return times;
  }

private:
  unsigned partials_, frames_;
  std::vector<float> values_;
};

ZTPropertyMap FixedInfo() {
  ZTPropertyMap info;
  // A fixed date keeps both saves byte-identical; otherwise the save would fill in the date.
  info["Date"] = wxVariant(wxString("Sun_Dec_13_12:00:00_2026"));
  info["InputFile"] = wxVariant(wxString("a sound.wav"));
  return info;
}

std::size_t FileCount(const std::string& dir) {
  wxArrayString names;
  wxDir::GetAllFiles(dir, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
  return names.size();
}

struct GridCase {
  const char* name;
  unsigned partials, frames;
};

class SdifGridSaveBytes : public ::testing::TestWithParam<GridCase> {};

TEST_P(SdifGridSaveBytes, AreThoseOfSavingTheBuiltSet) {
  const std::string dir = MakeTestDir("gridsave");
  const Frames frames(GetParam().partials, GetParam().frames);

  ZT_ParSet set;
  {
    ZTGridSetBuilder builder(set);
    // The builder turns the same frames into a set, which is then prepared and saved the usual
    // way.
    ASSERT_TRUE(frames.Feed(builder, frames.Times()));
    ASSERT_TRUE(builder.End());
  }
  Prepare(set);
  ZTPropertyMap setInfo = FixedInfo();
  const std::string fromSet = dir + "/set.sdif";
  ASSERT_TRUE(SaveDocumentData(wxString::FromUTF8(fromSet), set, setInfo, 44100.0));

  // The streamed save goes over an existing file, so replacing it is part of what gets compared.
  const std::string streamed = WriteTestFile(dir, "streamed.sdif", "previous bytes");
  ZTPropertyMap streamedInfo = FixedInfo();
  {
    ZTSdifGridSave save(wxString::FromUTF8(streamed), streamedInfo);
    ASSERT_TRUE(frames.Feed(save, frames.Times()));
    ASSERT_TRUE(save.End());
    EXPECT_FALSE(save.WriteFailed());
  }
  const std::string expected = ReadWholeFile(fromSet);
  ASSERT_GT(expected.size(), 100u);
  // Compared with == so that a failure prints only the two sizes, not both binary files.
  EXPECT_TRUE(ReadWholeFile(streamed) == expected) << "sizes " << ReadWholeFile(streamed).size() << " and "
                                                   << expected.size();
  // Both routes must leave the same entries in their information maps.
  EXPECT_EQ(setInfo, streamedInfo);
  // Only the two saved files remain: no temporary file is left.
  EXPECT_EQ(FileCount(dir), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, SdifGridSaveBytes,
    ::testing::Values(GridCase{"one_partial_one_frame", 1, 1},
                      GridCase{"odd_partial_count_pads_each_matrix", 3, 7},
                      GridCase{"more_frames_than_the_queue_holds", 2, 300},
                      GridCase{"frames_over_several_writes", 1025, 120}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs that end without a file: each leaves the old one byte for byte and
// no temporary file, and says whether the frames were no grid or the
// writing failed.
struct UnfinishedCase {
  const char* name;
  std::vector<float> times; // empty: the grid's own times
  bool end;                 // End is called when every frame was taken
  rlim_t fileSizeLimit;     // 0: none
  // Expected values of NotAGrid and WriteFailed after the run.
  bool notAGrid, writeFailed;
};

class SdifGridSaveUnfinished : public ::testing::TestWithParam<UnfinishedCase> {};

TEST_P(SdifGridSaveUnfinished, KeepsTheOldFile) {
  const UnfinishedCase& c = GetParam();
  const std::string dir = MakeTestDir("gridsave_unfinished");
  const std::string target = WriteTestFile(dir, "out.sdif", "previous bytes");
  // 513 partials × 200 frames × 3 values × 4 bytes is 1231200 bytes, far past the 64 KiB limit of
  // the disk_full case.
  const Frames frames(513, 200);
  ZTPropertyMap info;
  bool saved = false;
  bool notAGrid = false, writeFailed = false;
  {
    std::unique_ptr<StFileSizeLimit> limit;
    // Declared before the save, so the limit is still in force while the save is destroyed and
    // cleans up.
    if (c.fileSizeLimit) limit = std::make_unique<StFileSizeLimit>(c.fileSizeLimit);
    ZTSdifGridSave save(wxString::FromUTF8(target), info);
    const bool fed = frames.Feed(save, c.times.empty() ? frames.Times() : c.times);
    // End runs only if every frame was taken and the case asks for it.
    saved = fed && c.end && save.End();
    notAGrid = save.NotAGrid();
    // Read before the save goes out of scope, since the object is gone afterwards.
    writeFailed = save.WriteFailed();
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(notAGrid, c.notAGrid);
  EXPECT_EQ(writeFailed, c.writeFailed);
  EXPECT_EQ(ReadWholeFile(target), "previous bytes");
  EXPECT_EQ(FileCount(dir), 1u);
  if (c.writeFailed) {
    // A failed write must log the matrix-writing error.
    EXPECT_TRUE(TestHost().LoggedError("SDIF_WriteMatrixData"));
  }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Runs, SdifGridSaveUnfinished,
    ::testing::Values(UnfinishedCase{"time_repeats", {0.0f, 0.1f, 0.1f, 0.2f}, true, 0, true, false},
                      UnfinishedCase{"time_falls", {0.0f, 0.2f, 0.1f}, true, 0, true, false},
                      UnfinishedCase{"time_not_a_number", {0.0f, kNaN, 0.2f}, true, 0, true, false},
                      UnfinishedCase{"first_time_infinite", {-std::numeric_limits<float>::infinity()}, true, 0,
                                     true, false},
                      UnfinishedCase{"abandoned_before_the_end", {}, false, 0, false, false},
                      UnfinishedCase{"disk_full", {}, true, 64 * 1024, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SdifGridSave, FolderThatCannotBeWrittenFailsAtTheStart) {
  ZTPropertyMap info;
  // A folder that does not exist, so the temporary file cannot be opened.
  ZTSdifGridSave save("/nonexistent-folder/x.sdif", info);
  // The failure shows at Begin, before any frame is offered, and is counted as a write failure
  // rather than as no grid.
  EXPECT_FALSE(save.Begin(3, 10, 44100.0));
  EXPECT_TRUE(save.WriteFailed());
  EXPECT_FALSE(save.NotAGrid());
  // The same message WriteSDIFFile logs for a folder it cannot open.
  EXPECT_TRUE(TestHost().LoggedError("WriteSDIFFile: could not open tempfile \"/nonexistent-folder/x.sdif\""));
}

} // namespace
